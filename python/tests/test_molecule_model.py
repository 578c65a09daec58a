"""Molecules of any size: reading, writing, values, and the calls that still need the table."""
import io
import pickle
import re
import warnings

import pytest

import qel
from conftest import EXAMPLES, SHARED, molblock, need

# Formula, weight and monoisotopic mass from RDKit 2022.09 (/usr/bin/python3; CalcMolFormula
# with isotopes separated, Descriptors.MolWt, Descriptors.ExactMolWt), generated once. RDKit
# weighs Cl 35.453 and S 32.065 where qel takes the current IUPAC values 35.45 and 32.06, so
# weights agree to 0.01.
RDKIT = [
    ('cyclosporin', 'CC[C@H]1C(=O)N(CC(=O)N([C@H](C(=O)N[C@H](C(=O)N([C@H](C(=O)N[C@H](C(=O)N[C@@H](C(=O)N([C@H](C(=O)N([C@H](C(=O)N([C@H](C(=O)N([C@H](C(=O)N1)[C@@H]([C@H](C)C/C=C/C)O)C)C(C)C)C)CC(C)C)C)CC(C)C)C)C)C)CC(C)C)C)C(C)C)CC(C)C)C)C', 85, 'C62H111N11O12', 1202.635, 1201.841368),
    ('C80 alkane', 'CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC', 80, 'C80H162', 1124.176, 1123.267655),
    ('vancomycin', 'C[C@H]1[C@H]([C@@](C[C@@H](O1)O[C@@H]2[C@H]([C@@H]([C@H](O[C@H]2OC3=C4C=C5C=C3OC6=C(C=C(C=C6)[C@H]([C@H](C(=O)N[C@H](C(=O)N[C@H]5C(=O)N[C@@H]7C8=CC(=C(C=C8)O)C9=C(C=C(C=C9O)O)[C@H](NC(=O)[C@H]([C@@H](C1=CC(=C(O4)C=C1)Cl)O)NC7=O)C(=O)O)CC(=O)N)NC(=O)[C@@H](CC(C)C)NC)O)Cl)CO)O)O)(C)N)O', 101, 'C66H75Cl2N9O24', 1449.271, 1447.4302),
    ('glycine 20-mer sulfonate ion', 'NCC(=O)NCC(=O)NCC(=O)NCC(=O)NCC(=O)NCC(=O)NCC(=O)NCC(=O)NCC(=O)NCC(=O)NCC(=O)NCC(=O)NCC(=O)NCC(=O)NCC(=O)NCC(=O)NCC(=O)NCC(=O)NCC(=O)NCS(=O)(=O)[O-]', 82, 'C39H61N20O22S-', 1194.102, 1193.399548),
    ('deuterated C70', '[2H]C([2H])([2H])CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC[13CH3]', 73, 'C69[13C]H139D3', 987.9167, 987.13334),
]
CYCLOSPORIN = RDKIT[0][1]
EGFR = SHARED / "real" / "egfr.sdf"


@pytest.mark.parametrize("name, smiles, atoms, formula, weight, exact", RDKIT, ids=[r[0] for r in RDKIT])
def test_big_molecules_agree_with_rdkit_from_smiles_and_sd(tmp_path, name, smiles, atoms, formula,
                                                           weight, exact):
    m = qel.Molecule.from_smiles(smiles, name=name)
    path = tmp_path / "big.sdf"
    assert qel.write(path, m) == 1
    (back,) = qel.read(path)
    for mol in (m, back):
        assert (mol.name, mol.num_atoms, mol.formula) == (name, atoms, formula)
        assert mol.weight == pytest.approx(weight, abs=0.01)
        assert mol.exact_mass == pytest.approx(exact, abs=1e-5)
    assert back.bonds == m.bonds
    assert [(a.x, a.y, a.z) for a in back.atoms] == [(a.x, a.y, a.z) for a in m.atoms]


@pytest.mark.parametrize("call", [
    lambda m: m.rings(),
    lambda m: m.fragments(),
    lambda m: m.substructure_match(qel.Molecule.from_smiles("CC"), bonds=False),
], ids=["rings", "fragments", "match"])
def test_table_calls_refuse_big_molecules_with_the_reason(call):
    m = qel.Molecule.from_smiles(CYCLOSPORIN)
    with pytest.raises(ValueError, match=r"up to 63 atoms .* for now; the molecule has 85 atoms"):
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", qel.ReadWarning)
            call(m)
    # What does not need the table works at any size.
    assert (m.num_atoms, m.num_bonds, len(m.atoms), len(m.bonds)) == (85, 85, 85, 85)
    assert m.inchikey.startswith("PMATZTZNYRCHOR-")


def test_to_smiles_of_a_big_molecule_keeps_its_stereo():
    m = qel.Molecule.from_smiles(CYCLOSPORIN)
    s = m.to_smiles()
    assert len(re.findall("@+", s)) == len(re.findall("@+", CYCLOSPORIN)) == 12
    assert "/C=C/" in s and qel.Molecule.from_smiles(s).to_smiles() == s
    assert "@" not in m.to_smiles(isomeric=False)


