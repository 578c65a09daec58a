// qel.cip_labels: CIP descriptors of a molecule given as SMILES, as molfile text or as a
// qel.Molecule, read into the molecule model (any size, SMILES stereo marks kept).
#include <pybind11/stl.h>
#include <qel/molecule_io.h>
#include <qel/stereo.h>

#include <algorithm>
#include <cctype>

#include "common.h"
#include "molecule.h"

namespace qel::python {

namespace {

// A qel.Molecule gives a copy of its model, so the labelling below works on a local molecule. Text
// with a line break, once trailing whitespace is stripped, is read as a molfile; one-line text is
// read as SMILES.
qel::Molecule Read(const py::handle& x) {
    if (py::isinstance<Molecule>(x)) return x.cast<const Molecule&>().Mol();
    if (!py::isinstance<py::str>(x))
        throw py::type_error("cip_labels takes a SMILES or molfile str or a qel.Molecule");
    std::string text = x.cast<std::string>();
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    qel::Molecule mol;
    if (text.find('\n') != std::string::npos) {
        // The stripping removed the final line end as well, so one is put back and the molfile's
        // last line is terminated again.
        text += '\n';
        std::string why;
        if (!ReadMolfile(text, mol, &why)) RaiseReadError("cip_labels: " + why, 1, 0, why);
        return mol;
    }
    SmilesError err;
    if (!ReadSmiles(text, mol, &err)) {
        // err.Position counts from 0, so an error at Position 4 is reported as "column 5".
        const std::string reason =
            "column " + std::to_string(err.Position + 1) + ": " + err.Message;
        RaiseReadError("cip_labels: " + reason, 1, 0, reason);
    }
    return mol;
}

py::dict Labels(const py::handle& x) {
    const qel::Molecule mol = Read(x);
    CipLabels labels;
    {
        // The GIL is released while AssignCip runs, which it can be because mol is a local copy
        // that no Python object reaches.
        py::gil_scoped_release nogil;
        labels = AssignCip(mol);
    }
    py::list atoms;
    // Atoms get one entry each, in atom order, so list index i belongs to atom i.
    for (const CipLabel l : labels.Atoms) atoms.append(CipLabelName(l));
    py::dict bonds;
    for (std::size_t b = 0; b < labels.Bonds.size(); ++b) {
        // Only labelled bonds enter the dict. The key is the ordered pair, so a bond stored with
        // A=5 and B=2 is keyed (2, 5).
        if (labels.Bonds[b] == CipLabel::None) continue;
        const MolBond& bond = mol.Bond(static_cast<std::int32_t>(b));
        bonds[py::make_tuple(std::min(bond.A, bond.B), std::max(bond.A, bond.B))] =
            CipLabelName(labels.Bonds[b]);
    }
    py::dict out;
    out["atoms"] = atoms;
    out["bonds"] = bonds;
    out["text"] = CipLabelText(mol, labels);
    out["gave_up"] = labels.GaveUp;
    return out;
}

}  // namespace

void BindCip(py::module_& m) {
    m.def("cip_labels", &Labels, py::arg("mol"), R"doc(
CIP descriptors (IUPAC 2013 rules) of a molecule: a SMILES string (its "@"/"@@" and "/" "\"
marks), molfile text (stereo from wedges, 3D coordinates or parities) or a qel.Molecule.
Returns a dict: "atoms", a list with one label per atom ("R", "S", "r", "s" or ""); "bonds",
{(i, j): "E" or "Z"} for the labelled double bonds (0-based i < j); "text", the labels as
"2R,5S;7E" with 1-based atom numbers (a double bond by its lower atom); "gave_up", the number
of units left unlabelled because their digraph grew too large. Raises qel.ReadError for text
that cannot be read.)doc");
}

}  // namespace qel::python
