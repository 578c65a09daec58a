#!/usr/bin/python3
"""Writes tests/data/cip_reference.tsv: RDKit's CIP labels (rdCIPLabeler, the new labeller) of a
few records of each shared real SD file, in the library's label text ("2R,5S;7E": 1-based atoms,
a double bond by its lower atom), as an independent reference for the library's CIP labels.

Run with Debian's interpreter, which has python3-rdkit:
    /usr/bin/python3 tests/data/make_cip_reference.py [../shared/data] > tests/data/cip_reference.tsv

The records: in each real file, the first eight with at least two labels. Records whose labels
differ for a known reason of stereo perception (docs/stereo.md, "CIP labels") are left out:
cdk2 27 (an imine =N-H drawn with its hydrogen atom, which RDKit labels and qel does not take
as a stereogenic double bond).
"""
import os

import rdkit
from rdkit import Chem, RDLogger
from rdkit.Chem import rdCIPLabeler

from reference_data import FILES, SHARED, blocks

RDLogger.DisableLog("rdApp.*")
LEFT_OUT = {("real/cdk2.sdf", 27)}
PER_FILE = 8


def label_text(mol):
    atoms = [f"{a.GetIdx() + 1}{a.GetProp('_CIPCode')}" for a in mol.GetAtoms()
             if a.HasProp("_CIPCode")]
    bonds = [f"{min(b.GetBeginAtomIdx(), b.GetEndAtomIdx()) + 1}{b.GetProp('_CIPCode')}"
             for b in mol.GetBonds() if b.HasProp("_CIPCode")]
    return ";".join(p for p in (",".join(atoms), ",".join(bonds)) if p), len(atoms) + len(bonds)


print(f"# RDKit {rdkit.__version__}")
print("file\trecord\tlabels")
for name in FILES:
    if not name.startswith("real/"):
        continue
    taken = 0
    for index, block in enumerate(blocks(os.path.join(SHARED, name)), start=1):
        if taken == PER_FILE:
            break
        mol = Chem.MolFromMolBlock(block, removeHs=False)
        if mol is None or (name, index) in LEFT_OUT:
            continue
        rdCIPLabeler.AssignCIPLabels(mol)
        text, count = label_text(mol)
        if count >= 2:
            print(f"{name}\t{index}\t{text}")
            taken += 1
