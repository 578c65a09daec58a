import math

import pytest

import qel


@pytest.mark.parametrize("text, hill, counts", [
    ("C17H24ClNO3", "C17H24ClNO3", {"C": 17, "H": 24, "Cl": 1, "N": 1, "O": 3}),
    ("H2SO4", "H2O4S", {"H": 2, "O": 4, "S": 1}),
    ("CO2", "CO2", {"C": 1, "O": 2}),
    ("Co2", "Co2", {"Co": 2}),
    ("CH4", "CH4", {"C": 1, "H": 4}),
    ("NaCl", "ClNa", {"Cl": 1, "Na": 1}),
    ("Ca(OH)2", "CaH2O2", {"Ca": 1, "H": 2, "O": 2}),
    ("(CH3)3N", "C3H9N", {"C": 3, "H": 9, "N": 1}),
    ("[Cu(NH3)4]SO4", "CuH12N4O4S", {"Cu": 1, "H": 12, "N": 4, "O": 4, "S": 1}),
    ("CuSO4.5H2O", "CuH10O9S", {"Cu": 1, "H": 10, "O": 9, "S": 1}),
    ("CuSO4\u00b75H2O", "CuH10O9S", {"Cu": 1, "H": 10, "O": 9, "S": 1}),
    ("D2O", "D2O", {"D": 2, "O": 1}),
    ("[13C]H4", "[13C]H4", {"[13C]": 1, "H": 4}),
    ("NH4+", "H4N+", {"H": 4, "N": 1}),
    ("SO4-2", "O4S-2", {"O": 4, "S": 1}),
    ("SO4--", "O4S-2", {"O": 4, "S": 1}),
    ("Fe+3", "Fe+3", {"Fe": 1}),
    ("Fe3+", "Fe3+", {"Fe": 3}),
    ("C17H24Cl NO3", "C17H24ClNO3", {"C": 17, "H": 24, "Cl": 1, "N": 1, "O": 3}),  # blanks between items
    ("SO4 2-", "O4S-2", {"O": 4, "S": 1}),
    ("[3H]2H2-", "H2T2-", {"H": 2, "T": 2}),          # tritium prints as T
    ("[13C]2-1", "[13C]2-1", {"[13C]": 2}),          # a lone sign after "]2" would be the charge's size
])
def test_formula_reading(text, hill, counts):
    f = qel.Formula(text)
    assert f.hill == hill
    assert f.counts == counts
    assert list(f.counts) == list(counts) or sorted(f.counts) == sorted(counts)


@pytest.mark.parametrize("text, weight, exact", [
    ("C8H10N4O2", 194.19, 194.080376),
    ("H2O", 18.015, 18.010565),
    ("D2O", 20.028, 20.023118),
    ("[13C]H4", 17.035, 17.034655),
])
def test_formula_masses(text, weight, exact):
    f = qel.Formula(text)
    assert f.weight == pytest.approx(weight, abs=0.01)
    assert f.exact_mass == pytest.approx(exact, abs=1e-4)


@pytest.mark.parametrize("text, position", [   # 1-based, as the command-line tool says
    ("", 1), ("Xx2", 1), ("Ca(OH", 3), ("H2O)", 4), ("C0", 2), ("[13C", 5),
    ("h2o", 1), ("C2H6O!", 6),
    ("C300H602", 1),          # a count above 255 does not fit a formula record
    ("[200C]", 2),            # no such isotope
])
def test_formula_errors_name_the_position(text, position):
    with pytest.raises(ValueError, match="position %d:" % position):
        qel.Formula(text)


def test_formula_equality():
    assert qel.Formula("CH3CH2OH") == qel.Formula("C2H6O")
    assert qel.Formula("NH4+") != qel.Formula("NH4")
    assert len({qel.Formula("CH4"), qel.Formula("H4C")}) == 1


def test_mass_search():
    rows = qel.mass_search(46.0419, {"C": (0, 10), "H": (0, 20), "O": (0, 5)},
                           tolerance=0.005, limit=20)
    assert [r["formula"] for r in rows] == ["C2H6O"]
    nominal = [r["formula"] for r in
               qel.mass_search(28, {"C": (0, 2), "H": (0, 4), "N": (0, 2), "O": (0, 1)}, nominal=True)]
    assert {"CO", "N2", "C2H4"} <= set(nominal)
    assert all(qel.Formula(f).weight == pytest.approx(28, abs=0.2) for f in nominal)
    assert len(qel.mass_search(28, {"C": (0, 2), "H": (0, 4), "N": (0, 2), "O": (0, 1)},
                               nominal=True, limit=1)) == 1
    assert [r["formula"] for r in qel.mass_search(20, {"D": (0, 2), "O": (0, 1)}, nominal=True)] == ["D2O"]


