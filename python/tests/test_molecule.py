import pickle
import re
import warnings

import pytest

import qel
from conftest import EXAMPLES, molblock

BENZENE = molblock(["C"] * 6, [(1, 2, 2), (2, 3, 1), (3, 4, 2), (4, 5, 1), (5, 6, 2), (6, 1, 1)], "benzene")
TOLUENE = molblock(["C"] * 7, [(1, 2, 2), (2, 3, 1), (3, 4, 2), (4, 5, 1), (5, 6, 2), (6, 1, 1),
                               (1, 7, 1)], "toluene")
HEXANE = molblock(["C"] * 6, [(1, 2, 1), (2, 3, 1), (3, 4, 1), (4, 5, 1), (5, 6, 1)], "hexane")
CARBONYL = molblock(["C", "O"], [(1, 2, 2)], "C=O")
METHANOL_CO = molblock(["C", "O"], [(1, 2, 1)], "C-O")
ACETIC_ACID = molblock(["C", "C", "O", "O"], [(1, 2, 1), (2, 3, 2), (2, 4, 1)], "acetic acid")


def mol(text):
    return qel.Molecule.from_molblock(text)


@pytest.fixture(scope="module")
def caffeine():
    return next(iter(qel.read(EXAMPLES / "caffeine.mol")))


def test_caffeine_values(caffeine):
    assert (caffeine.name, caffeine.num_atoms, caffeine.num_bonds) == ("caffeine", 14, 15)
    assert caffeine.formula == "C8H10N4O2"
    assert caffeine.weight == pytest.approx(194.19, abs=0.01)
    assert [a.symbol for a in caffeine.atoms].count("N") == 4
    assert all(a.atomic_number in (6, 7, 8) and a.charge == 0 for a in caffeine.atoms)
    assert sorted(len(r) for r in caffeine.rings()) == [5, 6]
    frags = caffeine.fragments()
    assert len(frags) == 29 and frags["NCON"] == 1 and frags["COOH"] == 0


def test_atoms_carry_charge_mass_number_and_coordinates():
    text = molblock(["N", "C", "C"], [(1, 2, 1), (2, 3, 1)]).replace(
        "M  END", "M  CHG  1   1   1\nM  ISO  1   2  13\nM  END")
    m = mol(text)
    n, c13, c = m.atoms
    assert (n.symbol, n.charge, c13.mass_number, c.mass_number) == ("N", 1, 13, 12)
    assert m.formula == "C[13C]H8N+"  # the charged N carries three hydrogens; the charge shows
    xs = [a.x for a in m.atoms]
    assert xs == sorted(xs) and xs[0] != xs[-1]


@pytest.mark.parametrize("structure, query, bonds, expected", [
    (TOLUENE, BENZENE, True, True),
    (HEXANE, BENZENE, False, False),        # no ring in hexane
    (BENZENE, HEXANE, False, True),         # a chain of six in the ring
    (ACETIC_ACID, CARBONYL, True, True),
    (ACETIC_ACID, METHANOL_CO, True, True),
    (HEXANE, CARBONYL, False, False),
    (molblock(["C", "O"], [(1, 2, 1)]), CARBONYL, True, False),   # bond types differ
    (molblock(["C", "O"], [(1, 2, 1)]), CARBONYL, False, True),
])
def test_substructure_table(structure, query, bonds, expected):
    s, q = mol(structure), mol(query)
    assert s.has_substructure(q, bonds=bonds) is expected
    match = s.substructure_match(q, bonds=bonds)
    assert (match is not None) is expected
    if match is not None:
        assert len(match) == q.num_atoms and len(set(match)) == len(match)
        assert all(0 <= a < s.num_atoms for a in match)
        for a in match:
            assert s.atoms[a].symbol in {x.symbol for x in q.atoms}


def test_substructure_match_is_in_query_order():
    s = mol(ACETIC_ACID)
    match = s.substructure_match(mol(CARBONYL), bonds=True)
    assert [s.atoms[a].symbol for a in match] == ["C", "O"]
    assert (match[0], match[1], 2) in s.bonds or (match[1], match[0], 2) in s.bonds


# o-Xylene in its two Kekule forms: the bond between the methyl-bearing atoms 1 and 2 is double
# in one and single in the other, so no mapping lines the bond types up.
XYLENE_12_DOUBLE = molblock(["C"] * 8, [(1, 2, 2), (2, 3, 1), (3, 4, 2), (4, 5, 1), (5, 6, 2), (6, 1, 1),
                                        (1, 7, 1), (2, 8, 1)], "o-xylene")
XYLENE_12_SINGLE = molblock(["C"] * 8, [(1, 2, 1), (2, 3, 2), (3, 4, 1), (4, 5, 2), (5, 6, 1), (6, 1, 2),
                                        (1, 7, 1), (2, 8, 1)], "o-xylene")


@pytest.mark.parametrize("structure, query, bonds, aromatic, expected", [
    (XYLENE_12_SINGLE, XYLENE_12_DOUBLE, True, False, False),   # drawn bond types differ
    (XYLENE_12_SINGLE, XYLENE_12_DOUBLE, True, True, True),     # both rings aromatic
    (XYLENE_12_SINGLE, XYLENE_12_DOUBLE, False, True, True),
    (BENZENE, HEXANE, False, False, True),                      # any chain of six in the ring
    (BENZENE, HEXANE, False, True, False),                      # aromatic bonds are no chain bonds
    (ACETIC_ACID, CARBONYL, True, True, True),                  # no ring: bond types as drawn
    (ACETIC_ACID, HEXANE, False, True, False),
])
def test_aromatic_search(structure, query, bonds, aromatic, expected):
    s, q = mol(structure), mol(query)
    assert s.has_substructure(q, bonds=bonds, aromatic=aromatic) is expected
    match = s.substructure_match(q, bonds=bonds, aromatic=aromatic)
    assert (match is not None) is expected
    if match is not None and q.num_atoms == 8:
        assert sorted(match[:2]) == [0, 1]   # the methyl-bearing atoms onto each other


