#!/usr/bin/python3
"""Writes tests/data/cip_random_smiles.tsv: molecules of bench/cip_smiles.smi with at least
three CIP labels, each written as four SMILES (canonical, then random ones) (RDKit's doRandom) whose atom classes
(":n") number the atoms as in the first, with RDKit's labels (rdCIPLabeler) by those numbers:
"5R,7S;3E" (a double bond by its lower number). The test reads every string and asks for the
same labels whatever the atom order the string gives.

    /usr/bin/python3 tests/data/make_cip_random_smiles.py > tests/data/cip_random_smiles.tsv

Molecules with a sulfoxide-like centre or a three-connected nitrogen centre written with "@"
are left out (docs/stereo.md, "CIP labels": the SMILES reader's lone-pair convention and the
perception's nitrogen differ from RDKit's there).
"""
import os
import random

import rdkit
from rdkit import Chem, RDLogger
from rdkit.Chem import rdCIPLabeler

RDLogger.DisableLog("rdApp.*")
HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "..", "..", "bench", "cip_smiles.smi")
MOLECULES = 30
STRINGS = 4


def labels(mol):
    atoms = sorted((a.GetAtomMapNum(), a.GetProp("_CIPCode")) for a in mol.GetAtoms()
                   if a.HasProp("_CIPCode"))
    bonds = sorted((min(b.GetBeginAtom().GetAtomMapNum(), b.GetEndAtom().GetAtomMapNum()),
                    b.GetProp("_CIPCode")) for b in mol.GetBonds() if b.HasProp("_CIPCode"))
    parts = [",".join(f"{n}{l}" for n, l in atoms), ",".join(f"{n}{l}" for n, l in bonds)]
    return ";".join(p for p in parts if p), len(atoms) + len(bonds)


def main():
    random.seed(11)
    print(f"# RDKit {rdkit.__version__}")
    print("group\tsmiles\tlabels")
    group = 0
    with open(SOURCE) as f:
        for line in f:
            mol = Chem.MolFromSmiles(line.split()[0])
            if mol is None or mol.GetNumAtoms() > 60:
                continue
            if any(a.GetChiralTag() != Chem.ChiralType.CHI_UNSPECIFIED and
                   a.GetSymbol() in ("S", "N", "P", "Se", "As") for a in mol.GetAtoms()):
                continue
            for a in mol.GetAtoms():
                a.SetAtomMapNum(a.GetIdx() + 1)
            rdCIPLabeler.AssignCIPLabels(mol)
            text, count = labels(mol)
            if count < 3 or (random.random() < 0.6 and ";" not in text):
                continue
            group += 1
            for k in range(STRINGS):
                smi = Chem.MolToSmiles(mol, doRandom=k > 0, canonical=k == 0)
                print(f"{group}\t{smi}\t{text}")
            if group == MOLECULES:
                break


if __name__ == "__main__":
    main()
