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
    # The molecule keeps the stereo marks; the table's SMILES writer says it leaves them out.
    with warnings.catch_warnings(record=True) as seen:
        warnings.simplefilter("always")
        m = qel.Molecule.from_smiles("C[C@H](N)O")
    assert seen == []
    with pytest.warns(qel.ReadWarning, match="stereo"):
        m.to_smiles()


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
