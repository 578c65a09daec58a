#!/usr/bin/python3
"""Agreement of qel's CIP labels with RDKit's new labeller (rdCIPLabeler.AssignCIPLabels).

Run with Debian's python3-rdkit and the built module on the path:

    PYTHONPATH=build/python /usr/bin/python3 bench/cip_compare.py [--smiles FILE] [--list] [SDF...]

SD files are read record by record: qel.cip_labels gets each record's molfile text, RDKit the
same record with its hydrogen atoms kept (so atom numbers match). A SMILES file (one SMILES per
line, a name after it) is read by both sides from the same string. Without arguments the real
SD files, nci5k.sdf and a SMILES set made from them (bench/cip_smiles.py) are compared.

A unit counts when either side labels it: an atom with R/S/r/s, a double bond with E/Z (by its
two atoms). It agrees when both give the same letter. Prints the figure per file and in all;
--list prints each disagreement (file, record, unit, qel, RDKit).
"""
import argparse
import glob
import os
import sys

from rdkit import Chem, RDLogger
from rdkit.Chem import rdCIPLabeler

import qel

RDLogger.DisableLog("rdApp.*")

HERE = os.path.dirname(os.path.abspath(__file__))


def shared_data():
    """The shared data folder: the first "shared/data" above the project."""
    d = HERE
    while os.path.dirname(d) != d:
        d = os.path.dirname(d)
        if os.path.isdir(os.path.join(d, "shared", "data")):
            return os.path.join(d, "shared", "data")
    return os.path.join(HERE, "..", "..", "shared", "data")


REAL = os.path.join(shared_data(), "real")


def rdkit_labels(mol):
    """{atom: label} and {(i, j): label} from RDKit's new labeller."""
    rdCIPLabeler.AssignCIPLabels(mol)
    atoms = {a.GetIdx(): a.GetProp("_CIPCode") for a in mol.GetAtoms() if a.HasProp("_CIPCode")}
    bonds = {}
    for b in mol.GetBonds():
        if b.HasProp("_CIPCode"):
            i, j = sorted((b.GetBeginAtomIdx(), b.GetEndAtomIdx()))
            bonds[(i, j)] = b.GetProp("_CIPCode")
    return atoms, bonds


def qel_labels(text):
    r = qel.cip_labels(text)
    atoms = {i: l for i, l in enumerate(r["atoms"]) if l}
    return atoms, dict(r["bonds"]), r["gave_up"]


class Tally:
    def __init__(self):
        self.units = self.agree = self.gave_up = self.records = 0
        self.misses = []

    def add(self, where, ours, theirs):
        for kind in (0, 1):
            keys = set(ours[kind]) | set(theirs[kind])
            for k in sorted(keys):
                a, b = ours[kind].get(k, ""), theirs[kind].get(k, "")
                self.units += 1
                if a == b:
                    self.agree += 1
                else:
                    unit = f"atom {k + 1}" if kind == 0 else f"bond {k[0] + 1}-{k[1] + 1}"
                    self.misses.append((where, unit, a or "-", b or "-"))

    def line(self, name):
        pct = 100.0 * self.agree / self.units if self.units else 100.0
        return (f"{name}: {self.records} records, {self.units} labelled units, "
                f"{self.agree} agree ({pct:.2f}%), {self.gave_up} units given up")


def sd_records(path):
    """The molfile text of each record (data items left out), numbered from 1."""
    with open(path, encoding="latin-1") as f:
        lines = []
        for line in f:
            if line.rstrip("\r\n") == "$$$$":
                yield lines
                lines = []
            else:
                lines.append(line)
        if any(l.strip() for l in lines):
            yield lines


def compare_sdf(path, tally):
    for n, lines in enumerate(sd_records(path), 1):
        end = next((i for i, l in enumerate(lines) if l.startswith("M  END")), None)
        if end is None:
            continue
        text = "".join(lines[: end + 1])
        mol = Chem.MolFromMolBlock(text, removeHs=False)
        if mol is None:
            continue
        tally.records += 1
        ours = qel_labels(text)
        tally.gave_up += ours[2]
        tally.add(f"{os.path.basename(path)} #{n}", ours[:2], rdkit_labels(mol))


def compare_smiles(path, tally):
    with open(path) as f:
        for n, line in enumerate(f, 1):
            parts = line.split()
            if not parts or parts[0].startswith("#"):
                continue
            mol = Chem.MolFromSmiles(parts[0])
            if mol is None:
                continue
            tally.records += 1
            ours = qel_labels(parts[0])
            tally.gave_up += ours[2]
            tally.add(f"{os.path.basename(path)}:{n} {parts[0]}", ours[:2], rdkit_labels(mol))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("sdf", nargs="*")
    ap.add_argument("--smiles", action="append", default=[])
    ap.add_argument("--list", action="store_true")
    args = ap.parse_args()
    sdfs, smiles = args.sdf, args.smiles
    if not sdfs and not smiles:
        sdfs = sorted(glob.glob(os.path.join(REAL, "*.sdf")))
        sdfs.append(os.path.join(os.path.dirname(REAL), "bench", "nci5k.sdf"))
        smiles = [os.path.join(HERE, "cip_smiles.smi")]
    total = Tally()
    for path in sdfs + smiles:
        t = Tally()
        (compare_sdf if path in sdfs else compare_smiles)(path, t)
        print(t.line(os.path.basename(path)))
        if args.list:
            for m in t.misses:
                print("   ", *m)
        for attr in ("units", "agree", "gave_up", "records"):
            setattr(total, attr, getattr(total, attr) + getattr(t, attr))
    print(total.line("all"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
