#!/usr/bin/python3
"""Writes io_reference.tsv: atoms, bonds and element composition of every record of the real
SD files, as read by RDKit (Debian's python3-rdkit), an independent reader.

Columns: file, record (1-based), atoms, bonds, heavy (element:count pairs sorted by symbol,
hydrogen and atoms of no element left out), hydrogens (explicit atoms plus implicit), simple
(1 when every atom is uncharged, has no radical and belongs to H B C N O F Si P S Cl Ge Br I,
the elements whose hydrogens both readers count by standard valences).

Run from the repository root:  /usr/bin/python3 tests/data/make_io_reference.py [DATA_DIR]
"""
import collections
import os
import sys

from rdkit import Chem, RDLogger

from reference_data import FILES, HERE, SHARED, blocks

RDLogger.DisableLog("rdApp.*")

VALENCE_ELEMENTS = {"H", "B", "C", "N", "O", "F", "Si", "P", "S", "Cl", "Ge", "Br", "I"}


def describe(block):
    mol = Chem.MolFromMolBlock(block, sanitize=False, removeHs=False)
    if mol is None:
        return None
    mol.UpdatePropertyCache(strict=False)
    heavy = collections.Counter()
    hydrogens = 0
    simple = 1
    for atom in mol.GetAtoms():
        sym = atom.GetSymbol()
        if atom.GetFormalCharge() != 0 or atom.GetNumRadicalElectrons() != 0 or \
                sym not in VALENCE_ELEMENTS:
            simple = 0
        if atom.GetAtomicNum() == 1:
            hydrogens += 1
        elif atom.GetAtomicNum() > 0:
            heavy[sym] += 1
        if atom.GetAtomicNum() != 1:
            hydrogens += atom.GetTotalNumHs(includeNeighbors=False)
    comp = ",".join(f"{s}:{heavy[s]}" for s in sorted(heavy))
    return mol.GetNumAtoms(), mol.GetNumBonds(), comp, hydrogens, simple


def main():
    out = os.path.join(HERE, "io_reference.tsv")
    with open(out, "w") as f:
        f.write("file\trecord\tatoms\tbonds\theavy\thydrogens\tsimple\n")
        for name in FILES:
            for i, block in enumerate(blocks(os.path.join(SHARED, name)), start=1):
                d = describe(block)
                if d is None:
                    f.write(f"{name}\t{i}\t-1\t-1\t\t-1\t0\n")
                    continue
                f.write(f"{name}\t{i}\t{d[0]}\t{d[1]}\t{d[2]}\t{d[3]}\t{d[4]}\n")
    print("wrote", out, file=sys.stderr)


if __name__ == "__main__":
    main()
