#!/usr/bin/python3
"""Depiction speed side by side: qel's depict benchmark and RDKit's MolDraw2DCairo.

Draws every record of nci5k.sdf at 300 x 300 pixels to PNG bytes in memory with RDKit (when
installed) and runs qel_bench_depict for the same work, then prints records per second.

    /usr/bin/python3 bench/depict_compare.py [BUILD_DIR]
"""
import json
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SDF = os.path.normpath(os.path.join(HERE, "..", "..", "shared", "data", "bench", "nci5k.sdf"))


def rdkit_rate():
    try:
        from rdkit import Chem, RDLogger
        from rdkit.Chem.Draw import rdMolDraw2D
    except ImportError:
        return None
    RDLogger.DisableLog("rdApp.*")
    mols = [m for m in Chem.SDMolSupplier(SDF) if m is not None]
    start = time.process_time()
    total = 0
    for m in mols:
        d = rdMolDraw2D.MolDraw2DCairo(300, 300)
        d.DrawMolecule(m)
        d.FinishDrawing()
        total += len(d.GetDrawingText())
    elapsed = time.process_time() - start
    return len(mols), len(mols) / elapsed


def qel_rates(build):
    exe = os.path.join(build, "bench", "qel_bench_depict")
    if not os.path.exists(exe):
        return None
    out = subprocess.run([exe, "--benchmark_format=json", "--benchmark_min_time=1"],
                         capture_output=True, text=True, check=True).stdout
    return {b["name"]: b["records/s"] for b in json.loads(out)["benchmarks"]}


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build")
    rd = rdkit_rate()
    if rd is None:
        print("RDKit: not installed")
    else:
        print(f"RDKit MolDraw2DCairo, PNG in memory: {rd[1]:8.0f} records/s ({rd[0]} records)")
    rates = qel_rates(build)
    if rates is None:
        print("qel: build the 'bench' target first")
        return
    for name, rate in rates.items():
        print(f"qel {name:28s}: {rate:8.0f} records/s")


if __name__ == "__main__":
    main()
