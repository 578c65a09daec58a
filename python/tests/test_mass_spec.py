"""qel.mass_search (the accurate-mass search) and qel.isotope_pattern."""
import os
import pathlib
import signal
import subprocess
import sys
import textwrap
import time

import pytest

import qel


def test_caffeine_ranks_first_with_every_column():
    rows = qel.mass_search(195.0877, ion="[M+H]+", ppm=5, elements="C0-30 H0-60 N0-5 O0-10")
    best = rows[0]
    assert best["formula"] == "C8H10N4O2"
    assert list(best) == ["formula", "ion", "mz", "error_ppm", "error_mda", "rdbe", "neutral_mass",
                          "rules_failed", "pattern_score"]
    assert best["rules_failed"] == "" and best["pattern_score"] is None
    assert best["mz"] == pytest.approx(195.087652, abs=1e-6)
    assert best["error_ppm"] == pytest.approx((195.0877 - best["mz"]) / best["mz"] * 1e6)
    assert best["rdbe"] == 6.0
    assert all(abs(r["error_ppm"]) <= 5 for r in rows)
    assert [abs(r["error_ppm"]) for r in rows] == sorted(abs(r["error_ppm"]) for r in rows)


def test_rows_make_a_data_frame():
    pandas = pytest.importorskip("pandas")
    frame = pandas.DataFrame(qel.mass_search(203.0526, ion="[M+Na]+", mda=2, elements={"C": (0, 20), "H": (0, 40), "O": (0, 10)}))
    assert frame.loc[0, "formula"] == "C6H12O6"
    assert list(frame.columns[:6]) == ["formula", "ion", "mz", "error_ppm", "error_mda", "rdbe"]


def test_rules_verbose_and_pattern():
    strict = qel.mass_search(195.0877, ion="[M+H]+", ppm=20, elements="C0-20 H0-40 N0-6 O0-6")
    everything = qel.mass_search(195.0877, ion="[M+H]+", ppm=20, elements="C0-20 H0-40 N0-6 O0-6", verbose=True)
    rejected = [r for r in everything if r["rules_failed"]]
    assert rejected and len(everything) - len(rejected) == len(strict)
    assert len(qel.mass_search(195.0877, ion="[M+H]+", ppm=20, elements="C0-20 H0-40 N0-6 O0-6", rules=False)) == len(everything)
    # The chlorine signature decides among formulas close in mass.
    measured = [(mz * (1 + 4e-6), 1000 * a) for mz, a in qel.isotope_pattern("C17H24ClNO3", ion="[M+H]+", min_abundance=0.005)]
    mz = measured[0][0]
    rows = qel.mass_search(mz, ion="[M+H]+", ppm=10, elements="C0-30 H0-60 N0-4 O0-8 S0-2 Cl0-2", pattern=measured)
    assert rows[0]["formula"] == "C17H24ClNO3"
    assert rows[0]["pattern_score"] > 0.9


def test_isotope_pattern():
    peaks = qel.isotope_pattern("C12H8Br2", min_abundance=0.2)
    assert [round(mz) for mz, _ in peaks] == [310, 312, 314]
    assert max(a for _, a in peaks) == 1.0
    assert qel.isotope_pattern("C8H11N4O2+")[0][0] == pytest.approx(195.087652, abs=1e-6)
    assert len(qel.isotope_pattern("C17H24ClNO3", resolution=1e6)) > len(qel.isotope_pattern("C17H24ClNO3"))
    for bad in ["C17H24Xx", "Tc", ""]:
        with pytest.raises(ValueError):
            qel.isotope_pattern(bad)


@pytest.mark.parametrize("kwargs", [
    dict(ion="[M+H]"), dict(ppm=0), dict(ppm=-1), dict(mda=float("nan")), dict(elements="C0-300"),
    dict(elements=42), dict(pattern=[(0, 1)]), dict(pattern="195.0877:abc"), dict(check=True),
])
def test_mass_search_refuses(kwargs):
    with pytest.raises((ValueError, TypeError)):
        qel.mass_search(195.0877, **kwargs)


def test_bounds_end_the_search():
    wide = "H C N O F Na Mg Al Si P S Cl K Ca Fe Cu Zn Br I Se"
    with pytest.raises(RuntimeError, match="steps"):
        qel.mass_search(5000.5, elements=wide, rules=False, max_steps=100000)
    with pytest.raises(RuntimeError, match="1000 formulas"):
        qel.mass_search(500, elements={s: (0, 255) for s in wide.split()}, nominal=True, max_candidates=1000)
    with pytest.raises(RuntimeError, match="s without finishing"):
        qel.mass_search(5000.5, elements=wide, rules=False, ppm=0.001, timeout=0.2, max_steps=0,
                        max_candidates=0)


# A search that would run for hours, interrupted the way Ctrl-C interrupts it.
@pytest.mark.parametrize("call", [
    'qel.mass_search(5000.5, elements=WIDE, ppm=0.001, timeout=0, max_steps=0, max_candidates=0)',
    'qel.mass_search(5000, elements={s: (0, 255) for s in WIDE.split()}, nominal=True, '
    'timeout=0, max_steps=0, max_candidates=0)',
])
def test_search_answers_keyboard_interrupt(call):
    script = textwrap.dedent("""
        import sys
        import qel
        WIDE = "H C N O F Na Mg Al Si P S Cl K Ca Fe Cu Zn Br I Se"
        print("start", flush=True)
        try:
            %s
        except KeyboardInterrupt:
            print("interrupted", flush=True)
            sys.exit(3)
        print("finished", flush=True)
    """) % call
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path))
    proc = subprocess.Popen([sys.executable, "-c", script], stdout=subprocess.PIPE, text=True, env=env)
    try:
        assert proc.stdout.readline().strip() == "start"
        time.sleep(0.5)
        proc.send_signal(signal.SIGINT)
        out, _ = proc.communicate(timeout=30)
    finally:
        proc.kill()
    assert out.strip() == "interrupted"
    assert proc.returncode == 3
