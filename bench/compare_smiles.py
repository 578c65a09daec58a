#!/usr/bin/python3
"""SMILES and 2D layout speed of qel next to RDKit, in one run, on the same molecules.

RDKit writes the SMILES of every record of nci5k.sdf; those within qel's limits (at most 63
atoms with the hydrogens qel keeps explicit) are timed with RDKit (MolFromSmiles, MolToSmiles,
Compute2DCoords) and with qel (bench/smiles.cpp reading the same SMILES file).
Usage: bench/compare_smiles.py [QEL_BENCH_BINARY] [SDF]
"""
import json
import os
import subprocess
import sys
import tempfile
import time

from rdkit import Chem, RDLogger
from rdkit.Chem import rdDepictor

RDLogger.DisableLog("rdApp.*")
here = os.path.dirname(os.path.abspath(__file__))
binary = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "build", "bench", "qel_bench_smiles")
sdf = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "..", "..", "shared", "data", "bench", "nci5k.sdf")

smiles = []
for m in Chem.ForwardSDMolSupplier(sdf):
    if m is not None and m.GetNumAtoms() <= 63:
        smiles.append(Chem.MolToSmiles(m))


def best_of(fn, repeat=5):
    best = float("inf")
    for _ in range(repeat):
        t = time.perf_counter()
        fn()
        best = min(best, time.perf_counter() - t)
    return best * 1e3


mols = [Chem.MolFromSmiles(s) for s in smiles]
mols = [m for m in mols if m is not None]
rd = {
    "read": best_of(lambda: [Chem.MolFromSmiles(s) for s in smiles]),
    "canonical": best_of(lambda: [Chem.MolToSmiles(m) for m in mols]),
    "layout": best_of(lambda: [rdDepictor.Compute2DCoords(m) for m in mols], repeat=2),
}

with tempfile.NamedTemporaryFile("w", suffix=".smi", delete=False) as f:
    f.write("\n".join(smiles) + "\n")
    path = f.name
try:
    env = dict(os.environ, QEL_SMILES_FILE=path)
    out = subprocess.run([binary, "--benchmark_format=json", "--benchmark_repetitions=5",
                          "--benchmark_report_aggregates_only=true"],
                         env=env, capture_output=True, text=True, check=True).stdout
finally:
    os.unlink(path)
qel = {}
names = {"BM_ReadSmiles": "read", "BM_WriteCanonicalSmiles": "canonical", "BM_Compute2DCoords": "layout"}
for b in json.loads(out)["benchmarks"]:
    if b.get("aggregate_name") == "min" or (b.get("aggregate_name") == "mean" and names.get(b["run_name"]) not in qel):
        key = names.get(b["run_name"])
        if key:
            qel[key] = b["cpu_time"]

print(f"{len(smiles)} SMILES from RDKit ({os.path.basename(sdf)}); milliseconds for all of them")
print(f"{'task':<12}{'RDKit':>10}{'qel':>10}{'ratio':>8}")
for key, label in (("read", "read"), ("canonical", "canonical"), ("layout", "2D layout")):
    print(f"{label:<12}{rd[key]:>10.1f}{qel[key]:>10.1f}{rd[key] / qel[key]:>7.1f}x")
