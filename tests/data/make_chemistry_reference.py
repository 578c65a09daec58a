#!/usr/bin/python3
"""Writes chemistry_reference.tsv: formula, molecular weight and monoisotopic mass of every
record of the shared real SD files and of the NCI SMILES set that RDKit ships
(/usr/share/RDKit/Data/NCI/first_5K.smi), as RDKit reads them: an independent reference for
the library's hydrogen counting, isotopes, charges and masses (tests/formula/chemistry_reference_test.cpp).

Run with Debian's interpreter, which has python3-rdkit, from the repository root:
    /usr/bin/python3 tests/data/make_chemistry_reference.py [DATA_DIR] > tests/data/chemistry_reference.tsv

Columns: source (SD file name, or "nci5k.smi"), record (1-based), smiles (the input SMILES for
the SMILES set, "" for SD records), formula (RDKit's CalcMolFormula with isotopes apart: D, T,
[13C], and the net charge), weight (RDKit's atoms weighed with the current IUPAC standard
atomic weights that the library uses, isotope labels with RDKit's isotope masses), mol_wt
(RDKit's own MolWt, from its older table), exact (RDKit's ExactMolWt, electrons counted).
A record RDKit cannot read has "-" in the value columns.
"""
import os
import sys

from rdkit import Chem, RDLogger
from rdkit.Chem import Descriptors, rdMolDescriptors

RDLogger.DisableLog("rdApp.*")

# CIAAW standard atomic weights (conventional values for the interval elements), the table
# the library prints molecular weights from; None where IUPAC gives no standard weight.
IUPAC = {
    "H": 1.008, "He": 4.002602, "Li": 6.94, "Be": 9.0121831, "B": 10.81, "C": 12.011,
    "N": 14.007, "O": 15.999, "F": 18.998403162, "Ne": 20.1797, "Na": 22.98976928,
    "Mg": 24.305, "Al": 26.9815384, "Si": 28.085, "P": 30.973761998, "S": 32.06, "Cl": 35.45,
    "Ar": 39.95, "K": 39.0983, "Ca": 40.078, "Sc": 44.955907, "Ti": 47.867, "V": 50.9415,
    "Cr": 51.9961, "Mn": 54.938043, "Fe": 55.845, "Co": 58.933194, "Ni": 58.6934,
    "Cu": 63.546, "Zn": 65.38, "Ga": 69.723, "Ge": 72.630, "As": 74.921595, "Se": 78.971,
    "Br": 79.904, "Kr": 83.798, "Rb": 85.4678, "Sr": 87.62, "Y": 88.905838, "Zr": 91.222,
    "Nb": 92.90637, "Mo": 95.95, "Ru": 101.07, "Rh": 102.90549, "Pd": 106.42,
    "Ag": 107.8682, "Cd": 112.414, "In": 114.818, "Sn": 118.710, "Sb": 121.760, "Te": 127.60,
    "I": 126.90447, "Xe": 131.293, "Cs": 132.90545196, "Ba": 137.327, "La": 138.90547,
    "Ce": 140.116, "Pr": 140.90766, "Nd": 144.242, "Sm": 150.36, "Eu": 151.964,
    "Gd": 157.249, "Tb": 158.925354, "Dy": 162.500, "Ho": 164.930329, "Er": 167.259,
    "Tm": 168.934219, "Yb": 173.045, "Lu": 174.9668, "Hf": 178.486, "Ta": 180.94788,
    "W": 183.84, "Re": 186.207, "Os": 190.23, "Ir": 192.217, "Pt": 195.084, "Au": 196.966570,
    "Hg": 200.592, "Tl": 204.38, "Pb": 207.2, "Bi": 208.98040, "Th": 232.0377,
    "Pa": 231.03588, "U": 238.02891,
}


def weight(mol):
    table = Chem.GetPeriodicTable()
    total = 0.0
    for atom in mol.GetAtoms():
        iso = atom.GetIsotope()
        if iso:
            total += table.GetMassForIsotope(atom.GetAtomicNum(), iso)
        else:
            w = IUPAC.get(atom.GetSymbol())
            if w is None:
                return None
            total += w
        total += atom.GetTotalNumHs() * IUPAC["H"]
    return total


def row(source, index, smiles, mol):
    if mol is None:
        return f"{source}\t{index}\t{smiles}\t-\t-\t-\t-"
    w = weight(mol)
    return (f"{source}\t{index}\t{smiles}\t"
            f"{rdMolDescriptors.CalcMolFormula(mol, separateIsotopes=True)}\t"
            f"{'-' if w is None else format(w, '.5f')}\t{Descriptors.MolWt(mol):.5f}\t"
            f"{Descriptors.ExactMolWt(mol):.6f}")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default = os.path.normpath(os.path.join(here, "..", "..", "..", "shared", "data"))
    data = sys.argv[1] if len(sys.argv) > 1 else default
    print("source\trecord\tsmiles\tformula\tweight\tmol_wt\texact")
    real = os.path.join(data, "real")
    for name in sorted(os.listdir(real)):
        if not name.endswith(".sdf"):
            continue
        supplier = Chem.SDMolSupplier(os.path.join(real, name), sanitize=True, removeHs=False)
        for index, mol in enumerate(supplier, start=1):
            print(row(name, index, "", mol))
    with open("/usr/share/RDKit/Data/NCI/first_5K.smi") as f:
        for index, line in enumerate(f, start=1):
            smiles = line.split()[0] if line.split() else ""
            print(row("nci5k.smi", index, smiles, Chem.MolFromSmiles(smiles)))


if __name__ == "__main__":
    main()
