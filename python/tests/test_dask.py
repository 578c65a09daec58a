import io
import random
import warnings

import dask
import fsspec
import pytest

import qel
import qel.dask
from conftest import BAD_BETWEEN_GOOD, EXAMPLES, NCI5K, SHARED, need


def row(mol):
    return (mol.offset, mol.name, mol.formula, round(mol.weight, 6), len(mol.rings()))


def plain_rows(path):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", qel.ReadWarning)
        return [row(m) for m in qel.read(path)]


def bag_rows(path, blocksize, errors="skip"):
    with dask.config.set(scheduler="synchronous"), warnings.catch_warnings():
        warnings.simplefilter("ignore", qel.ReadWarning)
        return qel.dask.read_sdf(path, blocksize=blocksize, func=row, errors=errors).compute()


def part_rows(path, blocksize):
    """The rows of every partition, read one after another without a scheduler."""
    fs = fsspec.filesystem("file")
    size = path.stat().st_size
    rows = []
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", qel.ReadWarning)
        for start, end in qel.dask._ranges(size, blocksize):
            rows += qel.dask._read_part(fs, str(path), start, end, size, row, "skip")
    return rows


@pytest.fixture(scope="module")
def mixed_files(tmp_path_factory):
    """One SD file with every line ending, blank lines and a bad record between good ones."""
    base = (EXAMPLES / "drugs.sdf").read_bytes() + BAD_BETWEEN_GOOD.read_bytes()
    out = {}
    d = tmp_path_factory.mktemp("sd")
    for name, nl in [("lf", b"\n"), ("crlf", b"\r\n"), ("cr", b"\r")]:
        p = d / (name + ".sdf")
        p.write_bytes(base.replace(b"\n", nl))
        out[name] = p
    unterminated = d / "unterminated.sdf"
    unterminated.write_bytes(base.rstrip(b"\n$"))
    out["unterminated"] = unterminated
    return out


