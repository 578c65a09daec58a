#!/usr/bin/env python3
"""qel.dask.read_sdf on a LocalCluster of 1 and of 2 worker processes: formula, weight, ring
count and fragment counts of every record of an SD file.

    PYTHONPATH=build/python /usr/bin/python3 bench/python_dask.py [SDF] [--blocksize 8MB]

Without SDF the script uses build/bench/nci50k.sdf (see python_read.py). Each figure is the
wall-clock time of bag.compute() on a cluster already started, best of --repeat runs.
"""

import argparse
import pathlib
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

import qel  # noqa: E402
import qel.dask  # noqa: E402
from python_read import nci50k  # noqa: E402


def row(mol):
    return (mol.offset, mol.formula, mol.weight, len(mol.rings()), sum(mol.fragments().values()))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("sdf", nargs="?")
    ap.add_argument("--blocksize", default="8MB")
    ap.add_argument("--repeat", type=int, default=3)
    args = ap.parse_args()
    path = pathlib.Path(args.sdf) if args.sdf else nci50k()
    from dask.distributed import Client, LocalCluster

    t = time.perf_counter()
    plain = [row(m) for m in qel.read(path)]
    t_plain = time.perf_counter() - t
    print("file: %s, %d records; one plain qel.read pass: %.2f s" % (path, len(plain), t_plain))
    for workers in (1, 2):
        with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                          dashboard_address=None) as cluster, Client(cluster):
            bag = qel.dask.read_sdf(path, blocksize=args.blocksize, func=row)
            times = []
            for _ in range(args.repeat):
                t = time.perf_counter()
                rows = bag.compute()
                times.append(time.perf_counter() - t)
            assert sorted(rows) == plain
            print("%d worker(s), %d partitions: %.2f s" % (workers, bag.npartitions, min(times)))


if __name__ == "__main__":
    main()
