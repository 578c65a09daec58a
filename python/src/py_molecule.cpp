// qel.Molecule and qel.Atom.
#include <sstream>

#include <pybind11/stl.h>

#include <qel/io.h>
#include <qel/smiles.h>

#include "common.h"
#include "molecule.h"
#include "record_source.h"

namespace qel::python {
namespace {

constexpr std::int32_t kMaxSide = 8192;

void CheckSize(std::int32_t w, std::int32_t h) {
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide)
        throw py::value_error("width and height must lie in 1..8192");
}

Look ParseLook(const std::string& style) {
    if (style == "publication") return Look::Publication;
    if (style == "classic") return Look::Classic;
    throw py::value_error("style must be 'publication' or 'classic', not '" + style + "'");
}

Molecule FromMolBlock(const py::object& text) {
    std::string data;
    if (py::isinstance<py::str>(text)) {
        data = text.cast<std::string>();
    } else if (py::isinstance<py::bytes>(text)) {
        data = py::cast<std::string>(text);
    } else {
        throw py::type_error("from_molblock takes str or bytes");
    }
    RecordRead rec;
    std::int64_t records = 0;
    bool recognised = false;
    {
        py::gil_scoped_release nogil;
        std::istringstream in(data);
        RecordSource source(in);
        recognised = source.Recognised();
        RecordRead more;
        if (recognised && source.Next(rec)) {
            records = 1;
            if (source.Next(more)) records = 2;
        }
    }
    if (!recognised || records == 0)
        RaiseReadError("from_molblock: the text holds no molfile", 0, 0, "no molfile");
    if (!rec.Good) {
        std::string where = "from_molblock";
        if (rec.ProblemLine > 0) where += " (line " + std::to_string(rec.ProblemLine) + ")";
        RaiseReadError(where + ": " + rec.Problem, 1, rec.ProblemLine, rec.Problem);
    }
    if (records > 1)
        RaiseReadError("from_molblock: the text holds more than one record", 2, 0,
                       "more than one record");
    return Molecule(std::move(rec.Table), std::move(rec.Items), 1, 0);
}

// A SMILES string read into a molecule with a 2D layout; an unreadable one raises
// qel.ReadError naming its column.
Molecule FromSmiles(const std::string& smiles, const std::string& name) {
    auto tab = std::make_unique<TCTab>();
    SmilesError err;
    std::vector<std::string> warnings;
    SmilesReadParams params;
    params.OnWarning = [&warnings](std::string_view w) { warnings.emplace_back(w); };
    if (!ReadSmiles(smiles, *tab, &err, params)) {
        const std::string reason = "column " + std::to_string(err.Position + 1) + ": " + err.Message;
        RaiseReadError("from_smiles: " + reason, 1, 0, reason);
    }
    for (const std::string& w : warnings) Warn("from_smiles: " + w);
    tab->StrucName = name;
    Compute2DCoords(*tab);
    return Molecule(std::move(tab), {}, 1, 0);
}

py::dict Props(const Molecule& mol) {
    py::dict out;
    for (const SDDataItem& item : mol.Items()) {
        py::str key = Text(item.Name);
        if (!out.contains(key)) out[key] = Text(item.Value);
    }
    return out;
}

std::string Repr(const Molecule& mol) {
    std::string name = mol.Table().StrucName;
    if (name.size() > 40) name = name.substr(0, 37) + "...";
    return "<qel.Molecule " + py::repr(Text(name)).cast<std::string>() + " " + mol.Formula() +
           ", " + std::to_string(mol.NumAtoms()) + " atoms>";
}

}  // namespace