@pytest.mark.parametrize("kind", ["lf", "crlf", "cr", "unterminated"])
def test_every_cut_reads_every_record_once(mixed_files, kind):
    path = mixed_files[kind]
    expected = plain_rows(path)
    assert len(expected) >= 5
    size = path.stat().st_size
    rng = random.Random(7)
    sizes = sorted({1, 2, 3, 5, 7, size // 2, size - 1, size, size + 10} |
                   {rng.randint(1, size) for _ in range(40)})
    for blocksize in sizes:
        assert part_rows(path, blocksize) == expected, blocksize
    assert bag_rows(path, size // 3) == expected


def test_cut_exactly_at_record_boundaries(mixed_files):
    path = mixed_files["lf"]
    data = path.read_bytes()
    expected = plain_rows(path)
    ends = [i + 5 for i in range(len(data)) if data.startswith(b"$$$$\n", i)]
    with fsspec.open(str(path), "rb") as f:
        for e in ends:
            assert qel.dask.record_boundary(f, e, len(data)) == e
            assert qel.dask.record_boundary(f, e - 1, len(data)) == e
            assert qel.dask.record_boundary(f, e + 1, len(data)) in ends + [len(data)]
    first_record_lengths = ends[0]
    assert bag_rows(path, first_record_lengths) == expected


@pytest.mark.parametrize("data, start, starts_line, complete, expected", [
    (b"x\n$$$$\nnext", 0, True, True, 7),
    (b"x\n$$$$\r\nnext", 0, True, True, 8),
    (b"$$$$\rnext", 0, True, True, 5),
    (b"$$$$\nx", 0, False, True, None),    # cut inside a line: no line start at 0
    (b"x\n$$$$", 0, True, False, None),    # its line end may be "x" still
    (b"x\n$$$$\r", 0, True, False, None),  # an LF may follow
    (b"x\n$$$$\n$$$$\n", 8, True, True, 12),
    (b"$$$$$\n $$$$\n", 0, True, True, None),
])
def test_sd_record_boundary_is_the_readers(data, start, starts_line, complete, expected):
    assert qel.sd_record_boundary(data, start, starts_line, complete) == expected


def test_errors_raise_fails_the_part_and_report_lists_the_bad_record():
    with pytest.raises(qel.ReadError, match="not a number"):
        bag_rows(BAD_BETWEEN_GOOD, 10_000, errors="raise")
    for blocksize in (500, 1500, 10_000):
        items = bag_rows(BAD_BETWEEN_GOOD, blocksize, errors="report")
        bad = [x for x in items if isinstance(x, qel.dask.BadRecord)]
        assert [x[1] for x in items if not isinstance(x, qel.dask.BadRecord)] == \
               ["caffeine", "ibuprofen"]
        assert len(bad) == 1 and "not a number" in bad[0].reason
        assert items.index(bad[0]) == 1
    with pytest.raises(ValueError):
        qel.dask.read_sdf(BAD_BETWEEN_GOOD, errors="ignore")


def test_fsspec_urls_and_molecule_bags():
    data = (EXAMPLES / "drugs.sdf").read_bytes()
    with fsspec.open("memory://qel-test/drugs.sdf", "wb") as f:
        f.write(data)
    with dask.config.set(scheduler="synchronous"):
        bag = qel.dask.read_sdf("memory://qel-test/drugs.sdf", blocksize=300)
        mols = bag.compute()
        local = qel.dask.read_sdf("file://" + str(EXAMPLES / "drugs.sdf"), blocksize=None)
        assert local.npartitions == 1
        assert [m.formula for m in local.compute()] == [m.formula for m in mols]
    assert bag.npartitions >= 3
    assert [m.name for m in mols] == [m.name for m in qel.read(io.BytesIO(data))]
    with pytest.raises(FileNotFoundError):
        qel.dask.read_sdf("/nonexistent/*.sdf")


def test_fold_hydrogens_and_big_molecules():
    path = need(SHARED / "real" / "egfr.sdf")
    with dask.config.set(scheduler="synchronous"):
        for fold in (False, True):
            got = qel.dask.read_sdf(path, blocksize=200_000, fold_hydrogens=fold,
                                    func=lambda m: (m.offset, m.num_atoms, m.formula)).compute()
            assert got == [(m.offset, m.num_atoms, m.formula)
                           for m in qel.read(path, fold_hydrogens=fold)]
            assert (max(n for _, n, _ in got) > 63) is not fold


def test_local_cluster_of_two_processes_equals_one_plain_pass():
    distributed = pytest.importorskip("distributed")
    path = need(NCI5K)
    expected = plain_rows(path)
    blocksize = path.stat().st_size // 4 + 1
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster, \
            distributed.Client(cluster):
        bag = qel.dask.read_sdf(path, blocksize=blocksize, func=row)
        assert bag.npartitions >= 4
        rows = bag.compute()
        mols = qel.dask.read_sdf(path, blocksize=blocksize).take(5, npartitions=1)
    offsets = [r[0] for r in rows]
    assert len(set(offsets)) == len(offsets)
    assert sorted(rows) == expected
    assert [row(m) for m in mols] == expected[:5]


def test_example_script_writes_one_csv_in_file_order(tmp_path):
    import csv
    import os
    import subprocess
    import sys
    script = EXAMPLES / "dask_formulas.py"
    out = tmp_path / "out.csv"
    env = dict(os.environ)
    run = subprocess.run([sys.executable, str(script), str(BAD_BETWEEN_GOOD), "--workers", "1",
                          "--blocksize", "1000", "-o", str(out)], capture_output=True, text=True,
                         env=env, timeout=300)
    assert run.returncode == 1 and "record 2: a field of atom line 1 is not a number" in run.stderr
    rows = list(csv.DictReader(out.open()))
    assert [(r["record"], r["name"], r["formula"]) for r in rows] == \
           [("1", "caffeine", "C8H10N4O2"), ("3", "ibuprofen", "C13H18O2")]
    assert rows[0]["rings"] == "2" and rows[0]["NCON"] == "1"
    good = subprocess.run([sys.executable, str(script), str(EXAMPLES / "drugs.sdf"), "--workers",
                           "1", "-o", str(out)], capture_output=True, text=True, env=env,
                          timeout=300)
    assert good.returncode == 0, good.stderr
    assert [r["name"] for r in csv.DictReader(out.open())] == ["caffeine", "aspirin", "ibuprofen"]
    bad = subprocess.run([sys.executable, str(script), str(tmp_path / "missing.sdf"), "-o",
                          str(tmp_path / "x.csv")], capture_output=True, text=True, env=env)
    assert bad.returncode == 1 and "missing.sdf" in bad.stderr
