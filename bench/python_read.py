#!/usr/bin/env python3
"""Iterating an SD file from Python and reading each molecule's formula: qel.read against
RDKit's ForwardSDMolSupplier + CalcMolFormula, in one run.

    PYTHONPATH=build/python /usr/bin/python3 bench/python_read.py [SDF] [--repeat N]

Without SDF the script uses build/bench/nci50k.sdf, made by concatenating the shared nci5k.sdf
ten times when it is not there yet. Times are the best of --repeat runs (wall clock, one
thread).
"""

import argparse
import os
import pathlib
import time

import qel

HERE = pathlib.Path(__file__).resolve().parent
NCI5K = HERE.parent.parent / "shared" / "data" / "bench" / "nci5k.sdf"
NCI50K = HERE.parent / "build" / "bench" / "nci50k.sdf"


def nci50k():
    if not NCI50K.exists():
        NCI50K.parent.mkdir(parents=True, exist_ok=True)
        data = NCI5K.read_bytes()
        tmp = NCI50K.with_suffix(".tmp")
        with open(tmp, "wb") as f:
            for _ in range(10):
                f.write(data)
        os.replace(tmp, NCI50K)
    return NCI50K


def run_qel(path):
    n = 0
    for mol in qel.read(path):
        mol.formula
        n += 1
    return n


def run_rdkit(path):
    from rdkit import Chem, RDLogger
    from rdkit.Chem.rdMolDescriptors import CalcMolFormula
    RDLogger.DisableLog("rdApp.*")
    n = 0
    with open(path, "rb") as f:
        for mol in Chem.ForwardSDMolSupplier(f):
            if mol is not None:
                CalcMolFormula(mol)
                n += 1
    return n


def run_qel_threads(path, threads=2):
    """The file read once by each of several threads at the same time."""
    import threading
    counts = [0] * threads

    def work(k):
        counts[k] = run_qel(path)
    ts = [threading.Thread(target=work, args=(k,)) for k in range(threads)]
    for t in ts:
        t.start()
    for t in ts:
        t.join()
    return sum(counts)


def best(fn, path, repeat):
    times = []
    for _ in range(repeat):
        t = time.perf_counter()
        n = fn(path)
        times.append(time.perf_counter() - t)
    return n, min(times)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("sdf", nargs="?")
    ap.add_argument("--repeat", type=int, default=3)
    args = ap.parse_args()
    path = pathlib.Path(args.sdf) if args.sdf else nci50k()
    import warnings
    warnings.simplefilter("ignore", qel.ReadWarning)
    print("file: %s (%d bytes)" % (path, path.stat().st_size))
    nq, tq = best(run_qel, path, args.repeat)
    print("qel.read + formula:                   %6d records  %7.3f s  %8.1f us/record" %
          (nq, tq, 1e6 * tq / nq))
    nt, tt = best(run_qel_threads, path, args.repeat)
    print("qel.read, 2 threads, one pass each:   %6d records  %7.3f s  (%.2fx one thread's time "
          "for twice the records)" % (nt, tt, tt / tq))
    try:
        nr, tr = best(run_rdkit, path, max(1, args.repeat - 1))
    except ImportError:
        print("RDKit is not installed")
        return
    print("RDKit ForwardSDMolSupplier + formula: %6d records  %7.3f s  %8.1f us/record" %
          (nr, tr, 1e6 * tr / nr))
    print("qel is %.1fx faster" % (tr / tq))


if __name__ == "__main__":
    main()