def test_pictures(caffeine):
    png = caffeine.to_png(width=120, height=80)
    assert png[:8] == b"\x89PNG\r\n\x1a\n"
    assert int.from_bytes(png[16:20], "big") == 120 and int.from_bytes(png[20:24], "big") == 80
    assert caffeine._repr_png_()[:4] == b"\x89PNG"
    svg = caffeine.to_svg(200, 100)
    assert "<svg" in svg and 'width="200' in svg
    assert "<svg" in caffeine._repr_svg_()
    for w, h in [(0, 10), (10, -1), (9000, 10)]:
        with pytest.raises(ValueError):
            caffeine.to_png(width=w, height=h)


def test_picture_styles():
    m = mol(ACETIC_ACID)
    red = 'stroke="#e01010"'   # oxygen in the element colours
    assert red in m.to_svg() and red in m._repr_svg_()
    assert red not in m.to_svg(style="classic")
    assert m.to_png(style="classic") != m.to_png()
    for call in (m.to_png, m.to_svg):
        with pytest.raises(ValueError, match="style"):
            call(style="fancy")


def test_structure_without_coordinates_is_laid_out_for_pictures():
    flat = re.sub(r"^( *-?\d+\.\d+){3}", "    0.0000    0.0000    0.0000", ACETIC_ACID, flags=re.M)
    m = mol(flat)
    assert {(a.x, a.y, a.z) for a in m.atoms} == {(0.0, 0.0, 0.0)}
    for style in ("publication", "classic"):
        svg = m.to_svg(style=style)
        # Every bond is drawn with some length (all at one point, they would be dots).
        lines = re.findall(r'<line x1="([\d.]+)" y1="([\d.]+)" x2="([\d.]+)" y2="([\d.]+)"', svg)
        assert lines
        for x1, y1, x2, y2 in lines:
            assert abs(float(x1) - float(x2)) + abs(float(y1) - float(y2)) > 5
    assert {(a.x, a.y, a.z) for a in m.atoms} == {(0.0, 0.0, 0.0)}   # the molecule keeps its own


def test_molblock_round_trip_on_real_records(real_file):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", qel.ReadWarning)
        for m in qel.read(real_file):
            back = qel.Molecule.from_molblock(m.to_molblock())
            assert (back.name, back.formula, back.bonds) == (m.name, m.formula, m.bonds)
            assert [(a.symbol, a.charge, a.mass_number) for a in back.atoms] == \
                   [(a.symbol, a.charge, a.mass_number) for a in m.atoms]


def test_pickle_keeps_everything(real_file):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", qel.ReadWarning)
        mols = list(qel.read(real_file))
    for m in mols[:50]:
        back = pickle.loads(pickle.dumps(m))
        assert (back.name, back.formula, back.bonds, back.props, back.record, back.offset) == \
               (m.name, m.formula, m.bonds, m.props, m.record, m.offset)
        assert back.to_molblock() == m.to_molblock()


@pytest.mark.parametrize("image", [b"", b"qel-mol-1\x00", b"garbage", b"qel-mol-1\x00" + b"\xff" * 40])
def test_unpickling_a_bad_image_is_refused(image):
    with pytest.raises(ValueError):
        qel.Molecule.__new__(qel.Molecule).__setstate__(image)


@pytest.mark.parametrize("text, message", [
    ("", "no molfile"),
    ("just a line\n", "record 1 \\(line 1\\): record ends in its header"),
    ("CCO", "record ends in its header"),     # SMILES is no molfile
    (BENZENE + "$$$$\n" + BENZENE + "$$$$\n", "more than one record"),
    (BENZENE.replace("  6  6  0", "  x  6  0"), ""),
])
def test_from_molblock_refuses_what_is_no_single_molfile(text, message):
    with pytest.raises(qel.ReadError, match=message):
        qel.Molecule.from_molblock(text)


def test_from_molblock_takes_bytes_and_one_sd_record():
    m = qel.Molecule.from_molblock((BENZENE + "> <ID>\n7\n\n$$$$\n").encode())
    assert (m.formula, m.props) == ("C6H6", {"ID": "7"})


def test_rings_of_a_ladder_of_squares():
    # A ladder of squares has one smallest ring per square: 30 squares on 62 atoms.
    n = 31
    atoms = ["C"] * (2 * n)
    bonds = [(k, k + 1, 1) for k in range(1, n)] + [(n + k, n + k + 1, 1) for k in range(1, n)] + \
            [(k, n + k, 1) for k in range(1, n + 1)]
    rings = mol(molblock(atoms, bonds)).rings()
    assert len(rings) == n - 1 and all(len(r) == 4 for r in rings)


def test_repr_and_help():
    m = mol(BENZENE)
    assert "benzene" in repr(m) and "C6H6" in repr(m)
    assert "qel.read" in qel.__doc__ and "errors" in qel.read.__doc__
    assert qel.Molecule.__module__ == "qel"
