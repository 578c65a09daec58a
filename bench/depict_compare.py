#!/usr/bin/python3
"""Depiction speed side by side: qel and RDKit's MolDraw2DCairo in one run.

Takes the first RECORDS records (default 1000) of nci5k.sdf and draws each at 300 x 300
pixels into a PNG file of its own, once with RDKit (in this process) and once with
`qel depict --all` (single-threaded, then on all cores; the publication look, then
--classic), and SVG files with qel; prints wall-clock seconds and records per second of each.
With the 'bench' target built it also runs qel_bench_depict (drawing in memory).

    /usr/bin/python3 bench/depict_compare.py [BUILD_DIR] [--records N] [--sdf FILE]
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_SDF = os.path.normpath(os.path.join(HERE, "..", "..", "shared", "data", "bench", "nci5k.sdf"))


def first_records(sdf, n, out):
    """Copies the first n records of sdf to out; returns the number copied."""
    count = 0
    with open(sdf, "rb") as src, open(out, "wb") as dst:
        for line in src:
            dst.write(line)
            if line.rstrip(b"\r\n") == b"$$$$":
                count += 1
                if count == n:
                    break
    return count


def rdkit_files(sdf, outdir):
    try:
        from rdkit import Chem, RDLogger
        from rdkit.Chem.Draw import rdMolDraw2D
    except ImportError:
        return None
    RDLogger.DisableLog("rdApp.*")
    start = time.perf_counter()
    n = 0
    for m in Chem.SDMolSupplier(sdf):
        n += 1
        if m is None:
            continue
        d = rdMolDraw2D.MolDraw2DCairo(300, 300)
        d.DrawMolecule(m)
        d.FinishDrawing()
        with open(os.path.join(outdir, f"{n}.png"), "wb") as f:
            f.write(d.GetDrawingText())
    return n, time.perf_counter() - start


def qel_files(exe, sdf, outdir, extra):
    start = time.perf_counter()
    subprocess.run([exe, "depict", sdf, "--all", "--outdir", outdir, "--size", "300x300"] + extra,
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def bench_rates(build):
    exe = os.path.join(build, "bench", "qel_bench_depict")
    if not os.path.exists(exe):
        return None
    out = subprocess.run([exe, "--benchmark_format=json", "--benchmark_min_time=1"],
                         capture_output=True, text=True, check=True).stdout
    return {b["name"]: b["records/s"] for b in json.loads(out)["benchmarks"]}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build", nargs="?", default=os.path.join(HERE, "..", "build"))
    ap.add_argument("--records", type=int, default=1000)
    ap.add_argument("--sdf", default=DEFAULT_SDF)
    args = ap.parse_args()
    exe = os.path.join(args.build, "tools", "qel", "qel")
    work = tempfile.mkdtemp(prefix="qel_depict_compare_")
    try:
        sdf = os.path.join(work, "records.sdf")
        n = first_records(args.sdf, args.records, sdf)
        print(f"{n} records of {args.sdf}, 300 x 300, one file each\n")
        rows = []

        def out(name):
            d = os.path.join(work, name)
            os.makedirs(d)
            return d

        rd = rdkit_files(sdf, out("rdkit"))
        if rd is None:
            print("RDKit: not installed")
        else:
            rows.append(("RDKit MolDraw2DCairo, PNG", rd[1]))
        if os.path.exists(exe):
            for name, extra in [("qel PNG -j 1", ["-j", "1"]),
                                ("qel PNG -j 1 --classic", ["-j", "1", "--classic"]),
                                ("qel PNG, all cores", []),
                                ("qel SVG -j 1", ["-j", "1", "--format", "svg"])]:
                rows.append((name, qel_files(exe, sdf, out(name.replace(" ", "_")), extra)))
        else:
            print(f"qel: build the tool first ({exe})")
        base = rows[0][1] if rd is not None else None
        for name, secs in rows:
            ratio = f"{base / secs:6.2f} x RDKit" if base else ""
            print(f"{name:28s} {secs:7.2f} s {n / secs:9.0f} records/s  {ratio}")
    finally:
        shutil.rmtree(work, ignore_errors=True)

    rates = bench_rates(args.build)
    if rates is not None:
        print("\nqel_bench_depict (in memory, all of nci5k):")
        for name, rate in rates.items():
            print(f"  {name:36s} {rate:8.0f} records/s")


if __name__ == "__main__":
    sys.exit(main())
