import gc
import gzip
import io
import json
import os
import pathlib
import re
import subprocess
import threading
import warnings

import pytest

import qel
from conftest import BAD_BETWEEN_GOOD, EXAMPLES, NCI5K, TEST_DATA, need

# Hill formula with isotope labels and, for an ion, its net charge at the end ("C10H16N+").
HILL = re.compile(r"^(\[\d+[A-Z][a-z]?\]|[A-Z][a-z]?)(\d*)((\[\d+[A-Z][a-z]?\]|[A-Z][a-z]?)\d*)*([+-]\d*)?$")


def test_every_record_of_a_real_file_is_consistent(real_file):
    n = 0
    last = 0
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", qel.ReadWarning)
        mols = list(qel.read(real_file))
    for mol in mols:
        n += 1
        assert mol.num_atoms == len(mol.atoms) > 0
        assert mol.num_bonds == len(mol.bonds)
        for i, j, t in mol.bonds:
            assert 0 <= i < j < mol.num_atoms and t in (1, 2, 3, 4)
        assert HILL.match(mol.formula), mol.formula
        assert mol.weight > 0
        assert isinstance(mol.props, dict)
        if mol.num_atoms > 63:   # explicit hydrogens kept: too big for the table's calls
            with pytest.raises(ValueError, match="up to 63 atoms"):
                mol.rings()
            continue
        for ring in mol.rings():
            assert all(0 <= a < mol.num_atoms for a in ring) and len(set(ring)) == len(ring)
        assert sum(mol.fragments().values()) >= 0
        assert mol.record > last
        last = mol.record
    assert n > 0


def test_read_agrees_with_the_tool(real_file):
    """qel.read and `qel info` give the same records, names and formulas."""
    tool = os.environ.get("QEL_TOOL")
    if not tool:
        pytest.skip("the qel tool is not built")
    out = subprocess.run([tool, "info", "--json", str(real_file)], capture_output=True, text=True,
                         errors="replace")
    rows = [json.loads(line) for line in out.stdout.splitlines() if line.startswith("{")]
    expected = [(r.get("record", r.get("index")), r["formula"]) for r in rows if "error" not in r]
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", qel.ReadWarning)
        got = [(m.record, m.formula) for m in qel.read(real_file)]
    # qel.read takes molecules of any size: records the tool's table refuses (more than 63
    # atoms) are read here too; every record the tool reads is read the same.
    refused = {r.get("record", r.get("index")) for r in rows
               if "error" in r and "63" in r["error"]}
    assert [g for g in got if g[0] not in refused] == expected


def test_sources_path_pathlike_and_binary_files():
    path = EXAMPLES / "drugs.sdf"
    expected = [m.formula for m in qel.read(str(path))]
    assert len(expected) == 3
    assert [m.formula for m in qel.read(path)] == expected
    with open(path, "rb") as f:
        assert [m.formula for m in qel.read(f)] == expected
    assert [m.formula for m in qel.read(io.BytesIO(path.read_bytes()))] == expected
    with gzip.open(io.BytesIO(gzip.compress(path.read_bytes()))) as f:
        assert [m.formula for m in qel.read(f)] == expected
    assert [m.formula for m in qel.read(EXAMPLES / "caffeine.mol")] == ["C8H10N4O2"]
    assert [m.formula for m in qel.read(TEST_DATA / "io" / "ethane_contab.txt")] == ["C2H6"]


@pytest.mark.parametrize("source, error", [
    ("/nonexistent/file.sdf", FileNotFoundError),
    (".", IsADirectoryError),
    (12, TypeError),
])
def test_bad_sources(source, error):
    with pytest.raises(error):
        list(qel.read(source))


def test_text_mode_file_and_bad_errors_argument(tmp_path):
    with open(EXAMPLES / "caffeine.mol") as f, pytest.raises(TypeError, match="binary"):
        list(qel.read(f))
    with pytest.raises(ValueError, match="errors"):
        qel.read(EXAMPLES / "caffeine.mol", errors="ignore")


def test_not_a_structure_file_and_empty_file(tmp_path):
    junk = tmp_path / "junk.txt"
    junk.write_text("hello world\nthis is no structure\n")
    with pytest.raises(qel.ReadError, match="not a structure file"):
        qel.read(junk)
    empty = tmp_path / "empty.sdf"
    empty.write_bytes(b"\n\n")
    assert list(qel.read(empty)) == []


@pytest.mark.parametrize("data", [b"", b"\n\n\n", b"\r\n\r\n", b"\r\r", b" \t\n\f\v\n ",
                                  b"\n" * 200000], ids=len)
def test_blank_input_has_no_records_from_a_path_and_a_file_object(tmp_path, data):
    path = tmp_path / "blank.sdf"
    path.write_bytes(data)
    assert list(qel.read(path)) == []
    assert list(qel.read(io.BytesIO(data))) == []
    with pytest.raises(qel.ReadError, match="not a structure file"):
        qel.read(io.BytesIO(data + b"junk\n"))


def test_a_failing_file_object_raises_its_error_after_the_records_before_it():
    class Broken(io.RawIOBase):
        def __init__(self, data):
            self.data = data

        def read(self, n=-1):
            if not self.data:
                raise OSError("disk gone")
            block, self.data = self.data[:n], self.data[n:]
            return block
    with pytest.raises(OSError, match="disk gone"):
        list(qel.read(Broken(b"")))
    data = need(NCI5K).read_bytes()
    half = len(data) // 2
    for cut in (half, data.rfind(b"$$$$\n", 0, half) + 5):  # inside a record, after one
        complete = data[:data.rfind(b"$$$$\n", 0, cut) + 5]
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", qel.ReadWarning)
            expected = [m.formula for m in qel.read(io.BytesIO(complete))]
            got = []
            with pytest.raises(OSError, match="disk gone"):
                for m in qel.read(Broken(data[:cut])):
                    got.append(m.formula)
        assert got == expected, cut


