// The extension module qel._qel: error types, elements, CAS numbers, formulas and the search
// by mass here; molecules and reading in py_molecule.cpp and py_reader.cpp.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include <pybind11/stl.h>

#include <qel/elements.h>
#include <qel/formula.h>
#include <qel/molform.h>

#include "common.h"

namespace qel::python {
namespace {

PyObject* gReadError = nullptr;
PyObject* gReadWarning = nullptr;

struct ElementInfo {
    std::string Symbol, Name;
    std::int32_t AtomicNumber = 0;
    std::int32_t NominalMass = 0;
    double ExactMass = 0.0, Weight = 0.0;
    std::int32_t Group = 0, Period = 0;
};

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

ElementInfo Info(std::int32_t z) {
    const double isotope = IsotopeMass(z, IntAtWeight(z));
    return {CElemSymb(z),
            CElemName(z),
            z,
            IntAtWeight(z),
            isotope != 0.0 ? isotope : ExactAtWeight(z),
            StandardAtomicWeight(z),
            ElementGroup(z),
            ElementPeriod(z)};
}

ElementInfo Element(const py::object& key) {
    if (py::isinstance<py::int_>(key) && !py::isinstance<py::bool_>(key)) {
        const long long z = key.cast<long long>();
        if (z < 1 || z > NumElements) throw py::value_error("no element with atomic number " + std::to_string(z));
        return Info(static_cast<std::int32_t>(z));
    }
    if (!py::isinstance<py::str>(key)) throw py::type_error("element takes a symbol, a name or an atomic number");
    const std::string text = key.cast<std::string>();
    if (const std::int32_t z = AtomicNumber(text); z != 0) return Info(z);
    const std::string low = Lower(text);
    for (std::int32_t z = 1; z <= NumElements; ++z) {
        if (Lower(CElemSymb(z)) == low || CElemName(z) == low) return Info(z);
    }
    throw py::value_error("unknown element '" + text + "'");
}

bool CasCheck(const py::object& value) {
    if (py::isinstance<py::int_>(value) && !py::isinstance<py::bool_>(value)) {
        const long long n = value.cast<long long>();
        return n >= 0 && n <= INT32_MAX && CheckCASNr(static_cast<std::int32_t>(n));
    }
    if (!py::isinstance<py::str>(value)) throw py::type_error("cas_check takes str or int");
    std::int32_t n = 0;
    return ConvertStrToCASNr(value.cast<std::string>(), n);
}

// One candidate of the search by mass: "C", "D", "13C" or "[13C]".
void Candidate(const std::string& key, std::int32_t& z, std::int32_t& mass) {
    std::string s = key;
    if (s.size() > 2 && s.front() == '[' && s.back() == ']') s = s.substr(1, s.size() - 2);
    std::size_t p = 0;
    while (p < s.size() && std::isdigit(static_cast<unsigned char>(s[p]))) ++p;
    const std::string symbol = s.substr(p);
    z = symbol == "D" ? 1 : AtomicNumber(symbol);
    if (z == 0) throw py::value_error("unknown element symbol '" + key + "'");
    mass = symbol == "D" ? 2 : IntAtWeight(z);
    if (p > 0) {
        if (p > 3) throw py::value_error("mass number of '" + key + "' outside 1..255");
        mass = std::stoi(s.substr(0, p));
        if (mass < 1 || mass > 255) throw py::value_error("mass number of '" + key + "' outside 1..255");
    }
}

std::vector<std::string> MassSearch(double mass, const py::dict& elements, double tolerance,
                                    std::size_t limit, bool nominal, bool check,
                                    std::uint64_t max_steps) {
    if (!std::isfinite(mass) || mass <= 0) throw py::value_error("mass must be a positive number");
    if (!std::isfinite(tolerance) || tolerance < 0) throw py::value_error("tolerance must be 0 or more");
    if (elements.size() == 0) throw py::value_error("give at least one element with its count range");
    if (elements.size() > static_cast<std::size_t>(MaxFormulaEntries))
        throw py::value_error("at most 20 elements");
    TFormulaRec lo, hi;
    for (const auto& [key, range] : elements) {
        std::int32_t z = 0, m = 0;
        Candidate(py::str(key).cast<std::string>(), z, m);
        long long mn = 0, mx = 0;
        try {
            const auto pair = range.cast<std::pair<long long, long long>>();
            mn = pair.first;
            mx = pair.second;
        } catch (const py::cast_error&) {
            throw py::value_error("the range of '" + py::str(key).cast<std::string>() +
                                  "' must be a pair (min, max)");
        }
        if (mn < 0 || mx > 255 || mn > mx)
            throw py::value_error("counts must satisfy 0 <= min <= max <= 255");
        const std::int32_t i = ++lo.NumAtoms;
        ++hi.NumAtoms;
        lo.AtNum[i] = hi.AtNum[i] = static_cast<std::uint8_t>(z);
        lo.AtWgt[i] = hi.AtWgt[i] = static_cast<std::uint8_t>(m);
        lo.AtCnt[i] = static_cast<std::uint8_t>(mn);
        hi.AtCnt[i] = static_cast<std::uint8_t>(mx);
    }
    std::vector<std::string> out;
    bool stopped = false;
    {
        py::gil_scoped_release nogil;
        TMolForm form;
        form.SetSearchParams({.Prune = true, .MaxSteps = max_steps});
        form.InitFindFormula(mass, tolerance, lo, hi);
        while (limit == 0 || out.size() < limit) {
            if (!form.FindFormulaIntern(nominal, check)) {
                stopped = form.SearchStopped();
                break;
            }
            out.push_back(HillFormula(form.GetFormula()));
            if (form.SearchWrapped()) break;
        }
    }
    if (stopped)
        throw std::runtime_error("the search stopped after max_steps=" + std::to_string(max_steps) +
                                 " steps without finishing; narrow the ranges or raise max_steps");
    return out;
}

// qel.Formula: a parsed formula and what follows from it.
struct Formula {
    std::string Source;
    TFormulaRec Rec;
    std::int32_t Charge = 0;
};

Formula MakeFormula(const std::string& text) {
    Formula f;
    f.Source = text;
    FormulaParseError error;
    if (!ParseFormula(text, f.Rec, f.Charge, &error)) {
        throw py::value_error("cannot read formula '" + text + "' at position " +
                              std::to_string(error.Position + 1) + ": " + error.Message);
    }
    return f;
}

// Entries merged by element and mass number, labelled as the Hill form labels them, in Hill
// order.
py::dict Counts(const Formula& f) {
    struct Item {
        std::string Label;
        std::int32_t Z, Mass;
        std::int64_t Count;
    };
    std::vector<Item> items;
    bool carbon = false;
    for (std::int32_t i = 1; i <= f.Rec.NumAtoms; ++i) {
        const std::int32_t z = f.Rec.AtNum[i], m = f.Rec.AtWgt[i];
        auto it = std::find_if(items.begin(), items.end(), [&](const Item& e) { return e.Z == z && e.Mass == m; });
        if (it != items.end()) {
            it->Count += f.Rec.AtCnt[i];
            continue;
        }
        std::string label = CElemSymb(z);
        if (z == 1 && m == 2) label = "D";
        else if (z == 1 && m == 3)
            label = "T";
        else if (m != IntAtWeight(z)) label = "[" + std::to_string(m) + label + "]";
        carbon = carbon || z == 6;
        items.push_back({label, z, m, f.Rec.AtCnt[i]});
    }
    auto rank = [&](const Item& e) { return !carbon ? 2 : e.Z == 6 ? 0 : e.Z == 1 ? 1 : 2; };
    std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
        if (rank(a) != rank(b)) return rank(a) < rank(b);
        const std::string sa = CElemSymb(a.Z), sb = CElemSymb(b.Z);
        if (sa != sb) return sa < sb;
        return a.Mass < b.Mass;
    });
    py::dict out;
    for (const Item& e : items) out[py::str(e.Label)] = e.Count;
    return out;
}

