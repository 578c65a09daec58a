#!/usr/bin/python3
"""Canonical isomeric SMILES of the molecule model next to RDKit.

Agreement: for every record of the SD files, RDKit reads qel's SMILES (examples/sd_to_smiles)
and writes its canonical SMILES; that string is compared with RDKit's canonical SMILES of the
record itself (MolFromMolBlock). Speed: RDKit's MolToSmiles over the records of nci5k against
bench/mol_smiles.cpp (BM_MolCanonicalSmiles, the same records as Molecules), in one run.

With --tool the SMILES come from `qel convert --canonical -f smi` instead.

Usage: bench/compare_mol_smiles.py [--build DIR] [--data DIR] [--speed] [--tool] [--show N]
"""
import argparse
import json
import os
import re
import subprocess
import sys
import time

from rdkit import Chem, RDLogger

RDLogger.DisableLog("rdApp.*")
HERE = os.path.dirname(os.path.abspath(__file__))
FILES = ["real/bzr.sdf", "real/cdk2.sdf", "real/egfr.sdf", "real/first_200.props.sdf",
         "real/pubchem.200.sdf", "bench/nci5k.sdf"]


def blocks(path):
    with open(path, "r", encoding="latin-1") as f:
        text = f.read()
    for p in text.split("$$$$\n"):
        if p.strip():
            yield p


def qel_smiles(binary, path):
    out = subprocess.run([binary, path], capture_output=True, text=True).stdout
    result = {}
    for line in out.splitlines():
        index, _, smiles = line.partition("\t")
        result[int(index)] = smiles
    return result


def tool_smiles(binary, path):
    """The tool's canonical SMILES (qel convert --canonical -f smi), one line per good record;
    the bad ones are named on stderr."""
    run = subprocess.run([binary, "convert", "-q", "--canonical", "-f", "smi", path, "-"],
                         capture_output=True, text=True)
    bad = {int(m) for m in re.findall(r"record (\d+)", run.stderr)}
    lines = run.stdout.splitlines()
    result = {}
    index = 0
    for line in lines:
        index += 1
        while index in bad:
            index += 1
        result[index] = line.partition("\t")[0]
    return result


def agreement(build, data, show, tool=False):
    binary = os.path.join(build, "tools", "qel", "qel") if tool else \
        os.path.join(build, "examples", "example_sd_to_smiles")
    qel_smiles_of = tool_smiles if tool else qel_smiles
    total = agreed = 0
    differ = []
    for name in FILES:
        path = os.path.join(data, name)
        if not os.path.exists(path):
            continue
        ours = qel_smiles_of(binary, path)
        n = a = 0
        for index, block in enumerate(blocks(path), 1):
            original = Chem.MolFromMolBlock(block)
            if original is None or not ours.get(index):
                continue
            want = Chem.MolToSmiles(original)
            back = Chem.MolFromSmiles(ours[index])
            got = Chem.MolToSmiles(back) if back is not None else "(RDKit cannot read it)"
            n += 1
            if got == want:
                a += 1
            else:
                differ.append((name, index, ours[index], want, got))
        print(f"{name:<28}{a:>6} of {n:<6} agree ({100.0 * a / max(n, 1):.2f}%)")
        total += n
        agreed += a
    print(f"{'all':<28}{agreed:>6} of {total:<6} agree ({100.0 * agreed / max(total, 1):.2f}%)")
    for name, index, ours, want, got in differ[:show]:
        print(f"\n{name} {index}\n  qel           {ours}\n  RDKit(orig)   {want}\n  RDKit(qel)    {got}")


def best_of(fn, repeat=5):
    """Best CPU time of the process in milliseconds (the benchmark reports CPU time too, which
    the load of a shared machine moves less than the wall clock)."""
    best = float("inf")
    for _ in range(repeat):
        t = time.process_time()
        fn()
        best = min(best, time.process_time() - t)
    return best * 1e3


def speed(build, data):
    path = os.path.join(data, "bench", "nci5k.sdf")
    mols = [m for m in (Chem.MolFromMolBlock(b) for b in blocks(path)) if m is not None]
    rdkit = best_of(lambda: [Chem.MolToSmiles(m) for m in mols])
    binary = os.path.join(build, "bench", "qel_bench_mol_smiles")
    out = subprocess.run([binary, "--benchmark_filter=BM_MolCanonicalSmiles$",
                          "--benchmark_format=json", "--benchmark_repetitions=5",
                          "--benchmark_report_aggregates_only=true"],
                         capture_output=True, text=True, check=True).stdout
    qel = None
    records = None
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") == "min" or (qel is None and b.get("aggregate_name") == "mean"):
            qel = b["cpu_time"]
            records = b.get("records")
    print(f"nci5k, CPU time: RDKit MolToSmiles of {len(mols)} records {rdkit:.1f} ms; "
          f"qel WriteSmiles of {int(records or 0)} records {qel:.1f} ms; ratio {rdkit / qel:.1f}x")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    ap.add_argument("--data", default=os.path.join(HERE, "..", "..", "..", "shared", "data"))
    ap.add_argument("--speed", action="store_true")
    ap.add_argument("--tool", action="store_true",
                    help="take qel's SMILES from the qel tool (convert --canonical -f smi)")
    ap.add_argument("--show", type=int, default=10)
    args = ap.parse_args()
    if not os.path.isdir(args.data):
        sys.exit(f"no data directory {args.data}")
    agreement(args.build, args.data, args.show, args.tool)
    if args.speed:
        speed(args.build, args.data)


if __name__ == "__main__":
    main()
