// The extension module qel._qel: error types, elements, CAS numbers, formulas and the search
// by mass here; molecules and reading in py_molecule.cpp and py_reader.cpp.
#include <pybind11/stl.h>
#include <qel/elements.h>
#include <qel/formula.h>
#include <qel/mass_spec.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "common.h"

namespace qel::python {
namespace {

// The exception types made by MakeErrorTypes. RaiseReadError and Warn read them, so MakeErrorTypes
// must run before any reader raises or warns. The references from PyErr_NewExceptionWithDoc are
// held for the life of the process.
PyObject* gReadError = nullptr;
PyObject* gReadWarning = nullptr;

struct ElementInfo {
    std::string Symbol, Name;
    std::int32_t AtomicNumber = 0;
    std::int32_t NominalMass = 0;
    double ExactMass = 0.0, Weight = 0.0;
    std::int32_t Group = 0, Period = 0;
};

// The exact mass is that of the isotope with mass number IntAtWeight(z); when IsotopeMass gives
// 0.0 for it, ExactAtWeight is used instead.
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
    // Python's bool is a subclass of int, so without this test True would be atomic number 1; a
    // bool falls through to the type error below. The number is range-checked before it is
    // narrowed to 32 bits, so 200 gives ValueError rather than a bad lookup.
    if (py::isinstance<py::int_>(key) && !py::isinstance<py::bool_>(key)) {
        const long long z = key.cast<long long>();
        if (z < 1 || z > NumElements)
            throw py::value_error("no element with atomic number " + std::to_string(z));
        return Info(static_cast<std::int32_t>(z));
    }
    if (!py::isinstance<py::str>(key))
        throw py::type_error("element takes a symbol, a name or an atomic number");
    const std::string text = key.cast<std::string>();
    // FindElement gives 0 for no match, which becomes a ValueError quoting the text.
    if (const std::int32_t z = FindElement(text); z != 0) return Info(z);
    throw py::value_error("unknown element '" + text + "'");
}

bool CasCheck(const py::object& value) {
    // Bools end at the type error, as in Element. Ints outside 0..INT32_MAX give False rather than
    // raising, because CheckCASNr takes a 32-bit number; 7732185 is checked as 7732-18-5.
    if (py::isinstance<py::int_>(value) && !py::isinstance<py::bool_>(value)) {
        const long long n = value.cast<long long>();
        return n >= 0 && n <= INT32_MAX && CheckCASNr(static_cast<std::int32_t>(n));
    }
    if (!py::isinstance<py::str>(value)) throw py::type_error("cas_check takes str or int");
    std::int32_t n = 0;
    // Only the success of the conversion counts; the parsed number in n is dropped.
    return ConvertStrToCASNr(value.cast<std::string>(), n);
}

// The element ranges of a search: the text grammar of the library ("C0-30 H0-60 N0-5") or a
// dict label -> (min, max) with the labels it reads ("C", "13C", "[13C]", "D").
std::vector<TElementRange> Ranges(const py::object& elements) {
    std::vector<TElementRange> out;
    // None gives an empty list: the plain search then falls back to its own default ranges, while
    // the m/z search passes the empty list on.
    if (elements.is_none()) return out;
    if (py::isinstance<py::str>(elements)) {
        const std::string text = elements.cast<std::string>();
        TElementRangeError error;
        if (!ParseElementRanges(text, out, &error)) {
            throw py::value_error("elements '" + text + "' at position " +
                                  std::to_string(error.Position) + ": " + error.Message);
        }
        return out;
    }
    if (!py::isinstance<py::dict>(elements)) {
        throw py::type_error("elements takes a str such as 'C0-30 H0-60' or a dict {'C': (0, 30)}");
    }
    const py::dict dict = elements.cast<py::dict>();
    // An empty dict is refused, whereas None asks for the defaults.
    if (dict.size() == 0) throw py::value_error("give at least one element with its count range");
    if (dict.size() > static_cast<std::size_t>(MaxFormulaEntries))
        throw py::value_error("at most 20 elements");
    for (const auto& [key, range] : dict) {
        // Keys go through str(), so a key that is not a string is parsed as its text form.
        const std::string label = py::str(key).cast<std::string>();
        TElementRange r;
        if (!ParseElementLabel(label, r.AtNum, r.MassNum)) {
            throw py::value_error("unknown element or isotope '" + label + "'");
        }
        long long mn = 0, mx = 0;
        try {
            // Any two-item sequence of ints converts; a wrong length or a non-integer item raises
            // cast_error, which becomes a ValueError naming the label.
            const auto pair = range.cast<std::pair<long long, long long>>();
            mn = pair.first;
            mx = pair.second;
        } catch (const py::cast_error&) {
            throw py::value_error("the range of '" + label + "' must be a pair (min, max)");
        }
        // Each count must fit 0..255: (0, 30) passes, (5, 3) and (0, 300) are refused. Entries
        // keep the dict's insertion order.
        if (mn < 0 || mx > 255 || mn > mx)
            throw py::value_error("counts must satisfy 0 <= min <= max <= 255");
        r.Min = static_cast<std::int32_t>(mn);
        r.Max = static_cast<std::int32_t>(mx);
        out.push_back(r);
    }
    return out;
}

std::vector<TIsotopePeak> Peaks(const py::object& pattern) {
    std::vector<TIsotopePeak> out;
    if (pattern.is_none()) return out;
    if (py::isinstance<py::str>(pattern)) {
        TPeakListError error;
        if (!ParsePeakList(pattern.cast<std::string>(), out, &error)) {
            throw py::value_error("pattern line " + std::to_string(error.Line) + ": " +
                                  error.Message);
        }
        return out;
    }
    for (const py::handle item : pattern) {
        const auto pair = item.cast<std::pair<double, double>>();
        // The negated comparisons also catch NaN, for which every comparison is false: (nan, 1.0)
        // fails !(nan > 0). isfinite catches infinity. An intensity of 0 is allowed, an m/z of 0
        // is not.
        if (!(pair.first > 0) || !std::isfinite(pair.first) || !(pair.second >= 0) ||
            !std::isfinite(pair.second)) {
            throw py::value_error(
                "pattern peaks need a positive m/z and an intensity of 0 or more");
        }
        out.push_back({pair.first, pair.second});
    }
    // An iterable that yields nothing is refused, so an explicit empty list is an error while None
    // is not.
    if (out.empty()) throw py::value_error("the pattern holds no peaks");
    return out;
}

// Asks Python about pending signals (Ctrl-C) with the GIL taken back for the moment.
struct SignalCheck {
    // Stays true once set, so later calls keep telling the search to stop. A nonzero
    // PyErr_CheckSignals means a Python handler raised; that exception stays pending for
    // MassSearch to rethrow through error_already_set.
    bool Interrupted = false;
    bool operator()() {
        // The search calls this with the GIL released, and the signal machinery must not be
        // touched without it.
        py::gil_scoped_acquire gil;
        if (PyErr_CheckSignals() != 0) Interrupted = true;
        return Interrupted;
    }
};

[[noreturn]] void Raise(TMassSearchStatus status, const std::string& message) {
    // Only BadInput becomes ValueError; any other status that is not Complete reaches Python as
    // RuntimeError, which pybind11 makes of std::runtime_error.
    if (status == TMassSearchStatus::BadInput) throw py::value_error(message);
    throw std::runtime_error(message);
}

// Two searches behind one entry point: nominal or check selects the plain search, giving formulas
// with nominal and exact masses; otherwise the m/z search with ion type, tolerance, rules and
// pattern scoring. Both run without the GIL and share the step, candidate, time and cancel limits.
py::list MassSearch(double mz, const py::object& elements, const py::object& tolerance,
                    std::size_t limit, const std::string& ion, const py::object& ppm,
                    const py::object& mda, bool nominal, bool check, std::uint64_t max_steps,
                    bool rules, bool odd_electron, bool extended_ratios, bool verbose,
                    const py::object& pattern, double resolution, double timeout,
                    std::size_t max_candidates) {
    // isfinite rejects NaN and infinity, which mz <= 0 alone would let through.
    if (!std::isfinite(mz) || mz <= 0) throw py::value_error("mass must be a positive number");
    const std::vector<TElementRange> ranges = Ranges(elements);
    auto positive = [](const py::object& v, const char* name) {
        const double x = v.cast<double>();
        if (!std::isfinite(x) || x <= 0)
            throw py::value_error(std::string(name) + " must be a positive number");
        return x;
    };
    SignalCheck signals;
    py::list rows;
    if (nominal || check) {
        // check alone needs a tolerance to search by; with nominal=True a missing tolerance simply
        // leaves p.Tolerance unset here.
        if (!nominal && tolerance.is_none()) {
            throw py::value_error(
                "check belongs to the plain search: give nominal=True or tolerance=");
        }
        TPlainSearchParams p;
        p.Mass = mz;
        p.Nominal = nominal;
        if (!tolerance.is_none()) p.Tolerance = positive(tolerance, "tolerance");
        p.Check = check;
        p.Elements = ranges;
        if (p.Elements.empty()) ParseElementRanges("C0-30 H0-60 N0-5 O0-10", p.Elements);
        p.Limit = limit;
        p.MaxSteps = max_steps;
        p.MaxCandidates = max_candidates;
        p.MaxSeconds = timeout;
        // std::ref hands the search a reference, so the Interrupted flag it sets is seen in
        // signals afterwards; a copied SignalCheck would leave it false here.
        p.Cancelled = std::ref(signals);
        TPlainSearchResult r;
        {
            // The GIL is released only for the search itself; building the rows below touches
            // Python objects and needs it back.
            py::gil_scoped_release nogil;
            r = PlainMassSearch(p);
        }
        // Checked before the status, so Ctrl-C surfaces as the pending Python exception even when
        // the search also reports an incomplete status.
        if (signals.Interrupted) throw py::error_already_set();
        if (r.Status != TMassSearchStatus::Complete) Raise(r.Status, r.Message);
        // Rows keep the plain search's own order; limit was handed to it as p.Limit rather than
        // applied here.
        for (const TFormulaRec& f : r.Formulas) {
            py::dict row;
            row["formula"] = HillFormula(f);
            row["nominal_mass"] = NominalFormulaWeight(f);
            row["exact_mass"] = MonoisotopicMass(f);
            rows.append(row);
        }
        return rows;
    }
    TMassSearchParams p;
    p.Mz = mz;
    std::string why;
    if (!ParseIonType(ion, p.Ion, &why)) throw py::value_error(why);
    // One tolerance wins, in this order: mda, then tolerance in Da converted to mDa (0.005 becomes
    // 5.0), then ppm. With none given p keeps its own setting.
    if (!mda.is_none()) {
        p.MDa = positive(mda, "mda");
    } else if (!tolerance.is_none()) {
        p.MDa = 1e3 * positive(tolerance, "tolerance");
    } else if (!ppm.is_none()) {
        p.Ppm = positive(ppm, "ppm");
    }
    p.Elements = ranges;
    // rules=False switches the rule set off through Enabled; the odd-electron and ratio flags are
    // copied either way.
    if (!rules) p.Rules.Enabled = 0;
    p.Rules.AllowOddElectron = odd_electron;
    p.Rules.ExtendedRatios = extended_ratios;
    p.KeepRejected = verbose;
    // The pattern is checked before the search starts, so a bad pattern raises without any search
    // work.
    p.MeasuredPattern = Peaks(pattern);
    p.PatternResolution = resolution;
    p.MaxSteps = max_steps;
    p.MaxCandidates = max_candidates;
    p.MaxSeconds = timeout;
    p.Cancelled = std::ref(signals);
    TMassSearchResult r;
    {
        py::gil_scoped_release nogil;
        r = qel::MassSearch(p);
    }
    if (signals.Interrupted) throw py::error_already_set();
    if (r.Status != TMassSearchStatus::Complete) Raise(r.Status, r.Message);
    // With no pattern every row's pattern_score is None rather than a number.
    const bool withPattern = !p.MeasuredPattern.empty();
    for (const TMassCandidate& c : r.Candidates) {
        // limit 0 keeps every candidate; limit 3 stops once three rows are in the list.
        if (limit != 0 && rows.size() == limit) break;
        py::dict row;
        row["formula"] = c.Hill;
        row["ion"] = p.Ion.Name;
        row["mz"] = c.Mz;
        row["error_ppm"] = c.ErrorPpm;
        row["error_mda"] = c.ErrorMDa;
        row["rdbe"] = c.Rdbe;
        row["neutral_mass"] = c.NeutralMass;
        row["rules_failed"] = FormulaRuleNames(c.Failed);
        row["pattern_score"] =
            withPattern ? py::object(py::float_(c.PatternScore)) : py::object(py::none());
        rows.append(row);
    }
    return rows;
}

py::list IsotopePatternOf(const std::string& formula, const std::string& ion, double resolution,
                          double min_abundance) {
    TFormulaRec m;
    std::int32_t charge = 0;
    FormulaParseError error;
    if (!ParseFormula(formula, m, charge, &error)) {
        throw py::value_error("cannot read formula '" + formula + "' at position " +
                              std::to_string(error.Position) + ": " + error.Message);
    }
    // A copy of the neutral formula, replaced by the ion's formula only when ion is given.
    TFormulaRec atoms = m;
    if (!ion.empty()) {
        TIonType type;
        std::string why;
        // The charge comes from the formula or from ion, not both: 'NH4+' with ion='[M+H]+' is
        // refused.
        if (charge != 0) throw py::value_error("give the charge either in the formula or as ion=");
        if (!ParseIonType(ion, type, &why)) throw py::value_error(why);
        if (!IonFormula(m, type, atoms)) throw py::value_error("the ion has no valid formula");
        charge = type.Charge;
    }
    // Negated comparisons, so NaN in either value fails them and is refused.
    if (!(resolution >= 0) || !(min_abundance >= 0 && min_abundance <= 1)) {
        throw py::value_error("resolution must be 0 or more and min_abundance within 0..1");
    }
    const auto peaks = IsotopePattern(
        atoms, {.Resolution = resolution, .Charge = charge, .MinAbundance = min_abundance});
    // An empty result means no pattern could be made and becomes ValueError.
    if (peaks.empty()) throw py::value_error("no isotope pattern for '" + formula + "'");
    py::list out;
    for (const TIsotopePeak& peak : peaks) out.append(py::make_tuple(peak.Mz, peak.Abundance));
    return out;
}

// qel.Formula: a parsed formula and what follows from it.
struct Formula {
    // The text as the user wrote it, used by repr; equality and hashing go by Hill text and charge
    // instead.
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
    py::dict out;
    for (const THillEntry& h : HillEntries(FormulaComposition(f.Rec))) {
        // A py::dict keeps insertion order, so the keys come out in the order HillEntries gives.
        out[py::str(h.Label)] = h.Entry.Count;
    }
    return out;
}

// The sign before the number ("+2"), so that the charge never reads as a count.
std::string ChargeText(std::int32_t charge) {
    // Examples: 0 gives '', +1 '+', -1 '-', +2 '+2', -3 '-3'.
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
    // The index of the last non-digit, so whatever follows it is the trailing count.
    const std::size_t digits = text.find_last_not_of("0123456789");
    // Traced: '[3H]2' with charge -1 has ']' at 3 with digits after it, so '-1' is written, giving
    // '[3H]2-1'. 'CH4' with +1 ends in 'H' and becomes 'CH4+'; '[13C]' has no count after ']' and
    // becomes '[13C]+'. Charges of two or more already carry their digits.
    if (std::abs(f.Charge) == 1 && digits != std::string::npos && digits + 1 < text.size() &&
        text[digits] == ']')
        charge += "1";
    return text + charge;
}

}  // namespace