def test_skip_warns_and_keeps_every_good_record():
    with pytest.warns(qel.ReadWarning, match=r"record 2 \(line 49\)"):
        names = [m.name for m in qel.read(BAD_BETWEEN_GOOD)]
    assert names == ["caffeine", "ibuprofen"]


def test_raise_stops_at_the_bad_record_after_the_good_ones():
    reader = qel.read(BAD_BETWEEN_GOOD, errors="raise")
    assert next(reader).name == "caffeine"
    with pytest.raises(qel.ReadError) as info:
        next(reader)
    assert (info.value.record, info.value.line) == (2, 49)
    assert "not a number" in info.value.reason
    assert isinstance(info.value, ValueError)
    assert next(reader).name == "ibuprofen"  # the reader goes on after the bad record


ETHANOL = ("ethanol\n  test\n\n  3  2  0  0  0  0  0  0  0  0999 V2000\n"
           "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0\n"
           "    1.5000    0.0000    0.0000 C   0  0  0  0  0  0\n"
           "    2.2500    1.3000    0.0000 O   0  0  0  0  0  0\n"
           "  1  2  1  0\n  2  3  1  0\nM  END\n")


@pytest.mark.parametrize("text", [
    ETHANOL,
    ETHANOL.replace("M  END\n", ""),                                  # cut after the bonds
    ETHANOL.replace("  2  3  1  0\n", ""),                            # a bond line missing
    ETHANOL.replace("    1.5000", "    1.5x00"),                       # not a number
    ETHANOL.replace("  3  2  0", "  0  2  0"),                         # no atoms announced
    ETHANOL.replace(" O   0", " O   0  0  0\nM  CHG  1   3  -1\nX", 1),  # junk where a bond belongs
])
def test_a_molfile_gets_the_verdict_of_the_same_sd_record(text):
    """A molfile, the same text as an SD record and Molecule.from_molblock agree."""
    def verdict(data):
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            try:
                return [(m.record, m.formula, m.bonds) for m in qel.read(io.BytesIO(data), errors="raise")]
            except qel.ReadError as e:
                return (e.record, e.line, e.reason)
    as_mol = verdict(text.encode())
    assert as_mol == verdict(text.encode() + b"$$$$\n")
    try:
        m = qel.Molecule.from_molblock(text)
        assert as_mol == [(1, m.formula, m.bonds)]
    except qel.ReadError as e:
        assert as_mol == (e.record, e.line, e.reason)


def test_fold_hydrogens_keeps_formulas(real_file):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", qel.ReadWarning)
        plain = list(qel.read(real_file))
        folded = list(qel.read(real_file, fold_hydrogens=True))
    # Folding may let a record of more than 63 atoms fit; it loses none.
    assert {m.record for m in plain} <= {m.record for m in folded}
    by_record = {m.record: m for m in plain}
    for m in folded:
        if m.record in by_record:
            p = by_record[m.record]
            assert (m.formula, m.weight) == (p.formula, pytest.approx(p.weight))
            assert m.num_atoms <= p.num_atoms
    assert sum(m.num_atoms for m in folded) <= sum(m.num_atoms for m in plain)


@pytest.mark.parametrize("name", ["binary_junk.sdf", "truncated.sdf", "counts_out_of_range.sdf",
                                  "overlong_lines.sdf", "nonnumeric_fields.sdf",
                                  "missing_terminator.sdf", "bond_to_missing_atom.sdf",
                                  "eleventh_connection.sdf"])
def test_damaged_files_never_crash(name):
    path = need(TEST_DATA / "io" / name)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        try:
            for mol in qel.read(path):
                mol.formula, mol.bonds, mol.to_molblock()
                try:
                    mol.rings()
                except ValueError as e:   # a molecule the table does not hold
                    assert "for now" in str(e)
        except qel.ReadError:
            pass


def test_molecule_outlives_its_reader_and_file(tmp_path):
    path = tmp_path / "copy.sdf"
    path.write_bytes((EXAMPLES / "drugs.sdf").read_bytes())
    with open(path, "rb") as f:
        reader = qel.read(f)
        mol = next(reader)
    del reader
    path.unlink()
    gc.collect()
    assert (mol.name, mol.formula, len(mol.atoms)) == ("caffeine", "C8H10N4O2", 14)
    assert mol.props["CAS_RN"] == "58-08-2"


def test_threads_reading_at_once_get_the_same_records():
    path = need(NCI5K)
    expected = [m.formula for m in qel.read(path)]
    results = [None] * 4

    def work(k):
        results[k] = [m.formula for m in qel.read(path)]
    threads = [threading.Thread(target=work, args=(k,)) for k in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert all(r == expected for r in results)


def test_one_reader_shared_by_threads_reads_each_record_once():
    path = need(NCI5K)
    reader = qel.read(path)
    seen = [[] for _ in range(3)]

    def work(k):
        for mol in reader:
            seen[k].append(mol.offset)
    threads = [threading.Thread(target=work, args=(k,)) for k in range(3)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    offsets = sorted(o for s in seen for o in s)
    assert offsets == [m.offset for m in qel.read(path)]
