#!/usr/bin/python3
"""Writes tests/data/stereo_reference.tsv: for every record of the shared real SD files, the
stereo units RDKit finds (an independent reference for the library's stereo perception).

Run with Debian's interpreter, which has python3-rdkit:
    /usr/bin/python3 tests/data/make_stereo_reference.py [../shared/data] > tests/data/stereo_reference.tsv

Columns: file, record (1-based), then from Chem.FindPotentialStereo (cleanIt, flagPossible):
tetrahedral centres specified / all, double bonds specified / all; then the centres that
Chem.FindMolChiralCenters (includeUnassigned, new implementation) labels R or S / all. A
record RDKit cannot read has "-" in every count.
"""
import os

import rdkit
from rdkit import Chem, RDLogger

from reference_data import FILES, SHARED, blocks

RDLogger.DisableLog("rdApp.*")
ST = Chem.StereoType
SPEC = Chem.StereoSpecified

print(f"# RDKit {rdkit.__version__}")
print("file\trecord\ttet_spec\ttet_all\tdb_spec\tdb_all\tlabelled\tcentres")
for name in FILES:
    if not name.startswith("real/"):
        continue
    for index, block in enumerate(blocks(os.path.join(SHARED, name)), start=1):
        mol = Chem.MolFromMolBlock(block)
        if mol is None:
            print(f"{name}\t{index}" + "\t-" * 6)
            continue
        units = Chem.FindPotentialStereo(mol, cleanIt=True, flagPossible=True)
        tet = [u for u in units if u.type == ST.Atom_Tetrahedral]
        dbl = [u for u in units if u.type == ST.Bond_Double]
        centres = Chem.FindMolChiralCenters(mol, includeUnassigned=True,
                                            useLegacyImplementation=False)
        counts = [sum(u.specified == SPEC.Specified for u in tet), len(tet),
                  sum(u.specified == SPEC.Specified for u in dbl), len(dbl),
                  sum(label != "?" for _, label in centres), len(centres)]
        print(f"{name}\t{index}\t" + "\t".join(map(str, counts)))
