#!/usr/bin/python3
"""Writes smiles_reference.tsv: RDKit's SMILES of every record of the real SD files and of the
benchmark set, with the element composition RDKit gives the record, for the SMILES cross-check
(tests/io/rdkit_reference_test.cpp).

Columns: file, record (1-based), smiles (RDKit's canonical isomeric SMILES; "-" when RDKit does
not read the record), heavy (element:count pairs sorted by symbol, hydrogen left out),
hydrogens (explicit plus implicit).

Run from the repository root:  /usr/bin/python3 tests/data/make_smiles_reference.py [DATA_DIR]
(DATA_DIR defaults to the shared data beside the source tree.)
"""
import collections
import os
import sys

from rdkit import Chem, RDLogger

from reference_data import FILES, HERE, SHARED, blocks

RDLogger.DisableLog("rdApp.*")


def describe(block):
    mol = Chem.MolFromMolBlock(block)
    if mol is None:
        return None
    heavy = collections.Counter()
    hydrogens = 0
    for atom in mol.GetAtoms():
        if atom.GetAtomicNum() == 1:
            hydrogens += 1
        elif atom.GetAtomicNum() > 0:
            heavy[atom.GetSymbol()] += 1
        if atom.GetAtomicNum() != 1:
            hydrogens += atom.GetTotalNumHs()
    comp = ",".join(f"{s}:{heavy[s]}" for s in sorted(heavy))
    return Chem.MolToSmiles(mol), comp, hydrogens


def main():
    out = os.path.join(HERE, "smiles_reference.tsv")
    with open(out, "w") as f:
        f.write("file\trecord\tsmiles\theavy\thydrogens\n")
        for name in FILES:
            for i, block in enumerate(blocks(os.path.join(SHARED, name)), start=1):
                d = describe(block)
                if d is None:
                    f.write(f"{name}\t{i}\t-\t\t-1\n")
                else:
                    f.write(f"{name}\t{i}\t{d[0]}\t{d[1]}\t{d[2]}\n")
    print("wrote", out, file=sys.stderr)


if __name__ == "__main__":
    main()
