"""Searching as chemists do: bond orders and aromatic rings by default, SMILES and SMARTS text
queries, qel.Query."""
import pytest

import qel
from conftest import molblock

CYCLOHEXANE = molblock(["C"] * 6, [(1, 2, 1), (2, 3, 1), (3, 4, 1), (4, 5, 1), (5, 6, 1), (6, 1, 1)])
METHANOL_H = molblock(["C", "O", "H"], [(1, 2, 1), (2, 3, 1)], "methanol with its OH hydrogen")


@pytest.mark.parametrize("structure, query, expected", [
    ("c1ccccc1C", "C1CCCCC1", False),              # bond orders compared by default
    ("C1=CC=CC=C1C", "c1ccccc1", True),            # aromatic rings in any Kekule form
    ("CCC(=O)O", "C(=O)O", True),
    ("CC(OC)OC", "C(=O)O", False),                 # an acetal has no C=O
    ("CCC(=O)O", "[CX3](=O)[OX2H1]", True),         # not SMILES: read as SMARTS
    ("CCC(=O)OC", "[CX3](=O)[OX2H1]", False),
    ("c1ccncc1", "[nX2]", True),
])
def test_text_queries(structure, query, expected):
    m = qel.Molecule.from_smiles(structure)
    assert m.has_substructure(query) is expected
    assert (m.substructure_match(query) is not None) is expected


def test_the_table_search_is_one_option_away():
    benzene = qel.Molecule.from_smiles("c1ccccc1")
    ring = qel.Molecule.from_molblock(CYCLOHEXANE)
    assert not benzene.has_substructure(ring)
    assert benzene.has_substructure(ring, bonds=False)
    with pytest.raises(ValueError):
        benzene.has_substructure("C1CCCCC1", bonds=False)   # the table search takes a Molecule


def test_query_objects_and_matches():
    acid = qel.Query.from_smarts("[CX3](=O)[OX2H1]")
    assert acid.smarts == "[CX3](=O)[OX2H1]" and acid.num_atoms == 3
    m = qel.Molecule.from_smiles("CC(=O)O")
    c, o1, o2 = m.substructure_match(acid)
    assert [m.atoms[a].symbol for a in (c, o1, o2)] == ["C", "O", "O"]
    # A query molecule's hydrogen atoms are left out: they match nothing and constrain nothing.
    q = qel.Query.from_molecule(qel.Molecule.from_molblock(METHANOL_H))
    assert q.num_atoms == 3
    match = qel.Molecule.from_smiles("CCO").substructure_match(q)
    assert match is not None and match[2] is None


@pytest.mark.parametrize("text, column", [("C(", 3), ("[C;]", 4), ("C>>C", 2), ("[$(C]", 5)])
def test_smarts_errors_name_the_column(text, column):
    with pytest.raises(ValueError, match="column %d" % column):
        qel.Query.from_smarts(text)
    with pytest.raises(ValueError, match="column"):
        qel.Molecule.from_smiles("CC").has_substructure(text)


def test_fingerprints_and_similarity():
    a = qel.Molecule.from_smiles("c1ccccc1O")
    b = qel.Molecule.from_smiles("OC1=CC=CC=C1")   # the same molecule, a Kekule form
    c = qel.Molecule.from_smiles("CCCCCC")
    fp = a.fingerprint()
    assert isinstance(fp, bytes) and len(fp) == 256 and any(fp)
    assert fp == b.fingerprint()
    assert qel.similarity(a, b) == 1.0 and qel.similarity(fp, b.fingerprint()) == 1.0
    assert 0.0 <= qel.similarity(a, c) < 0.5
    assert len(a.fingerprint(bits=1024)) == 128
    with pytest.raises(ValueError):
        qel.similarity(fp, a.fingerprint(bits=1024))
    with pytest.raises(ValueError):
        a.fingerprint(bits=1001)


