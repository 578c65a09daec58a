#!/usr/bin/python3
"""Writes large_smiles_reference.tsv: structures beyond 63 atoms as SMILES, with RDKit's
(Debian's python3-rdkit) molecular formula, heavy-atom count and ring count.

Rows: peptides built here residue by residue (a cyclic N-methylated undecapeptide of about 85
heavy atoms, a linear decapeptide, a glycosylated cyclic heptapeptide of about 100), and the
records of egfr.sdf with more than 63 atoms written by RDKit with their hydrogens as atoms.

Run from the repository root:  /usr/bin/python3 tests/data/make_large_smiles_reference.py [DATA_DIR]
"""
import os

from rdkit import Chem, RDLogger
from rdkit.Chem import rdMolDescriptors

from reference_data import HERE, SHARED

RDLogger.DisableLog("rdApp.*")

# Side chains of amino acids as SMILES branches on the alpha carbon.
SIDE = {"G": "", "A": "(C)", "V": "(C(C)C)", "L": "(CC(C)C)", "I": "(C(C)CC)", "F": "(Cc2ccccc2)",
        "S": "(CO)", "T": "(C(C)O)", "Y": "(Cc2ccc(O)cc2)", "K": "(CCCCN)", "D": "(CC(=O)O)",
        "E": "(CCC(=O)O)", "W": "(Cc2c[nH]c3ccccc23)", "M": "(CCSC)", "N": "(CC(N)=O)"}


def linear(seq):
    return "".join("NC%sC(=O)" % SIDE[r] for r in seq) + "O"


def cyclic(seq, methylated=""):
    parts = []
    for i, r in enumerate(seq):
        n = "N(C)" if r in methylated or str(i) in methylated else "N"
        alpha = "C" if r == "G" else "[C@@H]" + SIDE[r]
        parts.append(("%s1" if i == 0 else "%s") % n + alpha + "C(=O)")
    return "".join(parts)[:-len("C(=O)")] + "C1=O"


rows = [
    ("cyclic N-methylated undecapeptide", cyclic("LVLAAGLVLLT", "LV")),
    ("linear decapeptide", linear("YGGFLKRDEW".replace("R", "K"))),
    ("glycosylated cyclic heptapeptide",
     cyclic("YNGWFTY").replace("Cc2ccc(O)cc2", "Cc2ccc(OC3OC(CO)C(O)C(O)C3OC4OC(C)C(O)C(N)C4)cc2", 1)),
]
for i, mol in enumerate(Chem.SDMolSupplier(os.path.join(SHARED, "real", "egfr.sdf"), removeHs=False), 1):
    if mol is not None and mol.GetNumAtoms() > 63:
        rows.append(("egfr.sdf record %d" % i, Chem.MolToSmiles(mol)))

with open(os.path.join(HERE, "large_smiles_reference.tsv"), "w") as out:
    out.write("what\tsmiles\tformula\theavy_atoms\trings\n")
    for what, smi in rows:
        mol = Chem.MolFromSmiles(smi, sanitize=True)
        assert mol is not None, smi
        out.write("%s\t%s\t%s\t%d\t%d\n" % (what, smi, rdMolDescriptors.CalcMolFormula(mol),
                                            mol.GetNumHeavyAtoms(),
                                            mol.GetRingInfo().NumRings()))
