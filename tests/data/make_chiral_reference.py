#!/usr/bin/python3
"""Writes tests/data/chiral/reference.tsv: stereo queries (pieces around the specified
stereocentres and double bonds of the real SD files, each also mirrored) and the records of
those files in which RDKit's HasSubstructMatch(query, useChirality=True) finds each.

Rows: "query", number, SMILES; then per file and query: file, query number, the records as a
hex string (record r, 1-based, is bit (r-1)%4 of hex digit (r-1)//4). The query number
"unread" marks the records RDKit cannot read, "plain" rows (query number "plain:N") the records
the query matches without stereo.

Run from the project root:  /usr/bin/python3 tests/data/make_chiral_reference.py [DATA_DIR]
"""
import os

import rdkit
from rdkit import Chem, RDLogger

import reference_data as ref

RDLogger.DisableLog("rdApp.*")
OUT = os.path.join(ref.HERE, "chiral")
FILES = [f for f in ref.FILES if f.startswith("real/")]


def hexbits(hits, n):
    digits = []
    for i in range(0, n, 4):
        v = 0
        for k in range(4):
            if i + k < n and hits[i + k]:
                v |= 1 << k
        digits.append("%x" % v)
    return "".join(digits)


def mirror(smiles):
    return smiles.replace("@@", "\0").replace("@", "@@").replace("\0", "@")


def pieces(mol):
    """Isomeric SMILES of the atoms within two bonds of each specified centre."""
    out = []
    for atom, label in Chem.FindMolChiralCenters(mol, includeUnassigned=False, useLegacyImplementation=True):
        near = set(Chem.FindAtomEnvironmentOfRadiusN(mol, 2, atom))
        atoms = {atom}
        for b in near:
            bond = mol.GetBondWithIdx(b)
            atoms.update((bond.GetBeginAtomIdx(), bond.GetEndAtomIdx()))
        s = Chem.MolFragmentToSmiles(mol, sorted(atoms), isomericSmiles=True)
        q = Chem.MolFromSmiles(s)
        if q is not None and Chem.FindMolChiralCenters(q, includeUnassigned=False):
            out.append(Chem.MolToSmiles(q))
    return out


def main():
    mols = {}
    for f in FILES:
        mols[f] = [Chem.MolFromMolBlock(b) for b in ref.blocks(os.path.join(ref.SHARED, f))]
    queries = []
    for f in FILES:
        taken = 0
        for m in mols[f]:
            if m is None or taken == 3:
                continue
            for s in pieces(m):
                if s not in queries and taken < 3:
                    queries += [s, mirror(s)]
                    taken += 1
    queries += ["C/C=C/C(=O)N", "C/C=C\\C(=O)N", "c1ccccc1/C=C/C", "c1ccccc1/C=C\\C"]
    qmols = [Chem.MolFromSmiles(q) for q in queries]
    rows = ["# RDKit %s HasSubstructMatch(useChirality=True)" % rdkit.__version__]
    rows += ["query\t%d\t%s" % (i, q) for i, q in enumerate(queries)]
    for f in FILES:
        ms = mols[f]
        rows.append("%s\tunread\t%s" % (f, hexbits([m is None for m in ms], len(ms))))
        for i, q in enumerate(qmols):
            hits = [m is not None and m.HasSubstructMatch(q, useChirality=True) for m in ms]
            plain = [m is not None and m.HasSubstructMatch(q) for m in ms]
            rows.append("%s\t%d\t%s" % (f, i, hexbits(hits, len(ms))))
            rows.append("%s\tplain:%d\t%s" % (f, i, hexbits(plain, len(ms))))
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, "reference.tsv"), "w") as out:
        out.write("\n".join(rows) + "\n")


main()
