"""qel: chemical structures, formulas and elements, from a fast C++ library.

Reading structure files (MDL molfile, SD file, clear-text tables; the format is taken
from the content)::

    import qel
    for mol in qel.read("file.sdf"):            # a path or a binary file object
        print(mol.record, mol.name, mol.formula, mol.weight, mol.props)
        mol.atoms, mol.bonds                    # qel.Atom list; (i, j, bond_type), 0-based
        mol.rings()                             # smallest set of smallest rings
        mol.fragments()                         # functional-group fragment counts
        mol.to_png(), mol.to_svg(), mol.to_molblock()   # to_png(style="classic")

    qel.read("file.sdf", errors="raise")        # qel.ReadError at the first bad record
    qel.read("file.sdf", fold_hydrogens=True)   # explicit hydrogens folded into their atoms
    qel.read_string("CCO ethanol\n")            # records of a text; format= as for read
    qel.Molecule.from_molblock(text), qel.Molecule.from_smiles("c1ccccc1O", name="phenol")
    qel.write("out.sdf", mols)                  # SD (data items kept), .mol, .smi; v3000=True
    qel.read_frame("file.sdf", columns=["name", "formula", "weight", "IC50"])   # pandas
    mol.has_substructure("c1ccncc1")           # SMILES or SMARTS text, a Molecule, a Query
    acid = qel.Query.from_smarts("[CX3](=O)[OX2H1]")
    mol.substructure_match(acid)                # 0-based atoms in query order, or None
    mol.has_substructure(query, bonds=False)    # the connection table's own search
    mol.fingerprint(), qel.similarity(mol_a, mol_b)   # ECFP4, 2048 bits; Tanimoto
    mol.fingerprint(counts=True)                # {bit: times met}
    qel.FingerprintSet.read_fps("lib.fps").search(mol.fingerprint(), top=10)

Formulas, elements and CAS numbers::

    qel.Formula("C17H24ClNO3").hill, .weight, .exact_mass, .counts
    qel.mass_search(195.0877, ion="[M+H]+", ppm=5, elements="C0-30 H0-60 N0-5 O0-10")
    qel.isotope_pattern("C17H24ClNO3")
    qel.element("Fe").weight
    qel.cas_check("7732-18-5")

Large files on a Dask cluster: see qel.dask.read_sdf.

Parsing releases the GIL, so threads reading different files run in parallel.
Bad records are skipped with a qel.ReadWarning by default (errors="skip").
"""

import os as _os

from ._qel import (
    Atom,
    Element,
    FingerprintSet,
    Formula,
    Molecule,
    Query,
    ReadError,
    Reader,
    ReadWarning,
    cas_check,
    cip_labels,
    element,
    isotope_pattern,
    mass_search,
    read,
    read_string,
    sd_record_boundary,
    similarity,
)

__all__ = [
    "Atom",
    "Element",
    "FingerprintSet",
    "Formula",
    "Molecule",
    "Query",
    "ReadError",
    "ReadWarning",
    "Reader",
    "cas_check",
    "cip_labels",
    "element",
    "isotope_pattern",
    "mass_search",
    "read",
    "read_frame",
    "read_string",
    "sd_record_boundary",
    "similarity",
    "write",
]

_WRITE_FORMATS = {"sdf": "sdf", "sd": "sdf", "mol": "mol", "molfile": "mol", "smi": "smi",
                  "smiles": "smi", "v3000": "sdf"}
_EXTENSIONS = {".sdf": "sdf", ".sd": "sdf", ".mol": "mol", ".smi": "smi", ".smiles": "smi"}