py::str Text(const std::string& s) {
    // The 'replace' handler turns bytes that are not UTF-8 into U+FFFD instead of raising, so text
    // quoted from a file still converts; a null result is another failure, already set as a Python
    // error.
    PyObject* o = PyUnicode_DecodeUTF8(s.data(), static_cast<Py_ssize_t>(s.size()), "replace");
    if (o == nullptr) throw py::error_already_set();
    // reinterpret_steal takes over the new reference without adding one.
    return py::reinterpret_steal<py::str>(o);
}

void MakeErrorTypes(py::module_& m) {
    // ReadError derives from ValueError and ReadWarning from UserWarning, so code that catches
    // ValueError or filters UserWarning sees them too.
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
    // The instance is made by calling the type with the message and then given its attributes, so
    // the raised object carries record, line and reason.
    py::object error = py::reinterpret_borrow<py::object>(gReadError)(Text(message));
    error.attr("record") = record;
    // A line of 0 or below is unknown and becomes None; record is passed through as it is.
    error.attr("line") = line > 0 ? py::object(py::int_(line)) : py::object(py::none());
    error.attr("reason") = Text(reason);
    // Setting the instance as the pending error lets error_already_set carry it out through
    // pybind11 with its attributes intact.
    PyErr_SetObject(gReadError, error.ptr());
    throw py::error_already_set();
}

