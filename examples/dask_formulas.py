#!/usr/bin/env python3
"""Per-record name, formula, weight, ring count and fragment counts of an SD file, computed
on a Dask cluster and written to one CSV file in file order.

    python3 examples/dask_formulas.py compounds.sdf --scheduler local --workers 4 -o out.csv
    python3 examples/dask_formulas.py s3://bucket/compounds.sdf --scheduler tcp://host:8786 -o out.csv

With --scheduler local (the default) a LocalCluster of --workers processes runs on this
machine; with an address the work goes to the workers of that scheduler, which must be able
to open FILE (a shared file system path or an object-store URL).
"""

import argparse
import csv
import sys

import qel
import qel.dask

FRAGMENT_KINDS = list(qel.Molecule.from_molblock(
    "x\n\n\n  1  0  0  0  0  0  0  0  0  0999 V2000\n"
    "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\nM  END\n"
).fragments())
COLUMNS = ["record", "offset", "name", "formula", "weight", "rings"] + FRAGMENT_KINDS


def row(mol):
    """What a worker sends back for one record: small, plain values. Rings and fragments
    are left empty for a molecule that their calls do not take yet (more than 63 atoms)."""
    try:
        rings, frags = len(mol.rings()), mol.fragments()
    except ValueError:
        rings, frags = "", {}
    weight = "" if mol.weight is None else round(mol.weight, 4)
    return [mol.offset, mol.name, mol.formula, weight, rings] + \
        [frags.get(k, "") for k in FRAGMENT_KINDS]


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("file", help="SD file: a path or a URL that fsspec opens")
    ap.add_argument("--scheduler", default="local",
                    help="address of a Dask scheduler (tcp://host:8786) or 'local'")
    ap.add_argument("--workers", type=int, default=2, help="worker processes of a local cluster")
    ap.add_argument("--blocksize", default="64MB", help="bytes per partition (64MB)")
    ap.add_argument("-o", "--output", required=True, help="CSV file to write")
    ap.add_argument("--fold-hydrogens", action="store_true",
                    help="fold explicit hydrogen atoms into their atoms while reading")
    args = ap.parse_args(argv)
    if args.workers < 1:
        ap.error("--workers must be at least 1")

    from dask.distributed import Client, LocalCluster

    try:
        bag = qel.dask.read_sdf(args.file, blocksize=args.blocksize, func=row, errors="report",
                                fold_hydrogens=args.fold_hydrogens)
    except (OSError, ValueError) as e:
        print("dask_formulas: %s" % e, file=sys.stderr)
        return 1
    cluster = None
    if args.scheduler == "local":
        cluster = LocalCluster(n_workers=args.workers, threads_per_worker=1, processes=True,
                               dashboard_address=None)
        client = Client(cluster)
    else:
        client = Client(args.scheduler)
    try:
        # One future per partition; they run on the cluster while the CSV is written in
        # partition order, so the rows come out in file order and get their record numbers.
        futures = client.compute(bag.to_delayed())
        written = bad = 0
        with open(args.output, "w", newline="") as out:
            w = csv.writer(out)
            w.writerow(COLUMNS)
            for fut in futures:
                for r in fut.result():
                    written += 1  # bad records count too, as every reader of the file counts
                    if isinstance(r, qel.dask.BadRecord):
                        bad += 1
                        print("dask_formulas: %s: record %d: %s; left out" %
                              (r.path, written, r.reason), file=sys.stderr)
                    else:
                        w.writerow([written] + r)
                fut.release()
        print("%s: %d records (%d bad) in %d partitions -> %s" %
              (args.file, written, bad, bag.npartitions, args.output), file=sys.stderr)
        if bad:
            return 1
    except (OSError, qel.ReadError) as e:
        print("dask_formulas: %s" % e, file=sys.stderr)
        return 1
    finally:
        client.close()
        if cluster is not None:
            cluster.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
