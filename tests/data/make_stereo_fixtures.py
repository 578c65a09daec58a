#!/usr/bin/python3
"""Writes the molfiles of tests/data/stereo/: classic stereo cases drawn by RDKit (2D with its
wedges, 3D from a seeded embedding), an independent source of coordinates and wedge marks for
the stereo tests. The atom order is that of the SMILES.

Run from the project root:  /usr/bin/python3 tests/data/make_stereo_fixtures.py
"""
import pathlib

from rdkit import Chem
from rdkit.Chem import AllChem

OUT = pathlib.Path(__file__).resolve().parent / "stereo"
CASES = {
    "l_alanine": "N[C@@H](C)C(=O)O",
    "meso_tartaric": "O[C@@H](C(=O)O)[C@H](O)C(=O)O",
    "l_tartaric": "O[C@@H](C(=O)O)[C@@H](O)C(=O)O",
    "cis_dimethylcyclohexane": "C[C@H]1CC[C@@H](C)CC1",
    "trans_dimethylcyclohexane": "C[C@H]1CC[C@H](C)CC1",
    "e_butene": "C/C=C/C",
    "z_butene": "C/C=C\\C",
    "e_cyclooctene": "C1CCC/C=C/CC1",
    "z_cyclooctene": "C1CCC/C=C\\CC1",
    "methyl_sulfoxide": "C[S@](=O)CC",
}

# RDKit draws and embeds E-cyclooctene as Z (a regular octagon; the embedding relaxes into
# the cis ring), so its 2D drawing is given here: C3-C4=C5-C6 drawn trans, the ring closed
# around it without crossings.
DRAWN = {
    "e_cyclooctene": [(3.3, 1.4), (2.0, 2.5), (0.5, 2.6), (-0.75, 1.3), (0.0, 0.0), (1.5, 0.0),
                      (2.25, -1.3), (3.5, -0.2)],
}

OUT.mkdir(exist_ok=True)
for name, smiles in CASES.items():
    mol = Chem.MolFromSmiles(smiles)
    flat = Chem.Mol(mol)
    AllChem.Compute2DCoords(flat)
    if name in DRAWN:
        conf = flat.GetConformer()
        for i, (x, y) in enumerate(DRAWN[name]):
            conf.SetAtomPosition(i, (x, y, 0.0))
    check = Chem.MolFromMolBlock(Chem.MolToMolBlock(flat))
    assert Chem.MolToSmiles(check) == Chem.MolToSmiles(mol), name
    (OUT / f"{name}_2d.mol").write_text(Chem.MolToMolBlock(flat))
    if name in ("l_alanine", "meso_tartaric", "trans_dimethylcyclohexane", "z_butene",
                "z_cyclooctene"):
        full = Chem.AddHs(mol)
        AllChem.EmbedMolecule(full, randomSeed=24)
        AllChem.MMFFOptimizeMolecule(full)
        check = Chem.RemoveHs(full)
        Chem.AssignStereochemistryFrom3D(check)
        assert Chem.MolToSmiles(check) == Chem.MolToSmiles(mol), name
        (OUT / f"{name}_3d.mol").write_text(Chem.MolToMolBlock(full))
        (OUT / f"{name}_3d_noh.mol").write_text(Chem.MolToMolBlock(Chem.RemoveHs(full)))