def test_pictures_at_any_size():
    m = next(m for m in qel.read(need(EGFR)) if m.num_atoms > 63)
    svg = m.to_svg(style="classic")   # the classic look draws the explicit hydrogens too
    assert svg.count('class="atom ') == m.num_atoms and svg.count('class="bond ') == m.num_bonds
    assert m.to_png()[:8] == b"\x89PNG\r\n\x1a\n"


def test_explicit_hydrogens_are_kept_unless_folded():
    path = need(EGFR)
    plain = list(qel.read(path))
    folded = list(qel.read(path, fold_hydrogens=True))
    assert [m.record for m in plain] == [m.record for m in folded] and len(plain) > 300
    big = [m for m in plain if m.num_atoms > 63]
    assert big, "egfr.sdf has records of more than 63 atoms with their hydrogens"
    for p, f in zip(plain, folded):
        assert (p.formula, p.weight, p.num_bonds - p.num_atoms) == \
               (f.formula, f.weight, f.num_bonds - f.num_atoms)
        hydrogens = sum(a.symbol == "H" for a in p.atoms)
        # A charged atom keeps its hydrogen atoms (as the SD reader leaves them for the table).
        kept = sum(a.symbol == "H" for a in f.atoms)
        assert f.num_atoms == p.num_atoms - hydrogens + kept > 0
        on_charged = [f.atoms[j if f.atoms[i].symbol == "H" else i].charge != 0
                      for i, j, _ in f.bonds if "H" in (f.atoms[i].symbol, f.atoms[j].symbol)]
        assert len(on_charged) == kept and all(on_charged)
    with pytest.raises(ValueError, match="fold_hydrogens=True"):
        big[0].rings()
    assert folded[plain.index(big[0])].rings()


def test_coordinates_are_exactly_as_printed():
    path = need(EGFR)
    text = path.read_text().split("$$$$")[0].splitlines()
    n = int(text[3][:3])
    printed = [tuple(float(line[10 * k:10 * k + 10]) for k in range(3)) for line in text[4:4 + n]]
    first = next(iter(qel.read(path)))
    assert [(a.x, a.y, a.z) for a in first.atoms] == printed
    assert printed[0] == (-2.2098, -2.2275, 0.8918)
    m = qel.Molecule.from_molblock(molblock(["C", "O"], [(1, 2, 1)]).replace(
        "    1.0000    1.0000", "   -0.0001  123.4567"))
    assert (m.atoms[1].x, m.atoms[1].y) == (-0.0001, 123.4567)


def test_v3000_round_trip(tmp_path):
    caffeine = next(iter(qel.read(EXAMPLES / "caffeine.mol")))
    block = caffeine.to_molblock(v3000=True)
    assert "V3000" in block and "M  V30 BEGIN ATOM" in block
    back = qel.Molecule.from_molblock(block)
    assert (back.formula, back.bonds) == (caffeine.formula, caffeine.bonds)
    assert [(a.x, a.y, a.z) for a in back.atoms] == [(a.x, a.y, a.z) for a in caffeine.atoms]
    # More than 999 atoms: V3000 without being asked, also through qel.write and qel.read.
    chain = qel.Molecule.from_smiles("C" * 1200, name="C1200", layout=False)
    assert "V3000" in chain.to_molblock() and "V2000" not in chain.to_molblock()
    path = tmp_path / "v3000.sdf"
    assert qel.write(path, [caffeine, chain], format="v3000") == 2
    assert path.read_text().count("V3000") == 2
    again = list(qel.read(path))
    assert [(m.name, m.formula, m.num_atoms) for m in again] == \
           [("caffeine", "C8H10N4O2", 14), ("C1200", "C1200H2402", 1200)]


def test_sd_round_trip_keeps_data_items_and_headers(tmp_path):
    path = need(SHARED / "real" / "first_200.props.sdf")
    mols = list(qel.read(path))
    out = tmp_path / "copy.sd"
    assert qel.write(out, mols) == len(mols) == 200
    back = list(qel.read(out))
    assert [m.data_items for m in back] == [m.data_items for m in mols]
    assert mols[0].data_items[0] == ("AMW", mols[0].props["AMW"], ">  <AMW>  (1) ")
    assert [(m.name, m.formula, m.bonds) for m in back] == [(m.name, m.formula, m.bonds) for m in mols]
    # A file object and a molfile.
    buf = io.BytesIO()
    qel.write(buf, mols[:3], format="sdf")
    assert [m.props for m in qel.read_string(buf.getvalue())] == [m.props for m in mols[:3]]
    qel.write(tmp_path / "one.mol", mols[0])
    assert next(iter(qel.read(tmp_path / "one.mol"))).formula == mols[0].formula
    with pytest.raises(ValueError, match="one molecule"):
        qel.write(tmp_path / "two.mol", mols[:2])