// The sign before the number ("+2"), so that the charge never reads as a count.
std::string ChargeText(std::int32_t charge) {
    if (charge == 0) return "";
    const std::string n = std::abs(charge) == 1 ? "" : std::to_string(std::abs(charge));
    return (charge > 0 ? "+" : "-") + n;
}

// The Hill text with its charge, written so that it reads back the same: after "]" and a count
// a lone sign would be read as the charge's size ("[3H]2-" is [3H] with charge -2), so a
// charge of one gets its digit there.
std::string HillText(const Formula& f) {
    std::string text = HillFormula(f.Rec);
    std::string charge = ChargeText(f.Charge);
    const std::size_t digits = text.find_last_not_of("0123456789");
    if (std::abs(f.Charge) == 1 && digits != std::string::npos && digits + 1 < text.size() &&
        text[digits] == ']')
        charge += "1";
    return text + charge;
}

}  // namespace

py::str Text(const std::string& s) {
    PyObject* o = PyUnicode_DecodeUTF8(s.data(), static_cast<Py_ssize_t>(s.size()), "replace");
    if (o == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(o);
}

void MakeErrorTypes(py::module_& m) {
    gReadError = PyErr_NewExceptionWithDoc(
        "qel.ReadError",
        "A structure file or record that cannot be read. Attributes: record (1-based record "
        "number, 0 for the whole input), line (1-based line, None when unknown) and reason.",
        PyExc_ValueError, nullptr);
    gReadWarning = PyErr_NewExceptionWithDoc(
        "qel.ReadWarning", "A record left out or read with losses (errors='skip').",
        PyExc_UserWarning, nullptr);
    if (gReadError == nullptr || gReadWarning == nullptr) throw py::error_already_set();
    m.add_object("ReadError", py::handle(gReadError));
    m.add_object("ReadWarning", py::handle(gReadWarning));
}

void RaiseReadError(const std::string& message, std::int64_t record, std::int64_t line,
                    const std::string& reason) {
    py::object error = py::reinterpret_borrow<py::object>(gReadError)(Text(message));
    error.attr("record") = record;
    error.attr("line") = line > 0 ? py::object(py::int_(line)) : py::object(py::none());
    error.attr("reason") = Text(reason);
    PyErr_SetObject(gReadError, error.ptr());
    throw py::error_already_set();
}

void Warn(const std::string& message) {
    // The message may quote bytes of the file that are not UTF-8: it goes to warnings.warn as
    // a str decoded with replacement.
    // Kept for the life of the process (a static py::object would be released after the
    // interpreter is gone).
    static py::handle warn = py::object(py::module_::import("warnings").attr("warn")).release();
    warn(Text(message), py::handle(gReadWarning), 1);
}

void BindFormula(py::module_& m) {
    py::class_<Formula>(m, "Formula", R"doc(
A molecular formula as chemists write it: case-sensitive symbols with counts, nested
groups with multipliers (Ca(OH)2, [Cu(NH3)4]SO4), isotopes as [13C], D and T, hydrates
joined by '.' (CuSO4.5H2O) and an optional trailing charge (NH4+, SO4 2- as SO4-2).
The whole text must be a formula: anything else raises ValueError naming the position.)doc")
        .def(py::init(&MakeFormula), py::arg("text"))
        .def_property_readonly("hill", &HillText,
                               "The formula in Hill order, e.g. 'C17H24ClNO3' (with its charge).")
        .def_property_readonly(
            "weight",
            [](const Formula& f) { return CompositionWeight(FormulaComposition(f.Rec, f.Charge)); },
            "Molecular weight in g/mol from the current IUPAC standard atomic weights "
            "(isotope masses for labelled atoms); None when an element has no standard weight.")
        .def_property_readonly(
            "exact_mass",
            [](const Formula& f) {
                return CompositionMonoisotopicMass(FormulaComposition(f.Rec, f.Charge));
            },
            "Monoisotopic mass of the formula as written (isotope labels honoured, "
            "electrons of the charge counted).")
        .def_property_readonly("counts", &Counts,
                               "dict label -> count in Hill order ('C', 'H', 'D', '[13C]', ...).")
        .def_property_readonly(
            "charge", [](const Formula& f) { return f.Charge; }, "The charge written at the end.")
        .def("__repr__",
             [](const Formula& f) {
                 return "qel.Formula(" + py::repr(py::str(f.Source)).cast<std::string>() + ")";
             })
        .def("__str__", &HillText)
        .def("__eq__",
             [](const Formula& a, const Formula& b) {
                 return HillFormula(a.Rec) == HillFormula(b.Rec) && a.Charge == b.Charge;
             })
        .def("__hash__", [](const Formula& f) {
            return py::hash(py::str(HillFormula(f.Rec) + ChargeText(f.Charge)));
        });
}

}  // namespace qel::python

