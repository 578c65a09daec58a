// qel.Molecule and qel.Atom.
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include <pybind11/stl.h>

#include <qel/depict.h>
#include <qel/inchi.h>
#include <qel/molecule_io.h>
#include <qel/io.h>
#include <qel/search.h>
#include <qel/smiles.h>

#include "common.h"
#include "molecule.h"
#include "record_source.h"

namespace qel::python {
namespace {

// A picture of the molecule through the library's depiction, as the file's bytes.
std::string Picture(const Molecule& mol, std::int32_t width, std::int32_t height,
                    const std::string& style, DepictFormat format) {
    // SetLook rejects an unknown style name before anything else is set.
    DepictParams p;
    if (!p.SetLook(style))
        throw py::value_error("style must be 'publication' or 'classic', not '" + style + "'");
    p.Width = width;
    p.Height = height;
    p.Format = format;
    // The size and format are checked here, so a bad width or height raises ValueError with the
    // checker's reason before any drawing starts.
    if (std::string why = CheckDepictParams(p); !why.empty()) throw py::value_error(why);
    std::string bytes, error;
    bool ok = false;
    {
        // The GIL is released for the drawing, which only reads the molecule and fills the local
        // bytes and error strings.
        py::gil_scoped_release nogil;
        ok = Depict(mol.Mol(), p, bytes, &error);
    }
    if (!ok) throw py::value_error("cannot draw the molecule: " + error);
    return bytes;
}

// ---- the table route ---------------------------------------------------------------------
// The calls that still work on the 63-atom table take it here, each under its own name, so
// that each can move to the molecule when its algorithm works on one. A molecule the table
// cannot hold raises ValueError naming the call and the reason.
const TCTab& TableFor(const Molecule& mol, const std::string& call) {
    // Table fills reason only when it gives nullptr, and the message below appends that reason
    // verbatim.
    std::string reason;
    if (const TCTab* tab = mol.Table(&reason)) return *tab;
    std::string message = call + " works on molecules of up to " + std::to_string(MaxAtoms) +
                          " atoms (" + std::to_string(MaxConn) + " neighbours each) for now; " +
                          reason;
    // A copy is folded, so the caller's molecule keeps its explicit hydrogens. This only tests
    // whether the hint applies.
    qel::Molecule folded = mol.Mol();
    // FoldHydrogens returns how many hydrogens it folded. With none folded the copy equals the
    // original, which already failed, so no probe is made.
    if (FoldHydrogens(folded) > 0) {
        // The probe table is thrown away; only ToCTab's success matters, to add the fold_hydrogens
        // hint.
        TCTab probe;
        if (ToCTab(folded, probe))
            message += " (with its explicit hydrogens folded, read with fold_hydrogens=True, "
                       "it would fit)";
    }
    throw py::value_error(message);
}

// Each wrapper passes the name shown in the ValueError, so the message says which call needs the
// table.
const TCTab& RingsTable(const Molecule& m) { return TableFor(m, "rings()"); }
const TCTab& SearchTable(const Molecule& m) { return TableFor(m, "the table's search (bonds=False or aromatic=False)"); }
const TCTab& FragmentsTable(const Molecule& m) { return TableFor(m, "fragments()"); }

// The SMILES of a molecule of any size: the molecule model's writer, aromatic rings perceived,
// stereo kept unless isomeric is false.
std::string SmilesOf(const Molecule& mol, bool canonical, bool isomeric = true,
                     bool kekule = false) {
    // Only these three flags are set; every other writer option keeps its default.
    return WriteSmiles(mol.Mol(), {.Canonical = canonical, .Isomeric = isomeric, .Kekule = kekule});
}

std::string BytesOf(const py::object& text, const char* call) {
    // A str arrives as its UTF-8 encoding; bytes are taken byte for byte.
    if (py::isinstance<py::str>(text)) return text.cast<std::string>();
    if (py::isinstance<py::bytes>(text)) return py::cast<std::string>(text);
    throw py::type_error(std::string(call) + " takes str or bytes");
}

// The one molfile (or SD record) of a text; anything else raises qel.ReadError.
Molecule FromMolBlock(const py::object& text, bool fold_hydrogens) {
    const std::string data = BytesOf(text, "from_molblock");
    RecordRead rec;
    std::int64_t records = 0;
    {
        // The GIL is released for the read, which works only on the local copy data and the local
        // records.
        py::gil_scoped_release nogil;
        SourceParams params;
        params.Format = StructureFormat::MolFile;
        params.FoldHydrogens = fold_hydrogens;
        RecordSource source(std::string_view(data), params);
        RecordRead more;
        // At most two records are read. The second is read only to learn that there is more than
        // one, and its content is never used.
        if (source.Next(rec)) {
            records = 1;
            if (source.Next(more)) records = 2;
        }
    }
    // The checks run in this order: no record, then a bad first record, then a surplus record.
    // Text with a broken first record and a second one therefore reports the first record's
    // problem.
    if (records == 0)
        RaiseReadError("from_molblock: the text holds no molfile", 0, 0, "no molfile");
    if (!rec.Good) {
        RaiseReadError(RecordMessage("from_molblock", 1, rec.ProblemLine, rec.Problem), 1,
                       rec.ProblemLine, rec.Problem);
    }
    if (records > 1)
        RaiseReadError("from_molblock: the text holds more than one record", 2, 0,
                       "more than one record");
    // A molecule from a string is record 1 at offset 0, matching the offset docstring's 0 for
    // non-SD inputs.
    return Molecule(std::move(rec.Mol), 1, 0);
}

// A SMILES string read into a molecule of any size, laid out in 2D where the table holds it;
// an unreadable one raises qel.ReadError naming its column.
Molecule FromSmiles(const std::string& smiles, const std::string& name, bool layout) {
    qel::Molecule mol;
    SmilesError err;
    std::vector<std::string> warnings;
    SmilesReadParams params;
    // Warnings are collected during the read and issued only after it succeeds, so a string that
    // fails to read raises ReadError without also warning.
    params.OnWarning = [&warnings](std::string_view w) { warnings.emplace_back(w); };
    if (!ReadSmiles(smiles, mol, &err, params)) {
        const std::string reason = "column " + std::to_string(err.Position + 1) + ": " + err.Message;
        RaiseReadError("from_smiles: " + reason, 1, 0, reason);
    }
    for (const std::string& w : warnings) Warn("from_smiles: " + w);
    mol.Name = name;
    // LayOut2D's result is not checked. A molecule the table cannot hold, or one of fewer than two
    // atoms, keeps the reader's coordinates.
    if (layout) LayOut2D(mol);
    return Molecule(std::move(mol), 1, 0);
}

// A query given as a qel.Query, a qel.Molecule, or text: SMILES when it reads as SMILES, else
// SMARTS (ValueError naming the column when it is neither).
Query ToQuery(const py::handle& q) {
    // The checks run in this order, so a qel.Query is used as it is and only a str goes through
    // the SMILES-then-SMARTS parsing below.
    if (py::isinstance<Query>(q)) return q.cast<Query>();
    if (py::isinstance<Molecule>(q)) return Query::FromStructure(q.cast<const Molecule&>().Mol());
    if (!py::isinstance<py::str>(q)) throw py::type_error("query must be a qel.Molecule, a qel.Query or a str");
    const std::string text = q.cast<std::string>();
    qel::Molecule mol;
    // SMILES is tried first, so text that parses as both, such as "CCO", becomes a structure query
    // and not a SMARTS one.
    if (ReadSmiles(text, mol)) return Query::FromStructure(mol);
    try {
        return Query::FromSmarts(text);
    } catch (const QueryError& e) {
        throw py::value_error("query '" + text + "' is neither SMILES nor SMARTS: " + e.what());
    }
}

// The query of ToQuery; with chiral=True a SMARTS whose '@' would go uncompared raises ValueError.
Query ChiralQuery(const py::handle& query, bool chiral) {
    Query q = ToQuery(query);
    // A query with chiral=True is rejected only when it carries '@' marks the SMARTS matcher would
    // ignore; without chiral the marks are silently not compared.
    if (chiral && q.HasUncomparedChirality())
        throw py::value_error("chiral=True: the configuration of SMARTS atoms ('@') is not compared; "
                              "give the query as SMILES or as a qel.Molecule");
    return q;
}

// A match as Python numbers atoms: 0-based, None for a hydrogen left out of a structure query.
py::tuple MatchTuple(const std::vector<std::int32_t>& atoms) {
    // The search gives 1-based atom numbers, and a value of 0 or less stands for a left-out
    // hydrogen. For example {3, 0, 5} becomes (2, None, 4).
    py::tuple out(atoms.size());
    for (std::size_t k = 0; k < atoms.size(); ++k)
        out[k] = atoms[k] > 0 ? py::object(py::int_(atoms[k] - 1)) : py::object(py::none());
    return out;
}

// The match of a query in a molecule: 0-based atoms in query order (None for a hydrogen left
// out of a structure query), or None. bonds=False, or aromatic=False given, run the table's
// own search (elements and connections; bond types as drawn with bonds=True).
py::object FindMatch(const Molecule& mol, const py::handle& query, bool bonds, const py::object& aromatic,
                     bool chiral) {
    // aromatic=None means not given. Only bonds=False, or an explicit aromatic=False, takes the
    // table route. For example bonds=True with aromatic=True gives classic false and uses the
    // model search.
    const bool classic = !bonds || (!aromatic.is_none() && !aromatic.cast<bool>());
    if (classic) {
        if (!py::isinstance<Molecule>(query))
            throw py::value_error("bonds=False and aromatic=False take a qel.Molecule query");
        if (chiral) throw py::value_error("chiral=True does not combine with bonds=False or aromatic=False");
        // Both sides go through the table, so either molecule being too large raises the table
        // route's ValueError. The aromatic flag passed is true only for an explicit aromatic=True.
        auto m = TableMatch(SearchTable(mol), SearchTable(query.cast<const Molecule&>()), bonds,
                            !aromatic.is_none() && aromatic.cast<bool>());
        if (!m) return py::none();
        // TableMatch already gives 0-based atoms, so the indices go into the tuple as they are,
        // without MatchTuple's shift.
        return py::tuple(py::cast(*m));
    }
    const Query q = ChiralQuery(query, chiral);
    const MatchParams params{.Chiral = chiral};
    const std::vector<std::int32_t> atoms =
        q.FirstMatch(SearchTarget(mol.Mol(), {.Stereo = chiral && q.HasStereo()}), params);
    // FirstMatch signals no match with an empty vector, which becomes Python None.
    if (atoms.empty()) return py::none();
    return MatchTuple(atoms);
}

// Every match of a query (the molecule model's search), as a list of MatchTuple.
py::list FindMatches(const Molecule& mol, const py::handle& query, bool unique, std::int64_t max_matches,
                     bool chiral) {
    // Values below 1 are refused before any search runs.
    if (max_matches < 1) throw py::value_error("max_matches must be at least 1");
    const Query q = ChiralQuery(query, chiral);
    const MatchParams params{.Chiral = chiral, .Unique = unique, .MaxMatches = max_matches};
    std::vector<std::vector<std::int32_t>> found;
    {
        // The GIL is released for the search, which can be long; the Python list is built only
        // after the GIL is taken back.
        py::gil_scoped_release nogil;
        found = q.AllMatches(SearchTarget(mol.Mol(), {.Stereo = chiral && q.HasStereo()}), params);
    }
    py::list out;
    for (const auto& atoms : found) out.append(MatchTuple(atoms));
    return out;
}

// A fingerprint as bytes: bit i is bit i % 8 of byte i / 8 (the FPS order).
py::bytes FingerprintBytes(const Fingerprint& fp) {
    // The byte count rounds up, so 2048 bits give 256 bytes and 12 bits give 2 bytes.
    std::string out(static_cast<std::size_t>((fp.Bits + 7) / 8), '\0');
    for (std::size_t k = 0; k < out.size(); ++k)
        out[k] = static_cast<char>((fp.Words[k / 8] >> (8 * (k % 8))) & 0xff);
    return py::bytes(out);
}

Fingerprint ToFingerprint(const py::handle& x) {
    // A molecule is fingerprinted with CircularFingerprint's default parameters, which the
    // similarity docstring describes as ECFP4 of 2048 bits.
    if (py::isinstance<Molecule>(x)) return CircularFingerprint(SearchTarget(x.cast<const Molecule&>().Mol()));
    if (!py::isinstance<py::bytes>(x)) throw py::type_error("similarity takes qel.Molecule or fingerprint bytes");
    const std::string b = x.cast<std::string>();
    Fingerprint fp;
    // The size is taken from the byte count, so 256 bytes give 2048 bits. Words rounds up, so 10
    // bytes fill 2 words, the second only partly.
    fp.Bits = static_cast<std::int32_t>(b.size() * 8);
    fp.Words.assign((b.size() + 7) / 8, 0);
    for (std::size_t k = 0; k < b.size(); ++k)
        fp.Words[k / 8] |= static_cast<std::uint64_t>(static_cast<unsigned char>(b[k])) << (8 * (k % 8));
    return fp;
}

// Data items are walked in file order, and a name already present is skipped, so the first item
// with a repeated name wins.
py::dict Props(const Molecule& mol) {
    py::dict out;
    for (const MolDataItem& item : mol.Mol().DataItems()) {
        py::str key = Text(item.Name);
        if (!out.contains(key)) out[key] = Text(item.Value);
    }
    return out;
}

// Unlike Props, this keeps every item, including repeated names, with its header line.
py::list DataItems(const Molecule& mol) {
    py::list out;
    for (const MolDataItem& item : mol.Mol().DataItems())
        out.append(py::make_tuple(Text(item.Name), Text(item.Value), Text(item.Header)));
    return out;
}

// The standard InChI of the molecule; raises RuntimeError when qel was built without the
// InChI library and ValueError with the library's reason when it makes none.
TInChIResult InChIOf(const Molecule& mol) {
    // The GIL is released only around the InChI computation; the status checks below raise Python
    // exceptions and so run with it held.
    TInChIResult r;
    {
        py::gil_scoped_release nogil;
        r = ComputeInChI(mol.Mol());
    }
    // NotBuilt is checked before Made, so a build without the library gives RuntimeError and not
    // the ValueError meant for a molecule the library refuses.
    if (r.Status == InChIStatus::NotBuilt) throw std::runtime_error(r.Message);
    if (!r.Made()) throw py::value_error("no InChI: " + r.Message);
    return r;
}

// One record of an output file: an SD record, a molfile or a SMILES line (the SMILES, then the
// name after a tab).
py::bytes RecordBytes(const Molecule& mol, const std::string& format, bool v3000) {
    // v3000 affects only the sdf and mol formats; a smi line ignores it.
    std::string out;
    MolfileWriteParams params;
    if (v3000) params.Version = MolfileVersion::V3000;
    if (format == "sdf") {
        AppendSDRecord(mol.Mol(), out, params);
    } else if (format == "mol") {
        AppendMolfile(mol.Mol(), out, params);
    } else if (format == "smi") {
        // The smi line is always canonical, isomeric SMILES.
        out = SmilesOf(mol, true);
        if (!mol.Mol().Name.empty()) {
            std::string name = mol.Mol().Name;
            // Line breaks in the name become spaces, so the record stays one line of the SMILES
            // file.
            for (char& c : name)
                if (c == '\n' || c == '\r') c = ' ';
            out += '\t' + name;
        }
        out += '\n';
    } else {
        throw py::value_error("format must be 'sdf', 'mol' or 'smi', not '" + format + "'");
    }
    return py::bytes(out);
}

std::string Repr(const Molecule& mol) {
    std::string name = mol.Mol().Name;
    // A name longer than 40 characters is cut to 37 plus "...", giving 40; for example a
    // 50-character name shows as its first 37 characters and "...".
    if (name.size() > 40) name = name.substr(0, 37) + "...";
    return "<qel.Molecule " + py::repr(Text(name)).cast<std::string>() + " " + mol.Formula() +
           ", " + std::to_string(mol.NumAtoms()) + " atoms>";
}

}  // namespace

void BindMolecule(py::module_& m) {
    m.def("similarity", [](const py::object& a, const py::object& b) {
        try {
            // std::invalid_argument from Tanimoto, as for two fingerprints of different sizes,
            // reaches Python as ValueError.
            return Tanimoto(ToFingerprint(a), ToFingerprint(b));
        } catch (const std::invalid_argument& e) {
            throw py::value_error(e.what());
        }
    }, py::arg("a"), py::arg("b"), "Tanimoto similarity of two molecules (their ECFP4 fingerprints "
                                   "of 2048 bits) or of two fingerprints given as bytes of one size.");

    py::class_<FingerprintSet>(m, "FingerprintSet", R"doc(
Fingerprints of one size held in one flat array, for similarity searches: read from an FPS
file with FingerprintSet.read_fps(path), searched with search(query, top=10, min=0.0).)doc")
        .def_static("read_fps", [](const std::string& path) {
            // The file is opened in binary mode and read whole into memory before ReadFps parses
            // it.
            std::ifstream in(path, std::ios::binary);
            if (!in) throw py::value_error("cannot read '" + path + "'");
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            FpsReadResult read;
            FingerprintSet set = ReadFps(text, read);
            // A non-empty Error means the read failed. The set is discarded and the line from
            // read.Line is named in the message.
            if (!read.Error.empty())
                throw py::value_error(path + ": line " + std::to_string(read.Line) + ": " + read.Error);
            return set;
        }, py::arg("path"), "The fingerprints of an FPS file; ValueError names a bad line.")
        .def("__len__", &FingerprintSet::Size)
        .def_property_readonly("bits", &FingerprintSet::Bits)
        .def("id", [](const FingerprintSet& set, std::int64_t i) {
            // Indices are 0-based and negative ones are refused, not counted from the end as
            // Python lists do.
            if (i < 0 || i >= set.Size()) throw py::index_error("no such fingerprint");
            return std::string(set.Id(i));
        }, py::arg("index"), "The id (FPS: the text after the tab) of fingerprint index.")
        .def("search", [](const FingerprintSet& set, const py::object& query, std::int64_t top, double min,
                          std::int32_t threads) {
            if (top < 1) throw py::value_error("top must be at least 1");
            Fingerprint q = ToFingerprint(query);
            // The size check comes before the search, so a molecule query, whose fingerprint has
            // its default size, works only with a set of that same size.
            if (q.Bits != set.Bits()) throw py::value_error("query fingerprint of another size than the set's");
            std::vector<SimilarityHit> hits;
            {
                py::gil_scoped_release release;
                // The braces fill top, min and threads in that order, the order of the search
                // parameters' fields.
                hits = SimilaritySearch(q, set, {top, min, threads});
            }
            py::list out;
            for (const SimilarityHit& h : hits) out.append(py::make_tuple(h.Index, h.Similarity));
            return out;
        }, py::arg("query"), py::arg("top") = 10, py::arg("min") = 0.0, py::arg("threads") = 1,
           "The top fingerprints most similar to query (fingerprint bytes or a Molecule) at or above "
           "min, as (index, Tanimoto) pairs, best first, ties in set order; threads=0 uses every core.");

    py::class_<Query>(m, "Query", R"doc(
A substructure query, made once and matched against many molecules with
Molecule.has_substructure and Molecule.substructure_match.)doc")
        .def_static("from_smarts", [](const std::string& text) {
            try {
                return Query::FromSmarts(text);
            } catch (const QueryError& e) {
                throw py::value_error(std::string("SMARTS '") + text + "': " + e.what());
            }
        }, py::arg("smarts"), "A SMARTS pattern; ValueError naming the column for syntax that is "
                              "wrong or not supported.")
        .def_static("from_molecule", [](const Molecule& mol) { return Query::FromStructure(mol.Mol()); },
                    py::arg("mol"), "The molecule (of any size) as a query: elements, bond orders, "
                                    "aromatic rings in any Kekule form, charges and isotopes where "
                                    "set; its stereo configurations for chiral=True.")
        .def_property_readonly("has_stereo", &Query::HasStereo,
                               "True when the query states a tetrahedral or double-bond "
                               "configuration (compared with chiral=True).")
        .def_property_readonly("smarts", &Query::Text, "The SMARTS text ('' for a molecule query).")
        .def_property_readonly("num_atoms", &Query::AtomCount)
        .def("__repr__", [](const Query& q) {
            // A molecule query has empty Text, which is why it gets the fixed form instead of its
            // SMARTS.
            return q.Text().empty() ? std::string("<qel.Query from a molecule>")
                                    : "<qel.Query " + py::repr(py::str(q.Text())).cast<std::string>() + ">";
        });

    py::class_<AtomView>(m, "Atom", "One atom of a molecule (a snapshot; changing it changes nothing).")
        .def_readonly("symbol", &AtomView::Symbol, "Element symbol, '' for an unknown element.")
        .def_readonly("atomic_number", &AtomView::AtomicNumber, "1..103; 0 for an unknown element.")
        .def_readonly("charge", &AtomView::Charge, "Formal charge.")
        .def_readonly("mass_number", &AtomView::MassNumber,
                      "Mass number of the atom's isotope (the principal isotope unless labelled).")
        .def_readonly("implicit_hydrogens", &AtomView::ImplicitHydrogens,
                      "Hydrogens the atom carries that are not atoms of the molecule.")
        .def_readonly("x", &AtomView::X, "Coordinates exactly as the file prints them (0.0 for a "
                                         "molecule without coordinates).")
        .def_readonly("y", &AtomView::Y)
        .def_readonly("z", &AtomView::Z)
        .def_readonly("cip", &AtomView::Cip,
                      "CIP descriptor of a specified stereocentre: 'R', 'S', 'r', 's', or '' "
                      "(bond labels: qel.cip_labels).")
        .def("__repr__", [](const AtomView& a) {
            // An unknown element has an empty symbol and shows as "?".
            std::string s = "<qel.Atom " + (a.Symbol.empty() ? std::string("?") : a.Symbol);
            // Only a positive charge needs its sign added, since to_string already writes the
            // minus. For example +2 shows as "+2" and -1 as "-1".
            if (a.Charge != 0) s += (a.Charge > 0 ? "+" : "") + std::to_string(a.Charge);
            return s + ">";
        });

    py::class_<Molecule>(m, "Molecule", R"doc(
A chemical structure of any size with the data items of its record.

Made by qel.read, qel.read_string, Molecule.from_molblock or Molecule.from_smiles. A molecule owns its data: it stays valid
after its reader is gone, and it pickles (so Dask can move it between processes).
Atom indices are 0-based.)doc")
        .def_static("from_molblock", &FromMolBlock, py::arg("text"), py::kw_only(),
                    py::arg("fold_hydrogens") = false, R"doc(
The molecule of a molfile (V2000 or V3000) given as text (str or bytes); one SD record is
accepted too. The text is always read as a molfile: anything else (a SMILES string, two
records) raises qel.ReadError (a ValueError) naming the line and the reason.)doc")
        .def_static("from_smiles", &FromSmiles, py::arg("smiles"), py::arg("name") = "",
                    py::kw_only(), py::arg("layout") = true, R"doc(
The molecule of a SMILES string, of any size (aromatic rings are stored as a Kekule
structure, "@"/"@@" and "/" "\" marks are kept). With layout=True a molecule of up to 63
atoms gets 2D coordinates (bonds of 1.5 on average); a larger one, or layout=False, has
none (all 0.0). Raises qel.ReadError naming the column when the string cannot be read.)doc")
        .def_property_readonly(
            "name", [](const Molecule& mol) { return Text(mol.Mol().Name); },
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
        .def_property_readonly("data_items", &DataItems,
                               "Every SD data item as (name, value, header) in file order, the "
                               "header line as written ('> <CID> (1)'); to_molblock leaves them "
                               "out, qel.write to an SD file writes them.")
        .def_property_readonly("monoisotopic_mass", &Molecule::MonoisotopicMass,
                               "The same as exact_mass.")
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
        .def("rings", [](const Molecule& mol) {
            // The overflow flag is turned into a Python warning, and the list returned is the
            // capped one.
            bool overflow = false;
            auto rings = TableRings(RingsTable(mol), overflow);
            if (overflow) Warn("more than 100 smallest rings: the list stops at the 100th");
            return rings;
        }, "Smallest set of smallest rings: a list of rings, each a list of 0-based atom indices "
           "in ring order.")
        .def("has_substructure", [](const Molecule& mol, const py::object& query, bool bonds, const py::object& aromatic,
                                    bool chiral) {
            // This reuses FindMatch, so every option check and the table route behave exactly as
            // in substructure_match.
            return !FindMatch(mol, query, bonds, aromatic, chiral).is_none();
        }, py::arg("query"), py::kw_only(), py::arg("bonds") = true, py::arg("aromatic") = py::none(),
           py::arg("chiral") = false,
           R"doc(
True when query occurs in this molecule. query is a qel.Molecule, a qel.Query, or a str:
SMILES when it reads as SMILES, else SMARTS (ValueError naming the column when neither).
By default bond orders are compared and aromatic rings match in any Kekule form (aromaticity
is perceived on both sides); a charge or isotope set on a query atom must match.
bonds=False runs the connection table's own search (elements and connections only; with
aromatic=True aromatic bonds match aromatic bonds); bonds=True, aromatic=False compares bond
types as drawn. Those two take a qel.Molecule query of up to 63 atoms. chiral=True: the
tetrahedral centres and double bonds whose configuration a SMILES or molecule query states
match only atoms and bonds of this molecule with the same configuration (as RDKit's
useChirality=True).)doc")
        .def("substructure_match", [](const Molecule& mol, const py::object& query, bool bonds, const py::object& aromatic,
                                      bool chiral) {
            return FindMatch(mol, query, bonds, aromatic, chiral);
        }, py::arg("query"), py::kw_only(), py::arg("bonds") = true, py::arg("aromatic") = py::none(),
           py::arg("chiral") = false,
           "The 0-based atom of this molecule that each query atom matched, as a tuple in query "
           "order (None for a hydrogen atom of a query molecule, which is left out), or None when "
           "the query does not occur. Options as for has_substructure.")
        .def("substructure_matches", &FindMatches, py::arg("query"), py::kw_only(), py::arg("unique") = true,
             py::arg("max_matches") = 1000, py::arg("chiral") = false,
             "Every match of query, each a tuple as substructure_match gives it, in the order the "
             "search finds them: with unique=True one for each set of this molecule's atoms, at "
             "most max_matches.")
        .def("fingerprint", [](const Molecule& mol, std::int32_t radius, std::int32_t bits, bool counts) -> py::object {
            // Both arguments are checked before fingerprinting. bits must fill whole bytes, so
            // 2048 passes and 2050 or 4 raise.
            if (radius < 0 || radius > 8) throw py::value_error("radius must lie in 0..8");
            if (bits < 8 || bits > 65536 || bits % 8 != 0) throw py::value_error("bits must be a multiple of 8 in 8..65536");
            const Fingerprint fp = CircularFingerprint(SearchTarget(mol.Mol()), {radius, bits});
            // The bytes form and the counts form come from the same fingerprint; only the output
            // shape differs.
            if (!counts) return FingerprintBytes(fp);
            py::dict out;
            for (const auto& [bit, n] : fp.Counts) out[py::int_(bit)] = n;
            return out;
        }, py::kw_only(), py::arg("radius") = 2, py::arg("bits") = 2048, py::arg("counts") = false,
           "Circular fingerprint (ECFP4 with radius=2) folded to bits, as bytes: bit i is bit i % 8 "
           "of byte i // 8, the order of FPS files. counts=True gives the count form instead: a "
           "dict of bit: times met, for the bits set.")
        .def("fragments", [](const Molecule& mol) {
            py::dict out;
            // The table's fragment names become dict keys in the order TableFragments gives them,
            // with their counts.
            for (const auto& [name, count] : TableFragments(FragmentsTable(mol))) out[py::str(name)] = count;
            return out;
        }, "Counts of the 29 functional-group fragment kinds: dict name -> count (all kinds).")
        .def("to_png", [](const Molecule& mol, std::int32_t width, std::int32_t height, const std::string& style) {
            return py::bytes(Picture(mol, width, height, style, DepictFormat::Png));
        }, py::arg("width") = 300, py::arg("height") = 300, py::kw_only(), py::arg("style") = "publication",
           R"doc(
The structure drawn as PNG bytes, at any size of molecule. style="publication" (default):
y axis up as in the file, element colours, charges and hydrogen counts as raised and lowered
text, wedge, hash and wavy stereo bonds as the file marks them, explicit hydrogens folded
into their atoms' labels, bonds scaled to the picture. style="classic": the display
control's own look (y axis down, black, hetero atoms labelled). A structure without
coordinates is laid out in 2D first.)doc")
        .def("to_svg", [](const Molecule& mol, std::int32_t width, std::int32_t height, const std::string& style) {
            return Text(Picture(mol, width, height, style, DepictFormat::Svg));
        }, py::arg("width") = 300, py::arg("height") = 300, py::kw_only(), py::arg("style") = "publication",
           "The structure drawn as SVG text; style as for to_png. Every atom is a group "
           "id=\"atom-N\" and every bond a group id=\"bond-A-B\" (atoms numbered from 1), with "
           "classes naming the element, the bond order and a stereo mark (wedge, hash, wavy).")
        .def("_repr_png_", [](const Molecule& mol) {
            // The notebook hooks draw at a fixed 300 x 300 in the publication style, matching the
            // to_png and to_svg defaults.
            return py::bytes(Picture(mol, 300, 300, "publication", DepictFormat::Png));
        })
        .def("_repr_svg_", [](const Molecule& mol) { return Text(Picture(mol, 300, 300, "publication", DepictFormat::Svg)); })
        .def("to_molblock", [](const Molecule& mol, bool v3000) { return Text(mol.MolBlock(v3000)); },
             py::kw_only(), py::arg("v3000") = false,
             "The molecule as molfile text: V2000 (coordinates with four decimals), V3000 with "
             "v3000=True or where V2000 cannot hold the molecule (above 999 atoms or bonds).")
        .def("_record", &RecordBytes, py::arg("format"), py::arg("v3000") = false,
             "The molecule as bytes of an output file (used by qel.write): format 'sdf', 'mol' "
             "or 'smi'.")
        .def("to_smiles", [](const Molecule& mol, bool canonical, bool isomeric, bool kekule) {
            return Text(SmilesOf(mol, canonical, isomeric, kekule));
        }, py::kw_only(), py::arg("canonical") = true, py::arg("isomeric") = true,
           py::arg("kekule") = false,
           R"doc(
The molecule as SMILES, of any size. canonical=True gives the same string for the same
molecule whatever its atom order and Kekule structure. isomeric=True writes the
configuration of stereocentres and double bonds ("@", "@@", "/", "\") that the input gives
(SMILES marks, wedges, 3D coordinates, parities); isomeric=False leaves it out. Aromatic
rings are perceived and written in lower case; kekule=True writes the bonds as stored.)doc")
        .def_property_readonly("inchi", [](const Molecule& mol) { return InChIOf(mol).InChI; },
                               R"doc(
Standard InChI ("InChI=1S/..."), with stereo from 3D coordinates or from the wedge and
hash bonds of a 2D drawing (none for a molecule read from SMILES: its stereo marks are
dropped). Raises ValueError when the InChI library makes none (an atom without an
element, for one) and RuntimeError when qel was built without the InChI library.)doc")
        .def_property_readonly("inchikey", [](const Molecule& mol) { return InChIOf(mol).Key; },
                               "Standard InChIKey (27 characters); raises as inchi does.")
        .def_property_readonly("inchi_message",
                               [](const Molecule& mol) { return InChIOf(mol).Message; },
                               "The InChI library's warnings for this molecule (e.g. 'Omitted "
                               "undefined stereo'), '' when it has none; raises as inchi does.")
        .def("__repr__", &Repr)
        .def(py::pickle([](const Molecule& mol) { return py::bytes(mol.Serialise()); },
                        [](const py::bytes& image) {
                            // Deserialise fills a default-constructed molecule; a false result,
                            // for an image not made by this build, becomes ValueError instead of a
                            // half-made object.
                            Molecule mol;
                            if (!Molecule::Deserialise(image.cast<std::string>(), mol))
                                throw py::value_error("not a pickled qel.Molecule of this version");
                            return mol;
                        }));
}

}  // namespace qel::python
