#!/usr/bin/python3
"""Writes smiles_stereo_random.tsv: molecules with tetrahedral centres and mapped atoms, each
written by RDKit (Debian's python3-rdkit) in many random atom orders that keep the
configuration. A reader that turns "@"/"@@" into one order of the neighbours must give every
spelling of a molecule the same handedness around each mapped centre.

Columns: molecule (0-based), SMILES.
Run from the repository root:  /usr/bin/python3 tests/data/make_smiles_stereo_reference.py
"""
import os

from rdkit import Chem

HERE = os.path.dirname(os.path.abspath(__file__))
MOLECULES = [
    "[F:1][C@:2]([Cl:3])([Br:4])[I:5]",
    "[CH3:1][C@H:2]1[CH2:3][CH2:4][C@@H:5]([OH:6])[CH2:7][CH2:8]1",
    "[NH2:1][C@@H:2]([CH3:3])[C:4](=[O:5])[OH:6]",
    "[OH:1][C@H:2]1[C@@H:3]([CH3:4])[O:5][C@H:6]([CH2:7][OH:8])[C@@H:9]1[F:10]",
]
with open(os.path.join(HERE, "smiles_stereo_random.tsv"), "w") as out:
    out.write("molecule\tsmiles\n")
    for i, smi in enumerate(MOLECULES):
        mol = Chem.MolFromSmiles(smi)
        seen = set()
        for seed in range(200):
            s = Chem.MolToSmiles(mol, doRandom=True, canonical=False)
            if s not in seen:
                seen.add(s)
                out.write("%d\t%s\n" % (i, s))
            if len(seen) >= 25:
                break
