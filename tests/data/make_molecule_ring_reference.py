#!/usr/bin/python3
"""Writes tests/data/rings/num_rings.tsv: RDKit's ring count (RingInfo.NumRings, the symmetrised
smallest set of smallest rings of the sanitised record, hydrogens kept) for every record of
the shared SD files that RDKit reads; records it cannot read are left out.

Run with Debian's python3-rdkit:  /usr/bin/python3 tests/data/make_molecule_ring_reference.py [DATA_DIR]
"""
import os
import sys

from rdkit import Chem, RDLogger

from reference_data import FILES, HERE, SHARED

RDLogger.DisableLog("rdApp.*")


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
    out_path = os.path.join(HERE, "rings", "num_rings.tsv")
    rows = 0
    with open(out_path, "w") as out:
        out.write("file\trecord\tnum_rings\n")
        for rel in FILES:
            for index, block in enumerate(records(os.path.join(SHARED, rel)), start=1):
                try:
                    mol = Chem.MolFromMolBlock(block, removeHs=False)
                except Exception:
                    mol = None
                if mol is None:
                    continue
                out.write("%s\t%d\t%d\n" % (rel, index, mol.GetRingInfo().NumRings()))
                rows += 1
    print(f"{out_path}: {rows} records", file=sys.stderr)


if __name__ == "__main__":
    main()
