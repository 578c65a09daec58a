#!/usr/bin/python3
"""Writes tests/data/rings/reference.tsv: RDKit's view of every record of the shared SD files.

For each record: its heavy+explicit atom count as stored in the file, RDKit's SSSR ring
count, and for five queries two substructure answers:

  *_std  RDKit's usual reading (sanitised, aromaticity perceived, hydrogens removed) matched
         with a conventional SMARTS for the group;
  *_lit  the file's own Kekule bonds and explicit atoms (no sanitising), matched with a SMARTS
         that states the qel query literally: elements, the bond types as drawn, and for the
         hydroxyl and acid oxygens exactly one connection.

qel's search is expected to agree with *_lit on every record; where *_std differs, the
difference comes from aromaticity versus drawn Kekule bonds, or from hydrogens. Run with
Debian's python3-rdkit:  /usr/bin/python3 tests/data/make_ring_reference.py [DATA_DIR]
"""
import os
import sys

from rdkit import Chem, RDLogger

from reference_data import FILES, HERE, SHARED

RDLogger.DisableLog("rdApp.*")

QUERIES = [
    ("benzene", "c1ccccc1", "[#6]1=[#6]-[#6]=[#6]-[#6]=[#6]-1"),
    ("carbonyl", "[#6]=[#8]", "[#6]=[#8]"),
    ("hydroxyl", "[#6][OX2H]", "[#6]-[#8;D1]"),
    ("carboxylic_acid", "[CX3](=O)[OX2H1]", "[#6](=[#8])-[#8;D1]"),
    ("pyridine", "n1ccccc1", "[#7]1=[#6]-[#6]=[#6]-[#6]=[#6]-1"),
]


def records(path):
    """The text of each record up to its $$$$ line."""
    block = []
    with open(path, encoding="latin-1") as f:
        for line in f:
            block.append(line)
            if line.startswith("$$$$"):
                yield "".join(block)
                block = []
    if any(l.strip() for l in block):
        yield "".join(block)


def main():
    std = [Chem.MolFromSmarts(q[1]) for q in QUERIES]
    lit = [Chem.MolFromSmarts(q[2]) for q in QUERIES]
    out_path = os.path.join(HERE, "rings", "reference.tsv")
    header = ["file", "record", "atoms", "sssr"]
    for name, _, _ in QUERIES:
        header += [name + "_std", name + "_lit"]
    rows = 0
    with open(out_path, "w") as out:
        out.write("\t".join(header) + "\n")
        for rel in FILES:
            for index, block in enumerate(records(os.path.join(SHARED, rel)), start=1):
                raw = Chem.MolFromMolBlock(block, sanitize=False, removeHs=False)
                row = [rel, str(index)]
                if raw is None:
                    row += ["NA"] * (2 + 2 * len(QUERIES))
                    out.write("\t".join(row) + "\n")
                    continue
                raw.UpdatePropertyCache(strict=False)
                Chem.FastFindRings(raw)
                row += [str(raw.GetNumAtoms()), str(len(Chem.GetSSSR(raw)))]
                try:
                    mol = Chem.MolFromMolBlock(block)
                except Exception:
                    mol = None
                for q_std, q_lit in zip(std, lit):
                    row.append("NA" if mol is None else str(int(mol.HasSubstructMatch(q_std))))
                    row.append(str(int(raw.HasSubstructMatch(q_lit))))
                out.write("\t".join(row) + "\n")
                rows += 1
    print(f"{out_path}: {rows} records", file=sys.stderr)


if __name__ == "__main__":
    main()
