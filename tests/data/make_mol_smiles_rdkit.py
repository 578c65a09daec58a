#!/usr/bin/python3
"""Writes mol_smiles_rdkit.tsv: molecules whose canonical isomeric SMILES from qel
(examples/sd_to_smiles) RDKit reads to the canonical SMILES RDKit writes for the original, for
tests/io/mol_smiles_write_test.cpp. Stereo classics (alanine, tartaric acids,
1,4-dimethylcyclohexanes, 2-butenes, cyclooctenes, a sulfoxide, the stereo fixtures of this
folder, testosterone and paclitaxel of examples/), the peptides of
large_smiles_reference.tsv and the first records of the real files
with more than 63 atoms.

Columns: name, source ("smiles:S" or "file:PATH:RECORD", PATH below tests/data or the shared
data), qel's SMILES, RDKit's canonical SMILES of the original, RDKit's canonical SMILES of
qel's string. The script reports rows where the last two differ.

Run from the repository root after building:
  /usr/bin/python3 tests/data/make_mol_smiles_rdkit.py [DATA_DIR] [BUILD_DIR]
"""
import os
import subprocess
import sys
import tempfile

from rdkit import Chem, RDLogger

from reference_data import HERE, SHARED, blocks

RDLogger.DisableLog("rdApp.*")
BUILD = sys.argv[2] if len(sys.argv) > 2 else os.path.join(HERE, "..", "..", "build")
BINARY = os.path.join(BUILD, "examples", "example_sd_to_smiles")

SMILES = [
    ("L-alanine", "C[C@H](N)C(=O)O"),
    ("D-alanine", "C[C@@H](N)C(=O)O"),
    ("meso-tartaric acid", "O[C@H](C(=O)O)[C@@H](O)C(=O)O"),
    ("L-tartaric acid", "O[C@H](C(=O)O)[C@H](O)C(=O)O"),
    ("cis-1,4-dimethylcyclohexane", "C[C@H]1CC[C@@H](C)CC1"),
    ("trans-1,4-dimethylcyclohexane", "C[C@H]1CC[C@H](C)CC1"),
    ("E-2-butene", "C/C=C/C"),
    ("Z-2-butene", "C/C=C\\C"),
    ("E-cyclooctene", "C1CCC/C=C/CC1"),
    ("Z-cyclooctene", "C1CCC/C=C\\CC1"),
    ("E,Z-2,4-hexadiene", "C/C=C/C=C\\C"),
    ("methyl ethyl sulfoxide", "C[S@](=O)CC"),
    ("R-2-butanol", "C[C@@H](O)CC"),
    ("2-fluoro-2-chlorobromoethene", "F/C(Cl)=C/Br"),
]
FIXTURES = ["cis_dimethylcyclohexane_2d", "e_butene_2d", "e_cyclooctene_2d", "l_alanine_2d",
            "l_alanine_3d", "l_alanine_3d_noh", "l_tartaric_2d", "meso_tartaric_2d",
            "meso_tartaric_3d", "meso_tartaric_3d_noh"]
LARGE_FILES = ["real/egfr.sdf", "real/first_200.props.sdf", "real/pubchem.200.sdf",
               "bench/nci5k.sdf"]


def ours(text, suffix):
    with tempfile.NamedTemporaryFile("w", suffix=suffix, delete=False) as f:
        f.write(text)
        path = f.name
    try:
        out = subprocess.run([BINARY, path], capture_output=True, text=True).stdout
    finally:
        os.unlink(path)
    return out.splitlines()[0].partition("\t")[2]


def main():
    rows = []
    for name, smi in SMILES:
        rows.append((name, "smiles:" + smi, ours(smi + "\n", ".smi"),
                     Chem.MolToSmiles(Chem.MolFromSmiles(smi))))
    # The peptides beyond the table of large_smiles_reference.tsv.
    with open(os.path.join(HERE, "large_smiles_reference.tsv")) as f:
        for line in list(f)[1:]:
            name, smi = line.split("\t")[:2]
            if not name.startswith("egfr"):
                rows.append((name, "smiles:" + smi, ours(smi + "\n", ".smi"),
                             Chem.MolToSmiles(Chem.MolFromSmiles(smi))))
    for fixture in FIXTURES:
        rel = "stereo/%s.mol" % fixture
        with open(os.path.join(HERE, rel)) as f:
            block = f.read()
        rows.append((fixture, "file:%s:1" % rel, ours(block, ".sdf"),
                     Chem.MolToSmiles(Chem.MolFromMolBlock(block))))
    for example in ["testosterone", "paclitaxel"]:
        rel = "../../examples/%s.mol" % example
        with open(os.path.join(HERE, rel)) as f:
            block = f.read()
        rows.append((example, "file:%s:1" % rel, ours(block, ".sdf"),
                     Chem.MolToSmiles(Chem.MolFromMolBlock(block))))
    # Records of more than 63 atoms (hydrogen atoms included), the first three of each file.
    for rel in LARGE_FILES:
        taken = 0
        for index, block in enumerate(blocks(os.path.join(SHARED, rel)), 1):
            mol = Chem.MolFromMolBlock(block, removeHs=False)
            if mol is None or mol.GetNumAtoms() <= 63 or taken == 3:
                continue
            plain = Chem.MolFromMolBlock(block)
            if plain is None:
                continue
            taken += 1
            rows.append(("%s %d" % (rel, index), "file:%s:%d" % (rel, index),
                         ours(block + "$$$$\n", ".sdf"), Chem.MolToSmiles(plain)))
    with open(os.path.join(HERE, "mol_smiles_rdkit.tsv"), "w") as out:
        out.write("name\tsource\tqel\trdkit_original\trdkit_of_qel\n")
        for name, source, smi, want in rows:
            back = Chem.MolFromSmiles(smi)
            got = Chem.MolToSmiles(back) if back is not None else "-"
            if got != want:
                print("differs: %s\n  qel   %s\n  want  %s\n  got   %s" % (name, smi, want, got))
            out.write("\t".join([name, source, smi, want, got]) + "\n")
    print("%d rows" % len(rows))


main()