def test_fingerprint_counts_match_the_bits():
    mol = qel.Molecule.from_smiles("CCCCCC")
    counts = mol.fingerprint(radius=0, counts=True)
    assert sorted(counts.values()) == [2, 4]   # two CH3, four CH2
    full = mol.fingerprint(counts=True)
    fp = mol.fingerprint()
    assert {b for b in range(2048) if fp[b // 8] >> (b % 8) & 1} == set(full)


def test_fingerprint_set_search(tmp_path):
    smiles = ["Cc1ccccc1", "CCCCCC", "Oc1ccccc1", "Cc1ccccc1C", "Cc1ccccc1"]
    lines = ["#FPS1", "#num_bits=2048"]
    for k, s in enumerate(smiles):
        lines.append(qel.Molecule.from_smiles(s).fingerprint().hex() + "\t" + "m%d" % k)
    path = tmp_path / "lib.fps"
    path.write_text("\n".join(lines) + "\n")
    fps = qel.FingerprintSet.read_fps(str(path))
    assert len(fps) == 5 and fps.bits == 2048 and fps.id(2) == "m2"
    hits = fps.search(qel.Molecule.from_smiles("Cc1ccccc1"), top=3)
    assert [i for i, _ in hits] == [0, 4, 3]   # ties in set order
    assert hits[0][1] == 1.0 and hits[2][1] < 1.0
    assert fps.search(qel.Molecule.from_smiles("Cc1ccccc1").fingerprint(), min=0.99, threads=0) == [
        (0, 1.0), (4, 1.0)]
    path.write_text("#FPS1\n#num_bits=2048\nzz\tbad\n")
    with pytest.raises(ValueError, match="line 3"):
        qel.FingerprintSet.read_fps(str(path))


# Cyclosporin (85 heavy atoms); the counts are RDKit's GetSubstructMatches, with and without
# useChirality.
CYCLOSPORIN = ("CC[C@H]1C(=O)N(CC(=O)N([C@H](C(=O)N[C@H](C(=O)N([C@H](C(=O)N[C@H](C(=O)N[C@@H](C(=O)"
               "N([C@H](C(=O)N([C@H](C(=O)N([C@H](C(=O)N([C@H](C(=O)N1)[C@@H]([C@H](C)C/C=C/C)O)C)C(C)"
               "C)C)CC(C)C)C)CC(C)C)C)C)C)CC(C)C)C)C(C)C)CC(C)C)C)C")


@pytest.mark.parametrize("query, plain, chiral", [
    ("C(=O)N", 11, 11),
    ("CN(C)C=O", 7, 7),
    ("C/C=C/C", 1, 1),
    ("C/C=C\\C", 1, 0),
    ("C[C@H](N)C=O", 10, 9),
    ("C[C@@H](N)C=O", 10, 1),       # the one D-alanine
    ("N[C@@H](C)C(=O)N(C)[C@H](C)C=O", 5, 0),
    ("c1ccccc1", 0, 0),
])
def test_molecules_of_any_size_are_searched(query, plain, chiral):
    m = qel.Molecule.from_smiles(CYCLOSPORIN, layout=False)
    assert m.num_atoms == 85
    matches = m.substructure_matches(query)
    assert len(matches) == plain
    assert len(m.substructure_matches(query, chiral=True)) == chiral
    assert m.has_substructure(query) is (plain > 0)
    assert m.has_substructure(query, chiral=True) is (chiral > 0)
    q = qel.Molecule.from_smiles(query, layout=False)
    for match in matches:
        assert [m.atoms[a].symbol for a in match] == [a.symbol for a in q.atoms]
    assert len({frozenset(x) for x in matches}) == len(matches)


def test_all_matches_and_their_limits():
    benzene = qel.Molecule.from_smiles("c1ccccc1")
    assert len(benzene.substructure_matches("c1ccccc1")) == 1
    assert len(benzene.substructure_matches("c1ccccc1", unique=False)) == 12
    assert len(benzene.substructure_matches(qel.Query.from_smarts("cc"), unique=False, max_matches=5)) == 5
    assert benzene.substructure_matches("N") == []
    with pytest.raises(ValueError):
        benzene.substructure_matches("c", max_matches=0)
    with pytest.raises(ValueError, match="chiral"):
        benzene.has_substructure(benzene, bonds=False, chiral=True)
    assert qel.Query.from_molecule(qel.Molecule.from_smiles("F[C@H](Cl)Br")).has_stereo
    assert not qel.Query.from_smarts("F[C@H](Cl)Br").has_stereo
    with pytest.raises(ValueError, match="SMARTS"):
        benzene.has_substructure("[C@H](F)(Cl)[Br,I]", chiral=True)
    assert benzene.has_substructure("c@c", chiral=True)   # '@' as a ring bond is compared


def test_fingerprints_of_any_size():
    big = qel.Molecule.from_smiles(CYCLOSPORIN, layout=False)
    fp = big.fingerprint()
    assert len(fp) == 256 and fp != bytes(256)
    assert qel.similarity(big, big) == 1.0
    assert qel.similarity(big, fp) == 1.0
    assert 0.0 < qel.similarity(big, qel.Molecule.from_smiles("CC(C)C[C@H](N(C)C=O)C(=O)N")) < 1.0
    assert qel.Query.from_molecule(big).num_atoms == 85
    assert big.has_substructure(big, chiral=True)