PYBIND11_MODULE(_qel, m) {
    using namespace qel::python;
    m.doc() = "The compiled part of the qel package; use it through 'import qel'.";
    // The classes are qel.Molecule etc. to their users (signatures, repr, pickles): they take
    // their module name from the scope while they are made.
    const py::object ownName = m.attr("__name__");
    m.attr("__name__") = "qel";
    MakeErrorTypes(m);

    py::class_<ElementInfo>(m, "Element", "Data of one element (see qel.element).")
        .def_readonly("symbol", &ElementInfo::Symbol)
        .def_readonly("name", &ElementInfo::Name, "Name in lower case.")
        .def_readonly("atomic_number", &ElementInfo::AtomicNumber)
        .def_readonly("nominal_mass", &ElementInfo::NominalMass,
                      "Mass number of the principal isotope.")
        .def_readonly("exact_mass", &ElementInfo::ExactMass, "Mass of the most abundant isotope.")
        .def_readonly("weight", &ElementInfo::Weight,
                      "Current IUPAC standard atomic weight (0.0 where none is defined).")
        .def_readonly("group", &ElementInfo::Group, "IUPAC group 1..18.")
        .def_readonly("period", &ElementInfo::Period, "Period 1..7.")
        .def("__repr__",
             [](const ElementInfo& e) { return "<qel.Element " + e.Symbol + " " + e.Name + ">"; });

    m.def("element", &Element, py::arg("key"), R"doc(
The data of one element: qel.element("Fe"), qel.element("iron") or qel.element(26).
Symbols are matched as written first, then without regard to case; names without regard
to case. Raises ValueError for an unknown element.)doc");
    m.def("cas_check", &CasCheck, py::arg("number"), R"doc(
True when a CAS registry number is well formed and its check digit is right:
cas_check("7732-18-5") is True. An int is taken as the digits without hyphens.)doc");
    m.def("mass_search", &MassSearch, py::arg("mass"), py::arg("elements"),
          py::arg("tolerance") = 0.005, py::arg("limit") = 20, py::kw_only(),
          py::arg("nominal") = false, py::arg("check") = false,
          py::arg("max_steps") = 200'000'000ULL, R"doc(
Formulas whose mass fits, as Hill formulas in the order the search finds them.

elements: dict symbol -> (min, max) counts, e.g. {"C": (0, 10), "H": (0, 20), "O": (0, 5)};
isotopes as "13C", "[13C]" or "D". The exact mass must lie within mass +- tolerance
(nominal=True compares whole mass numbers instead). check=True leaves out formulas with
more hydrogens and halogens than 2C+N+2. At most limit formulas (0: all). The search runs
without the GIL; RuntimeError when it needs more than max_steps steps.

    qel.mass_search(46.0419, {"C": (0, 10), "H": (0, 20), "O": (0, 5)})  # ['C2H6O']
)doc");

    BindFormula(m);
    BindMolecule(m);
    BindReader(m);
    m.attr("__name__") = ownName;
}
