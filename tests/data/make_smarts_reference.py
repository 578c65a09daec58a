#!/usr/bin/python3
"""Writes tests/data/smarts/patterns.tsv and tests/data/smarts/reference.tsv: the SMARTS sets
that ship with RDKit's data (functional groups, the functional group hierarchy, the fragment
descriptors), and which records of the shared SD files RDKit's HasSubstructMatch finds each
pattern in.

reference.tsv has one row per file and pattern: file, pattern number, then the records as a
hex string, record r (1-based) being bit (r-1)%4 of hex digit (r-1)//4. The row with pattern
number "unread" marks the records RDKit cannot read.

Run from the project root:  /usr/bin/python3 tests/data/make_smarts_reference.py [DATA_DIR]
"""
import os

import rdkit
from rdkit import Chem, RDLogger

import reference_data as ref

RDLogger.DisableLog("rdApp.*")
DATA = "/usr/share/RDKit/Data"
OUT = os.path.join(ref.HERE, "smarts")


def patterns():
    seen = set()
    out = []

    def add(source, name, smarts):
        smarts = smarts.strip()
        if not smarts or smarts in seen or Chem.MolFromSmarts(smarts) is None:
            return
        seen.add(smarts)
        out.append((source, name.strip(), smarts))

    with open(os.path.join(DATA, "FunctionalGroups.txt")) as f:
        for line in f:
            if line.startswith("//") or not line.strip():
                continue
            cells = [c for c in line.rstrip("\n").split("\t") if c.strip()]
            if len(cells) >= 2:
                add("FunctionalGroups", cells[0], cells[1])
    with open(os.path.join(DATA, "Functional_Group_Hierarchy.txt")) as f:
        for line in f:
            if line.startswith("//") or not line.strip():
                continue
            cells = line.strip().split("\t")
            if len(cells) >= 2:
                add("Functional_Group_Hierarchy", cells[0], cells[1])
    with open(os.path.join(DATA, "FragmentDescriptors.csv")) as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            cells = line.rstrip("\n").split("\t")
            if len(cells) >= 3 and cells[0].startswith("fr_"):
                add("FragmentDescriptors", cells[0], cells[2])
    return out


def hexbits(bits):
    digits = []
    for i in range(0, len(bits), 4):
        v = 0
        for j, b in enumerate(bits[i:i + 4]):
            v |= b << j
        digits.append("0123456789abcdef"[v])
    return "".join(digits)


pats = patterns()
queries = [Chem.MolFromSmarts(s) for _, _, s in pats]
os.makedirs(OUT, exist_ok=True)
with open(os.path.join(OUT, "patterns.tsv"), "w") as f:
    f.write("# source\tname\tSMARTS (the SMARTS sets of RDKit %s's data files)\n" % rdkit.__version__)
    for row in pats:
        f.write("\t".join(row) + "\n")
rows = ["# RDKit %s HasSubstructMatch; file, pattern number (0-based, patterns.tsv order), "
        "records as hex bits" % rdkit.__version__]
for name in ref.FILES:
    mols = [Chem.MolFromMolBlock(b) for b in ref.blocks(os.path.join(ref.SHARED, name))]
    rows.append("%s\tunread\t%s" % (name, hexbits([int(m is None) for m in mols])))
    for k, q in enumerate(queries):
        rows.append("%s\t%d\t%s" % (name, k, hexbits([int(m is not None and m.HasSubstructMatch(q))
                                                       for m in mols])))
with open(os.path.join(OUT, "reference.tsv"), "w") as f:
    f.write("\n".join(rows) + "\n")
print(len(pats), "patterns")
