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
    element,
    isotope_pattern,
    mass_search,
    read,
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
    "element",
    "isotope_pattern",
    "mass_search",
    "read",
    "similarity",
]

for _name in __all__:
    try:
        globals()[_name].__module__ = "qel"
    except (AttributeError, TypeError):
        pass
del _name
