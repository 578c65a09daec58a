#!/usr/bin/python3
"""Writes io/rdkit_v3000.sdf and v3000_reference.tsv: records of the real SD files as RDKit
(Debian's python3-rdkit, an independent writer and reader) writes them in V3000, and what
RDKit reads from them.

Chosen records: the first five of cdk2.sdf and egfr.sdf (3D, explicit hydrogens) and every
record of pubchem.200.sdf with a charge, an isotope or a wedge, up to twenty.

Columns: record (1-based in rdkit_v3000.sdf), atoms, bonds, formula (RDKit's
CalcMolFormula), charges and isotopes as 1-based atom:value lists, bond configurations
(1-based bond:CFG list as RDKit wrote the bond block), "-" for an empty list.

Run from the repository root:  /usr/bin/python3 tests/data/make_v3000_reference.py [DATA_DIR]
"""
import os

from rdkit import Chem, RDLogger
from rdkit.Chem import rdMolDescriptors

from reference_data import HERE, SHARED

RDLogger.DisableLog("rdApp.*")


def records(name):
    sup = Chem.SDMolSupplier(os.path.join(SHARED, "real", name), sanitize=True, removeHs=False)
    for mol in sup:
        if mol is not None:
            yield mol


def interesting(mol):
    block = Chem.MolToMolBlock(mol, forceV3000=True)
    return any(a.GetFormalCharge() or a.GetIsotope() for a in mol.GetAtoms()) or any(
        "CFG=" in line for line in bond_lines(block))


def bond_lines(block):
    """The lines of the V3000 bond block, as RDKit wrote them."""
    inside = False
    for line in block.splitlines():
        if line == "M  V30 END BOND":
            return
        if inside:
            yield line
        inside = inside or line == "M  V30 BEGIN BOND"


chosen = []
for name in ("cdk2.sdf", "egfr.sdf"):
    chosen += [m for _, m in zip(range(5), records(name))]
chosen += [m for m in records("pubchem.200.sdf") if interesting(m)][:20]

def listing(pairs):
    return ",".join("%d:%d" % p for p in pairs) or "-"

with open(os.path.join(HERE, "io", "rdkit_v3000.sdf"), "w") as sdf, \
        open(os.path.join(HERE, "v3000_reference.tsv"), "w") as tsv:
    tsv.write("record\tatoms\tbonds\tformula\tcharges\tisotopes\tbond_cfg\n")
    for i, mol in enumerate(chosen, 1):
        block = Chem.MolToMolBlock(mol, forceV3000=True)
        sdf.write(block + "$$$$\n")
        back = Chem.MolFromMolBlock(block, removeHs=False)
        cfg = []
        for line in bond_lines(block):
            f = line.split()
            for option in f[6:]:
                if option.startswith("CFG="):
                    cfg.append((int(f[2]), int(option[4:])))
        tsv.write("%d\t%d\t%d\t%s\t%s\t%s\t%s\n" % (
            i, back.GetNumAtoms(), back.GetNumBonds(), rdMolDescriptors.CalcMolFormula(back),
            listing((a.GetIdx() + 1, a.GetFormalCharge()) for a in back.GetAtoms()
                    if a.GetFormalCharge()),
            listing((a.GetIdx() + 1, a.GetIsotope()) for a in back.GetAtoms() if a.GetIsotope()),
            listing(cfg)))