void Warn(const std::string& message) {
    // The message may quote bytes of the file that are not UTF-8: it goes to warnings.warn as
    // a str decoded with replacement.
    // Kept for the life of the process (a static py::object would be released after the
    // interpreter is gone).
    static py::handle warn = py::object(py::module_::import("warnings").attr("warn")).release();
    // ReadWarning is the category, so callers can filter these warnings, or turn them into errors,
    // through the warnings module.
    warn(Text(message), py::handle(gReadWarning), 1);
}

void BindFormula(py::module_& m) {
    // The properties below recompute from Rec and Charge on each access; nothing derived is
    // cached.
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
                 // Formulas written differently are equal when their Hill text and charge agree;
                 // Source plays no part.
                 return HillFormula(a.Rec) == HillFormula(b.Rec) && a.Charge == b.Charge;
             })
        .def("__hash__", [](const Formula& f) {
            // Hashes the same Hill text and charge that __eq__ compares, so equal formulas hash
            // alike.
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
    // Made first, so the exception globals exist before anything bound below can raise or warn
    // through them.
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
    // py::kw_only after limit: mz, elements, tolerance and limit may be given by position, the
    // rest only by keyword.
    m.def("mass_search", &MassSearch, py::arg("mz"), py::arg("elements") = py::none(),
          py::arg("tolerance") = py::none(), py::arg("limit") = 0, py::kw_only(),
          py::arg("ion") = "M", py::arg("ppm") = py::none(), py::arg("mda") = py::none(),
          py::arg("nominal") = false, py::arg("check") = false,
          py::arg("max_steps") = 2'000'000'000ULL, py::arg("rules") = true,
          py::arg("odd_electron") = false, py::arg("extended_ratios") = false,
          py::arg("verbose") = false, py::arg("pattern") = py::none(), py::arg("resolution") = 0.0,
          py::arg("timeout") = 60.0, py::arg("max_candidates") = 100'000, R"doc(
Formulas that explain a measured m/z, best first, as a list of dicts (pandas.DataFrame(rows)).

    qel.mass_search(195.0877, ion="[M+H]+", ppm=5, elements="C0-30 H0-60 N0-5 O0-10")
    # [{'formula': 'C8H10N4O2', 'ion': '[M+H]+', 'mz': 195.08765..., 'error_ppm': 0.24...,
    #   'error_mda': 0.047..., 'rdbe': 6.0, 'neutral_mass': 194.08037...}, ...]

elements: the library's range text ("C0-30 H0-60", "CHNOS", "13C0-2") or a dict
{"C": (0, 30), "13C": (0, 2), "D": (0, 4)}; default C, H, N, O, P, S. ion: "M" (neutral, the
default), "[M+H]+", "[M+Na]+", "[M-H]-", "[M+2H]2+", ... Tolerance: ppm (default 5), or mda, or
tolerance in Da. Chemical rules on by default (rules=False drops them; odd_electron=True
accepts radical ions; verbose=True keeps rejected formulas with 'rules_failed'). pattern: a
measured isotope pattern, [(mz, intensity), ...] or text, adds 'pattern_score' and re-ranks.
At most limit rows (0: all). nominal=True (with check=) runs the plain search by whole mass
numbers in its visiting order, rows with 'formula', 'nominal_mass' and 'exact_mass'.

The search runs without the GIL and answers Ctrl-C (KeyboardInterrupt) within a second; it
raises RuntimeError when it runs past max_steps, max_candidates or timeout seconds.
)doc");
    // The empty ion default means the formula as written, with any charge it carries.
    m.def("isotope_pattern", &IsotopePatternOf, py::arg("formula"), py::kw_only(),
          py::arg("ion") = "", py::arg("resolution") = 0.0, py::arg("min_abundance") = 1e-4, R"doc(
The isotope pattern of a formula as [(mz, relative_abundance), ...], the highest peak 1.0:
one peak per nominal mass, or with resolution=R the peaks that R resolves (merged within m/R).
ion="[M+H]+" gives the pattern of that ion; a charge in the formula ("C8H11N4O2+") counts too.

    qel.isotope_pattern("C17H24ClNO3")[:3]
)doc");

    BindFormula(m);
    BindMolecule(m);
    BindCip(m);
    BindReader(m);
    // Restored after every binding, so the module object keeps its real import name.
    m.attr("__name__") = ownName;
}
