#!/usr/bin/python3
"""Writes formula_reference.tsv: the molecular formula and weight of every record of the
shared real-data SD files, as RDKit computes them (an independent reference for the library's
formula counting; the library never links RDKit).

Run with Debian's interpreter, which has python3-rdkit:
    /usr/bin/python3 tests/data/make_formula_reference.py [../shared/data/real] > tests/data/formula_reference.tsv

Columns: file, record (1-based), heavy atoms + explicit hydrogens as RDKit read them,
formula (Hill order, element counts only, isotopes merged into their element), the average
molecular weight (RDKit's MolWt) and the total formal charge. A record RDKit cannot read has
"-" in the formula and weight columns.
"""
import os
import sys
from collections import Counter

from rdkit import Chem, RDLogger
from rdkit.Chem import Descriptors

RDLogger.DisableLog("rdApp.*")


def hill(counts):
    parts = []
    keys = sorted(counts)
    if "C" in counts:
        keys = ["C"] + (["H"] if "H" in counts else []) + [k for k in keys if k not in ("C", "H")]
    for k in keys:
        n = counts[k]
        parts.append(k + (str(n) if n > 1 else ""))
    return "".join(parts)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default = os.path.normpath(os.path.join(here, "..", "..", "..", "shared", "data", "real"))
    folder = sys.argv[1] if len(sys.argv) > 1 else default
    print("file\trecord\tatoms\tformula\tmol_wt\tcharge")
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".sdf"):
            continue
        supplier = Chem.SDMolSupplier(os.path.join(folder, name), sanitize=True, removeHs=False)
        for index, mol in enumerate(supplier, start=1):
            if mol is None:
                print(f"{name}\t{index}\t-\t-\t-\t-")
                continue
            counts = Counter()
            for atom in mol.GetAtoms():
                counts[atom.GetSymbol()] += 1
                counts["H"] += atom.GetTotalNumHs()
            counts = {k: v for k, v in counts.items() if v > 0}
            charge = sum(a.GetFormalCharge() for a in mol.GetAtoms())
            print(f"{name}\t{index}\t{mol.GetNumAtoms()}\t{hill(counts)}\t"
                  f"{Descriptors.MolWt(mol):.5f}\t{charge}")


if __name__ == "__main__":
    main()
