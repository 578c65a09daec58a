import pytest

import qel
from conftest import EXAMPLES


@pytest.mark.parametrize("smiles, text", [
    ("N[C@@H](C)C(=O)O", "2S"),
    ("O[C@@H](C(=O)O)[C@H](O)C(=O)O", "2R,6S"),
    ("C[C@H]1CC[C@H](C)CC1", "2r,5r"),
    ("C/C=C/[C@@H](C)/C=C\\C", "4R;2E,6Z"),
    ("NC(C)C(=O)O", ""),
])
def test_cip_labels_of_smiles(smiles, text):
    assert qel.cip_labels(smiles)["text"] == text


def test_cip_labels_parts():
    r = qel.cip_labels("C/C=C/[C@@H](C)/C=C\\C")
    assert r["atoms"] == ["", "", "", "R", "", "", "", ""]
    assert r["bonds"] == {(1, 2): "E", (5, 6): "Z"}
    assert r["gave_up"] == 0


def test_cip_of_a_molfile_and_its_atoms():
    text = (EXAMPLES / "testosterone.mol").read_text()
    want = "2S,5S,6R,7S,10S,20R"
    assert qel.cip_labels(text)["text"] == want
    mol = qel.Molecule.from_molblock(text)
    assert qel.cip_labels(mol)["text"] == want
    got = ",".join(f"{i + 1}{a.cip}" for i, a in enumerate(mol.atoms) if a.cip)
    assert got == want


def test_cip_labels_rejects_bad_input():
    with pytest.raises(qel.ReadError):
        qel.cip_labels("C1CC(")
    with pytest.raises(TypeError):
        qel.cip_labels(42)