def _write_format(dest, format):
    if format is not None:
        fmt = _WRITE_FORMATS.get(str(format).lower())
        if fmt is None:
            raise ValueError("format must be 'sdf', 'mol', 'smi' or 'v3000', not %r" % (format,))
        return fmt
    name = getattr(dest, "name", dest)
    if isinstance(name, (str, bytes)) or hasattr(name, "__fspath__"):
        ext = _os.path.splitext(_os.fsdecode(name))[1].lower()
        if ext in _EXTENSIONS:
            return _EXTENSIONS[ext]
    raise ValueError("cannot tell the format from %r (.sdf, .sd, .mol, .smi or .smiles): "
                     "give format='sdf', 'mol', 'smi' or 'v3000'" % (name,))


def write(dest, mols, format=None, v3000=False):
    """Write molecules to a structure file; returns the number written.

    dest: a path or a file object opened in binary mode. format: None (from the extension:
    .sdf/.sd an SD file, .mol a molfile, .smi/.smiles a SMILES file), or "sdf", "mol", "smi",
    or "v3000" (an SD file in V3000). v3000=True writes molfiles and SD records in V3000;
    they are V3000 anyway where V2000 cannot hold a molecule (above 999 atoms or bonds).
    mols: a qel.Molecule or an iterable of them. SD records keep their data items under
    their header lines; a molfile holds one molecule (ValueError for a second). SMILES lines
    are canonical SMILES, a tab and the name; they are written by the 63-atom table's
    writer for now, so a larger molecule raises ValueError (the records before it are
    written).

        qel.write("out.sdf", qel.read("in.sdf", fold_hydrogens=True))
    """
    fmt = _write_format(dest, format)
    v3000 = v3000 or (format is not None and str(format).lower() == "v3000")
    if isinstance(mols, Molecule):
        mols = [mols]
    own = not hasattr(dest, "write")
    f = open(dest, "wb") if own else dest
    n = 0
    try:
        for mol in mols:
            if not isinstance(mol, Molecule):
                raise TypeError("qel.write takes qel.Molecule objects, not %s" % type(mol).__name__)
            if fmt == "mol" and n:
                raise ValueError("a molfile holds one molecule: write several to an SD file")
            f.write(mol._record(fmt, v3000))
            n += 1
    finally:
        if own:
            f.close()
    return n


_FRAME_COLUMNS = ("name", "formula", "weight", "monoisotopic", "atoms", "bonds", "smiles",
                  "molecule")


def _frame_value(mol, column):
    if column == "name":
        return mol.name
    if column == "formula":
        return mol.formula
    if column == "weight":
        return mol.weight
    if column == "monoisotopic":
        return mol.exact_mass
    if column == "atoms":
        return mol.num_atoms
    if column == "bonds":
        return mol.num_bonds
    if column == "smiles":
        return mol.to_smiles()
    if column == "molecule":
        return mol
    return mol.props.get(column)


def read_frame(source, columns=("name", "formula", "weight"), format=None,
               fold_hydrogens=False, errors="skip"):
    """A pandas DataFrame with one row per good record of a structure file.

    columns: any of "name", "formula", "weight", "monoisotopic", "atoms" (atom count),
    "bonds" (bond count), "smiles" (canonical isomeric SMILES, as mol.to_smiles()),
    "molecule" (the qel.Molecule itself), and the names of SD data items
    (None in a row whose record lacks the item; values are text). The index is the record
    number. The other options are those of qel.read.

        df = qel.read_frame("file.sdf", columns=["name", "formula", "weight", "IC50"])
    """
    try:
        import pandas
    except ImportError:
        raise ImportError("qel.read_frame needs pandas: install it (pip install pandas, "
                          "or apt-get install python3-pandas)") from None
    if isinstance(columns, str):
        columns = [columns]
    columns = list(columns)
    rows, index = [], []
    for mol in read(source, format=format, fold_hydrogens=fold_hydrogens, errors=errors):
        rows.append([_frame_value(mol, c) for c in columns])
        index.append(mol.record)
    return pandas.DataFrame(rows, columns=columns, index=pandas.Index(index, name="record"))


for _name in __all__:
    try:
        globals()[_name].__module__ = "qel"
    except (AttributeError, TypeError):
        pass
del _name
