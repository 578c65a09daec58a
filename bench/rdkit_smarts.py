#!/usr/bin/python3
"""RDKit side of bench/search_smarts.cpp: the first 100 patterns of tests/data/smarts/patterns.tsv
matched with HasSubstructMatch against every record of nci5k.sdf (records parsed once before
timing). Prints the CPU time of the whole filter and per record.

Run with Debian's python3-rdkit:  /usr/bin/python3 bench/rdkit_smarts.py [SDF]
"""
import os
import sys
import time

from rdkit import Chem, RDLogger

RDLogger.DisableLog("rdApp.*")
HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT = os.path.normpath(os.path.join(HERE, "..", "..", "shared", "data", "bench", "nci5k.sdf"))
if not os.path.exists(DEFAULT):  # a worktree one level further down
    DEFAULT = os.path.normpath(os.path.join(HERE, "..", "..", "..", "shared", "data", "bench", "nci5k.sdf"))
path = sys.argv[1] if len(sys.argv) > 1 else DEFAULT
with open(os.path.join(HERE, "..", "tests", "data", "smarts", "patterns.tsv")) as f:
    smarts = [line.rstrip("\n").split("\t")[-1] for line in f if not line.startswith("#")][:100]
patterns = [Chem.MolFromSmarts(s) for s in smarts]
mols = [m for m in Chem.SDMolSupplier(path) if m is not None]
best = None
for _ in range(3):
    t0 = time.process_time()
    hits = 0
    for m in mols:
        for p in patterns:
            hits += m.HasSubstructMatch(p)
    t = time.process_time() - t0
    best = t if best is None else min(best, t)
print("RDKit %d patterns x %d records: %.3f s, %.1f us per record (%d hits)"
      % (len(patterns), len(mols), best, best / len(mols) * 1e6, hits))
