import re
import warnings

import pytest

import qel


@pytest.mark.parametrize("smiles, formula, atoms", [
    ("CC(=O)Oc1ccccc1C(=O)O", "C9H8O4", 13),
    ("c1ccncc1", "C5H5N", 6),
    ("[NH4+].[Cl-]", "ClH4N", 2),
    ("  CCO  ", "C2H6O", 3),
])
def test_from_smiles_reads_and_lays_out(smiles, formula, atoms):
    m = qel.Molecule.from_smiles(smiles)
    assert (m.formula, m.num_atoms) == (formula, atoms)
    if atoms > 1:
        # laid out: no two atoms on one spot
        points = {(a.x, a.y) for a in m.atoms}
        assert len(points) == atoms


def test_from_smiles_name_and_errors():
    assert qel.Molecule.from_smiles("CCO", name="ethanol").name == "ethanol"
    for bad, column in [("C1CC", 2), ("CC(C", 3), ("XC", 1), ("", 1)]:
        with pytest.raises(qel.ReadError) as err:
            qel.Molecule.from_smiles(bad)
        assert "column %d" % column in str(err.value), (bad, str(err.value))
    # The molecule keeps the stereo marks and writes them, unless isomeric=False.
    with warnings.catch_warnings(record=True) as seen:
        warnings.simplefilter("always")
        m = qel.Molecule.from_smiles("C[C@H](N)O")
        assert m.to_smiles() == qel.Molecule.from_smiles("O[C@@H](N)C").to_smiles()
        assert "@" in m.to_smiles() and "@" not in m.to_smiles(isomeric=False)
        assert m.to_smiles() != qel.Molecule.from_smiles("C[C@@H](N)O").to_smiles()
    assert seen == []


@pytest.mark.parametrize("a, b", [
    ("OC(=O)c1ccccc1OC(C)=O", "CC(=O)Oc1ccccc1C(=O)O"),  # aspirin, two atom orders
    ("C1=CC=CC=C1C", "Cc1ccccc1"),                      # Kekule and aromatic toluene
])
def test_to_smiles_canonical_is_order_independent(a, b):
    ma, mb = qel.Molecule.from_smiles(a), qel.Molecule.from_smiles(b)
    assert ma.to_smiles() == mb.to_smiles()
    assert ma.to_smiles(canonical=True) == ma.to_smiles()
    # the plain string reads back to the same molecule
    plain = ma.to_smiles(canonical=False)
    assert qel.Molecule.from_smiles(plain).to_smiles() == ma.to_smiles()


def test_to_smiles_of_a_molfile():
    m = qel.Molecule.from_molblock(qel.Molecule.from_smiles("c1ccccc1O").to_molblock())
    assert m.to_smiles() == qel.Molecule.from_smiles("Oc1ccccc1").to_smiles()


def test_to_smiles_keeps_the_drawn_stereo_and_perceives_aromatic_rings():
    from conftest import EXAMPLES
    # testosterone's six centres from its wedges; RDKit 2022.09 writes
    # C[C@]12CC[C@H]3[C@@H](CCC4=CC(=O)CC[C@@]43C)[C@@H]1CC[C@@H]2O
    (t,) = qel.read(EXAMPLES / "testosterone.mol")
    s = t.to_smiles()
    assert len(re.findall("@+", s)) == 6 and "@" not in t.to_smiles(isomeric=False)
    assert qel.Molecule.from_smiles(s).to_smiles() == s
    assert s == qel.Molecule.from_smiles(
        "C[C@]12CC[C@H]3[C@@H](CCC4=CC(=O)CC[C@@]43C)[C@@H]1CC[C@@H]2O").to_smiles()
    # A ring drawn in Kekule form is written aromatic; kekule=True keeps the drawn bonds.
    kekule = qel.Molecule.from_molblock(qel.Molecule.from_smiles("C1=CC=CC=C1O").to_molblock())
    assert kekule.to_smiles() == "Oc1ccccc1"
    assert "=" in kekule.to_smiles(kekule=True) and "c" not in kekule.to_smiles(kekule=True)