void BindMolecule(py::module_& m) {
    py::class_<AtomView>(m, "Atom", "One atom of a molecule (a snapshot; changing it changes nothing).")
        .def_readonly("symbol", &AtomView::Symbol, "Element symbol, '' for an unknown element.")
        .def_readonly("atomic_number", &AtomView::AtomicNumber, "1..103; 0 for an unknown element.")
        .def_readonly("charge", &AtomView::Charge, "Formal charge.")
        .def_readonly("mass_number", &AtomView::MassNumber,
                      "Mass number of the atom's isotope (the principal isotope unless labelled).")
        .def_readonly("x", &AtomView::X, "Coordinates of the table (the reader scales a drawing "
                                         "to whole numbers spanning 800 by 600 units).")
        .def_readonly("y", &AtomView::Y)
        .def_readonly("z", &AtomView::Z)
        .def("__repr__", [](const AtomView& a) {
            std::string s = "<qel.Atom " + (a.Symbol.empty() ? std::string("?") : a.Symbol);
            if (a.Charge != 0) s += (a.Charge > 0 ? "+" : "") + std::to_string(a.Charge);
            return s + ">";
        });

    py::class_<Molecule>(m, "Molecule", R"doc(
A chemical structure of up to 63 atoms with the data items of its record.

Made by qel.read or Molecule.from_molblock. A molecule owns its data: it stays valid
after its reader is gone, and it pickles (so Dask can move it between processes).
Atom indices are 0-based.)doc")
        .def_static("from_molblock", &FromMolBlock, py::arg("text"), R"doc(
The molecule of a molfile given as text (str or bytes); one SD record is accepted too.
Raises qel.ReadError when the text is not a readable molfile.)doc")
        .def_static("from_smiles", &FromSmiles, py::arg("smiles"), py::arg("name") = "", R"doc(
The molecule of a SMILES string, laid out in 2D (aromatic rings are stored as a Kekule
structure; stereo marks are dropped with a qel.ReadWarning). Raises qel.ReadError naming
the column when the string cannot be read.)doc")
        .def_property_readonly(
            "name", [](const Molecule& mol) { return Text(mol.Table().StrucName); },
            "The first line of the molfile.")
        .def_property_readonly("num_atoms", &Molecule::NumAtoms, "Number of atoms (explicit ones).")
        .def_property_readonly("num_bonds", &Molecule::NumBonds, "Number of bonds.")
        .def_property_readonly(
            "formula", &Molecule::Formula,
            "Molecular formula in Hill order with implicit hydrogens, e.g. 'C8H10N4O2'.")
        .def_property_readonly("weight", &Molecule::Weight,
                               "Molecular weight in g/mol from the current IUPAC standard atomic "
                               "weights (isotope masses for labelled atoms); None when an element "
                               "has no standard weight.")
        .def_property_readonly("exact_mass", &Molecule::MonoisotopicMass,
                               "Monoisotopic mass in u (most abundant isotopes, labels honoured, "
                               "electrons of the net charge counted).")
        .def_property_readonly("props", &Props,
                               "The record's SD data items as a dict name -> value text (the "
                               "first of items with the same name).")
        .def_property_readonly("atoms", &Molecule::Atoms, "List of qel.Atom, in table order.")
        .def_property_readonly("bonds", &Molecule::Bonds,
                               "List of (i, j, bond_type) with 0-based i < j; bond types 1 single, "
                               "2 double, 3 triple, 4 aromatic.")
        .def_property_readonly("record", &Molecule::Record,
                               "1-based number of the record in its input (within its part for "
                               "qel.dask).")
        .def_property_readonly("offset", &Molecule::Offset,
                               "Byte offset of the record in its SD file (a unique, ordered key; "
                               "0 for other inputs).")
        .def(
            "rings",
            [](const Molecule& mol) {
                bool overflow = false;
                auto rings = mol.Rings(overflow);
                if (overflow) Warn("more than 100 smallest rings: the list stops at the 100th");
                return rings;
            },
            "Smallest set of smallest rings: a list of rings, each a list of 0-based atom indices "
            "in ring order.")
        .def(
            "has_substructure",
            [](const Molecule& mol, const Molecule& query, bool bonds, bool aromatic) {
                return mol.Match(query, bonds, aromatic).has_value();
            },
            py::arg("query"), py::kw_only(), py::arg("bonds") = false, py::arg("aromatic") = false,
            R"doc(
True when query (a qel.Molecule) occurs in this molecule. bonds=True compares bond types
too; aromatic=True compares bonds by aromaticity, found on both molecules, so that an
aromatic ring matches whichever Kekule form either was drawn in (with bonds=True the bonds
that are not aromatic still compare their types).)doc")
        .def(
            "substructure_match",
            [](const Molecule& mol, const Molecule& query, bool bonds,
               bool aromatic) -> py::object {
                auto match = mol.Match(query, bonds, aromatic);
                if (!match) return py::none();
                return py::tuple(py::cast(*match));
            },
            py::arg("query"), py::kw_only(), py::arg("bonds") = false, py::arg("aromatic") = false,
            "The 0-based atom of this molecule that each query atom matched, as a tuple in query "
            "order, or None when the query does not occur.")
        .def(
            "fragments",
            [](const Molecule& mol) {
                py::dict out;
                for (const auto& [name, count] : mol.Fragments()) out[py::str(name)] = count;
                return out;
            },
            "Counts of the 29 functional-group fragment kinds: dict name -> count (all kinds).")
        .def(
            "to_png",
            [](const Molecule& mol, std::int32_t width, std::int32_t height,
               const std::string& style) {
                CheckSize(width, height);
                const Look look = ParseLook(style);
                std::vector<std::uint8_t> png;
                {
                    py::gil_scoped_release nogil;
                    png = mol.Png(width, height, look);
                }
                return py::bytes(reinterpret_cast<const char*>(png.data()), png.size());
            },
            py::arg("width") = 300, py::arg("height") = 300, py::kw_only(),
            py::arg("style") = "publication",
            R"doc(
The structure drawn as PNG bytes. style="publication" (default): y axis up as in the
file, element colours, charges and hydrogen counts as raised and lowered text, explicit
hydrogens folded into their atoms' labels, bonds scaled to the picture. style="classic":
the display control's own look (y axis down, black, hetero atoms labelled). A structure
whose atoms all sit at the origin (no coordinates) is laid out in 2D first.)doc")
        .def(
            "to_svg",
            [](const Molecule& mol, std::int32_t width, std::int32_t height,
               const std::string& style) {
                CheckSize(width, height);
                const Look look = ParseLook(style);
                std::string svg;
                {
                    py::gil_scoped_release nogil;
                    svg = mol.Svg(width, height, look);
                }
                return Text(svg);
            },
            py::arg("width") = 300, py::arg("height") = 300, py::kw_only(),
            py::arg("style") = "publication",
            "The structure drawn as SVG text; style as for to_png.")
        .def("_repr_png_",
             [](const Molecule& mol) {
                 const auto png = mol.Png(300, 300, Look::Publication);
                 return py::bytes(reinterpret_cast<const char*>(png.data()), png.size());
             })
        .def("_repr_svg_",
             [](const Molecule& mol) { return Text(mol.Svg(300, 300, Look::Publication)); })
        .def(
            "to_molblock", [](const Molecule& mol) { return Text(mol.MolBlock()); },
            "The molecule as molfile text (V2000).")
        .def(
            "to_smiles",
            [](const Molecule& mol, bool canonical) {
                return Text(WriteSmiles(mol.Table(), {.Canonical = canonical}));
            },
            py::kw_only(), py::arg("canonical") = true,
            "The molecule as SMILES; canonical=True gives the same string for the same molecule "
            "whatever its atom order and Kekule structure.")
        .def("__repr__", &Repr)
        .def(py::pickle([](const Molecule& mol) { return py::bytes(mol.Serialise()); },
                        [](const py::bytes& image) {
                            Molecule mol;
                            if (!Molecule::Deserialise(image.cast<std::string>(), mol))
                                throw py::value_error("not a pickled qel.Molecule of this version");
                            return mol;
                        }));
}

}  // namespace qel::python