@pytest.mark.parametrize("mass, elements", [
    (-1, {"C": (0, 1)}), (math.nan, {"C": (0, 1)}), (10, {}), (10, {"Xx": (0, 1)}),
    (10, {"C": (2, 1)}), (10, {"C": (0, 300)}), (10, {"C": 3}), (10, {"999C": (0, 1)}),
])
def test_mass_search_refuses_bad_arguments(mass, elements):
    with pytest.raises(ValueError):
        qel.mass_search(mass, elements)


def test_mass_search_gives_up_after_max_steps():
    with pytest.raises(RuntimeError, match="steps"):
        qel.mass_search(500.0, {"C": (0, 60), "H": (0, 120), "N": (0, 20), "O": (0, 20)},
                        tolerance=1e-9, limit=0, max_steps=1000)


@pytest.mark.parametrize("key", ["Fe", "fe", "iron", "IRON", 26])
def test_element(key):
    e = qel.element(key)
    assert (e.symbol, e.name, e.atomic_number, e.nominal_mass) == ("Fe", "iron", 26, 56)
    assert e.weight == pytest.approx(55.85, abs=0.01)
    assert e.exact_mass == pytest.approx(55.9349, abs=1e-3)


@pytest.mark.parametrize("key, z", [("lithium", 3), ("Aluminium", 13), ("caesium", 55),
                                    ("sulphur", 16), ("CL", 17)])
def test_element_by_english_name(key, z):
    assert qel.element(key).atomic_number == z


@pytest.mark.parametrize("key, error", [("Xx", ValueError), (0, ValueError), (104, ValueError),
                                        ("", ValueError), (2.5, TypeError)])
def test_unknown_elements(key, error):
    with pytest.raises(error):
        qel.element(key)


@pytest.mark.parametrize("number, ok", [
    ("7732-18-5", True), ("7732-18-4", False), ("58-08-2", True), (" 50-00-0 ", True),
    ("7732185", False), ("abc", False), ("", False), (7732185, True), (-5, False),
])
def test_cas_check(number, ok):
    assert qel.cas_check(number) is ok


def test_molecule_formulas_read_back_to_themselves():
    """The Hill formula of every record of the benchmark set parses to the same formula and
    weight."""
    from conftest import NCI5K, need
    import warnings
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", qel.ReadWarning)
        mols = list(qel.read(need(NCI5K)))
    for m in mols:
        f = qel.Formula(m.formula)
        assert f.hill == m.formula
        if "[" not in m.formula and "D" not in m.formula:
            assert f.weight == pytest.approx(m.weight, abs=1e-6), m.formula


@pytest.mark.parametrize("text", ["NH4+", "SO4--", "Fe+3", "Fe3+", "[13C]H3[13C]H3", "C2H6O-12",
                                  "T2H-", "[13C]2+", "[15N]H4+"])
def test_hill_text_reads_back(text):
    f = qel.Formula(text)
    assert qel.Formula(f.hill) == f and qel.Formula(f.hill).charge == f.charge


@pytest.mark.parametrize("smiles, formula, weight, exact", [
    ("[13CH4]", "[13C]H4", 17.035, 17.034655),
    ("C[P+](c1ccccc1)(c1ccccc1)c1ccccc1", "C19H18P+", 277.327, 277.114064),
    ("C[NH+]1CCCC1COc1cccnc1", "C11H17N2O+", 193.270, 193.133540),
    ("[2H]C([2H])([2H])C(=O)O", "C2HD3O2", 63.070, 63.039960),
    ("[HH]", "H2", 2.016, 2.015650),
])
def test_molecule_formula_weight_and_mass(smiles, formula, weight, exact):
    """Hydrogens of charged atoms, isotopes and the charge: the molecule and the formula it
    prints weigh the same."""
    mol = qel.Molecule.from_smiles(smiles)
    assert mol.formula == formula
    assert mol.weight == pytest.approx(weight, abs=0.0005)
    assert mol.exact_mass == pytest.approx(exact, abs=1e-5)
    f = qel.Formula(mol.formula)
    assert f.weight == pytest.approx(mol.weight, abs=1e-9)
    assert f.exact_mass == pytest.approx(mol.exact_mass, abs=1e-9)
