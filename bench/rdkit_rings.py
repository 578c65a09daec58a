#!/usr/bin/python3
"""RDKit side of bench/analysis_rings.cpp: GetSSSR and HasSubstructMatch over nci5k.sdf.

Records are parsed once before timing, as the C++ benchmark does. Prints the CPU time per record
for each task. Run with Debian's python3-rdkit:  /usr/bin/python3 bench/rdkit_rings.py [SDF]

A molecule keeps the rings RDKit has found (sanitizing finds them too), and a later GetSSSR
call only hands them out. Ring perception is therefore timed on molecules read without
sanitizing, one GetSSSR call per molecule, on a fresh set for each repetition. The Python call
itself costs a part of each figure: the "call overhead" line times a trivial method per
molecule for comparison.
"""
import os
import sys
import time

from rdkit import Chem, RDLogger

RDLogger.DisableLog("rdApp.*")

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT = os.path.normpath(os.path.join(HERE, "..", "..", "shared", "data", "bench", "nci5k.sdf"))
QUERIES = [("benzene", "c1ccccc1"), ("carbonyl", "[#6]=[#8]"), ("hydroxyl", "[#6][OX2H]"),
           ("carboxylic_acid", "[CX3](=O)[OX2H1]"), ("pyridine", "n1ccccc1")]


def best_of(fn, repeat=5):
    best = None
    for _ in range(repeat):
        t0 = time.process_time()
        result = fn()
        dt = time.process_time() - t0
        best = dt if best is None or dt < best else best
    return best, result


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else DEFAULT
    mols = [m for m in Chem.SDMolSupplier(path) if m is not None]
    n = len(mols)
    print(f"{n} records")
    best = None
    for _ in range(5):
        fresh = [m for m in Chem.SDMolSupplier(path, sanitize=False) if m is not None]
        for m in fresh:
            m.UpdatePropertyCache(strict=False)
        t0 = time.process_time()
        for m in fresh:
            Chem.GetSSSR(m)
        dt = (time.process_time() - t0) / len(fresh)
        best = dt if best is None or dt < best else best
    print(f"GetSSSR            {best * 1e6:8.2f} us/record  (rings not found before)")
    dt, _ = best_of(lambda: [m.GetNumAtoms() for m in mols])
    print(f"call overhead      {dt / n * 1e6:8.2f} us/record")
    for name, smarts in QUERIES:
        q = Chem.MolFromSmarts(smarts)
        dt, hits = best_of(lambda: sum(m.HasSubstructMatch(q) for m in mols))
        print(f"{name:18s} {dt / n * 1e6:8.2f} us/record  ({hits} hits)")


if __name__ == "__main__":
    main()
