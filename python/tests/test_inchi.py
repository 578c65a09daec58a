import csv

import pytest

import qel
from conftest import EXAMPLES, SHARED, TEST_DATA, molblock, need

ETHANOL = molblock(["C", "C", "O"], [(1, 2, 1), (2, 3, 1)], "ethanol")


@pytest.fixture(scope="module", autouse=True)
def inchi_built():
    try:
        qel.Molecule.from_molblock(ETHANOL).inchi
    except RuntimeError as e:
        assert "InChI support not built" in str(e)
        pytest.skip("InChI support not built")


def test_inchi_and_key_with_stereo_from_wedges():
    ethanol = qel.Molecule.from_molblock(ETHANOL)
    assert ethanol.inchi == "InChI=1S/C2H6O/c1-2-3/h3H,2H2,1H3"
    assert ethanol.inchikey == "LFQSCWFLJHTTHZ-UHFFFAOYSA-N"
    assert ethanol.inchi_message == ""
    testosterone = next(iter(qel.read(EXAMPLES / "testosterone.mol")))
    assert testosterone.inchikey == "MUMGGOZAMZWBJJ-DYKIIFRCSA-N"
    assert testosterone.inchi.endswith("/t14-,15-,16-,17-,18-,19-/m0/s1")


def test_undefined_stereo_is_the_library_warning():
    drawn = qel.Molecule.from_molblock(
        molblock(["C", "N", "C", "C", "O", "O"],
                 [(1, 2, 1), (1, 3, 1), (1, 4, 1), (4, 5, 2), (4, 6, 1)]))
    assert drawn.inchikey == "QNAYBMKLOCPYGJ-UHFFFAOYSA-N"
    assert "undefined stereo" in drawn.inchi_message
    # A SMILES's stereo marks are kept by the molecule, but without wedges or 3D coordinates
    # the InChI has no stereo layer.
    smiles = qel.Molecule.from_smiles("C[C@H](N)C(=O)O")
    assert smiles.inchikey == drawn.inchikey


def test_molecule_without_inchi_raises_with_the_reason():
    mol = qel.Molecule.from_molblock(molblock(["C", "*"], [(1, 2, 1)]))
    with pytest.raises(ValueError, match="atom 2 has no element"):
        mol.inchikey


def test_keys_of_a_real_file_agree_with_open_babel():
    path = need(SHARED / "real" / "cdk2.sdf")
    with open(TEST_DATA / "inchi_reference.tsv") as f:
        ref = {int(r["record"]): r["inchikey"] for r in csv.DictReader(f, delimiter="\t")
               if r["file"] == "real/cdk2.sdf"}
    keys = {m.record: m.inchikey for m in qel.read(path)}
    assert keys == ref
