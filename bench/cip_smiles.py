#!/usr/bin/python3
"""Makes bench/cip_smiles.smi, the SMILES set of bench/cip_compare.py: every record of the real
SD files and of nci5k.sdf with at least two possible stereogenic units (RDKit's
FindPotentialStereo), each in up to three stereoisomers with all units set at random (a fixed
seed), as isomeric SMILES with the record's source as name.

    /usr/bin/python3 bench/cip_smiles.py > bench/cip_smiles.smi
"""
import glob
import os
import random

from rdkit import Chem, RDLogger
from rdkit.Chem.EnumerateStereoisomers import EnumerateStereoisomers, StereoEnumerationOptions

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


DATA = shared_data()


def main():
    files = sorted(glob.glob(os.path.join(DATA, "real", "*.sdf")))
    files.append(os.path.join(DATA, "bench", "nci5k.sdf"))
    seen = set()
    for path in files:
        for n, mol in enumerate(Chem.SDMolSupplier(path), 1):
            if mol is None:
                continue
            units = Chem.FindPotentialStereo(mol)
            if len(units) < 2:
                continue
            opts = StereoEnumerationOptions(onlyUnassigned=False, maxIsomers=3, rand=random.Random(n),
                                            unique=True)
            for iso in EnumerateStereoisomers(mol, options=opts):
                smi = Chem.MolToSmiles(iso)
                if smi in seen:
                    continue
                seen.add(smi)
                print(f"{smi} {os.path.basename(path)}#{n}")


if __name__ == "__main__":
    main()
