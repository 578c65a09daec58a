#!/usr/bin/python3
"""RDKit side of bench/analysis_aromaticity.cpp over nci5k.sdf: aromaticity perception
(SetAromaticity on kekulized copies) and the aromatic benzene query (HasSubstructMatch).

Records are parsed once before timing. Prints the CPU time per record for each task.
Run with Debian's python3-rdkit:  /usr/bin/python3 bench/rdkit_aromaticity.py [SDF]
"""
import os
import sys
import time

from rdkit import Chem, RDLogger

RDLogger.DisableLog("rdApp.*")
HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT = os.path.normpath(os.path.join(HERE, "..", "..", "shared", "data", "bench", "nci5k.sdf"))


def best_of(fn, repeat=5):
    best = None
    for _ in range(repeat):
        t0 = time.process_time()
        fn()
        dt = time.process_time() - t0
        best = dt if best is None or dt < best else best
    return best


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else DEFAULT
    mols = [m for m in Chem.SDMolSupplier(path) if m is not None and m.GetNumAtoms() <= 63]
    kekule = []
    for m in mols:
        k = Chem.Mol(m)
        Chem.Kekulize(k, clearAromaticFlags=True)
        kekule.append(k)
    benzene = Chem.MolFromSmarts("c1ccccc1")

    def perceive():
        for k in kekule:
            Chem.SetAromaticity(Chem.Mol(k))

    def copy_only():
        for k in kekule:
            Chem.Mol(k)

    def search():
        return sum(m.HasSubstructMatch(benzene) for m in mols)

    n = len(mols)
    per = lambda t: f"{t / n * 1e6:.2f} us/record"
    print(f"records {n}")
    print("SetAromaticity (with copy)", per(best_of(perceive)))
    print("copy only                 ", per(best_of(copy_only)))
    print("benzene query             ", per(best_of(search)), "hits", search())


if __name__ == "__main__":
    main()