def test_write_smiles_and_formats(tmp_path):
    mols = [qel.Molecule.from_smiles("OCC", name="ethanol"), qel.Molecule.from_smiles("c1ccccc1", name="benzene")]
    path = tmp_path / "out.smi"
    qel.write(path, mols)
    assert path.read_text() == "CCO\tethanol\nc1ccccc1\tbenzene\n"
    assert [(m.name, m.formula) for m in qel.read(path)] == [("ethanol", "C2H6O"), ("benzene", "C6H6")]
    # A SMILES file takes molecules of any size, with their stereo.
    big = qel.Molecule.from_smiles(CYCLOSPORIN, name="cyclosporin")
    assert qel.write(tmp_path / "big.smi", mols + [big]) == 3
    lines = (tmp_path / "big.smi").read_text().splitlines()
    assert lines[2] == big.to_smiles() + "\tcyclosporin"
    with pytest.raises(ValueError, match="cannot tell the format"):
        qel.write(tmp_path / "out.txt", mols)
    with pytest.raises(ValueError, match="format"):
        qel.write(tmp_path / "out.sdf", mols, format="pdb")
    with pytest.raises(TypeError):
        qel.write(tmp_path / "out.sdf", ["CCO"])


def test_read_string_formats_and_errors():
    text = "CCO ethanol\nC1CC bad ring\n\nc1ccccc1 benzene\n"
    with pytest.warns(qel.ReadWarning, match=r"record 2 \(line 2\): column 2"):
        mols = list(qel.read_string(text))
    assert [(m.record, m.name, m.formula) for m in mols] == [(1, "ethanol", "C2H6O"), (3, "benzene", "C6H6")]
    with pytest.raises(qel.ReadError, match=r"record 2 \(line 2\): column 2") as err:
        list(qel.read_string(text, errors="raise"))
    assert (err.value.record, err.value.line) == (2, 2)
    assert [m.formula for m in qel.read_string(b"CCO\n", format="smi")] == ["C2H6O"]
    assert [m.formula for m in qel.read_string(molblock(["C", "O"], [(1, 2, 1)]), format="mol")] == ["CH4O"]
    with pytest.raises(ValueError, match="format"):
        qel.read_string("CCO", format="pdb")
    assert list(qel.read_string("")) == []


def test_from_molblock_reads_a_molfile_only():
    with pytest.raises(ValueError, match="line 1"):
        qel.Molecule.from_molblock("CCO")
    m = qel.Molecule.from_molblock(molblock(["C", "H", "H"], [(1, 2, 1), (1, 3, 1)]))
    assert (m.num_atoms, m.formula) == (3, "CH4")
    f = qel.Molecule.from_molblock(molblock(["C", "H", "H"], [(1, 2, 1), (1, 3, 1)]), fold_hydrogens=True)
    assert (f.num_atoms, f.formula) == (1, "CH4")


def test_read_frame_columns(tmp_path):
    pytest.importorskip("pandas")
    path = EXAMPLES / "drugs.sdf"
    df = qel.read_frame(path, columns=["name", "formula", "weight", "monoisotopic", "atoms", "bonds",
                                       "smiles", "CAS_RN", "no such item", "molecule"])
    mols = list(qel.read(path))
    assert list(df.index) == [m.record for m in mols] and df.index.name == "record"
    assert list(df["name"]) == [m.name for m in mols]
    assert list(df["formula"]) == [m.formula for m in mols]
    assert list(df["weight"]) == [m.weight for m in mols]
    assert list(df["monoisotopic"]) == [m.exact_mass for m in mols]
    assert list(df["atoms"]) == [m.num_atoms for m in mols]
    assert list(df["smiles"]) == [m.to_smiles() for m in mols]
    assert df["CAS_RN"].iloc[0] == "58-08-2" and df["no such item"].isna().all()
    assert df["molecule"].iloc[0].formula == mols[0].formula
    big = tmp_path / "big.sdf"
    qel.write(big, [qel.Molecule.from_smiles(CYCLOSPORIN)])
    # Written without coordinates (too big for the layout), the centres live on in the parity
    # fields; the double bond's geometry has no field and is left open.
    (back,) = qel.read(big)
    smiles = list(qel.read_frame(big, columns="smiles")["smiles"])
    assert smiles == [back.to_smiles()] and len(re.findall("@+", smiles[0])) == 12


def test_pickle_of_a_big_molecule_keeps_everything():
    m = qel.Molecule.from_smiles(CYCLOSPORIN, name="cyclosporin")
    back = pickle.loads(pickle.dumps(m))
    assert (back.name, back.formula, back.bonds, back.to_molblock()) == \
           (m.name, m.formula, m.bonds, m.to_molblock())
    sd = qel.Molecule.from_molblock(molblock(["C"], []) + "> <ID> (7)\nx\n\n$$$$\n")
    assert pickle.loads(pickle.dumps(sd)).data_items == [("ID", "x", "> <ID> (7)")]
