"""Randomly damaged input: no crash, and the same verdict on every path that reads the text."""
import io
import random
import warnings

import pytest

import qel
import qel.dask
from conftest import EXAMPLES


def outcome(read):
    rows, problems = [], []
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        try:
            for m in read():
                rows.append((m.record, m.offset, m.name, m.formula, m.bonds, m.props))
        except qel.ReadError as e:
            problems.append(("error", str(e).split(": ", 1)[-1]))
    problems += [str(w.message).split(": ", 1)[-1] for w in caught]
    return rows, problems


def mutate(data, rng):
    lines = data.split(b"\n")
    for _ in range(rng.randint(1, 4)):
        k = rng.randrange(len(lines))
        choice = rng.randrange(5)
        if choice == 0:
            del lines[k]
        elif choice == 1:
            lines.insert(k, lines[rng.randrange(len(lines))])
        elif choice == 2 and lines[k]:
            i = rng.randrange(len(lines[k]))
            lines[k] = lines[k][:i] + bytes([rng.randrange(256)]) + lines[k][i + 1:]
        elif choice == 3:
            lines[k] = lines[k][: rng.randrange(len(lines[k]) + 1)]
        else:
            lines.insert(k, b"$$$$")
    return b"\n".join(lines)


def test_damaged_sd_files_read_alike_on_every_path(tmp_path):
    rng = random.Random(16)
    base = (EXAMPLES / "drugs.sdf").read_bytes()
    path = tmp_path / "damaged.sdf"
    for _ in range(300):
        data = mutate(base, rng)
        path.write_bytes(data)
        by_path = outcome(lambda: qel.read(path))
        by_file = outcome(lambda: qel.read(io.BytesIO(data)))
        assert by_path == by_file
        # An SD file (as detected) reads the same as one part of it on a Dask worker.
        if b"\n$$$$\n" in data and by_path[1][:1] != [("error", "not a structure file")]:
            by_part = outcome(lambda: qel._qel._read_sd_part(data, 0, str(path)))
            assert by_part[0] == by_path[0]


@pytest.mark.parametrize("seed", range(3))
def test_random_text_never_crashes(seed):
    rng = random.Random(seed)
    alphabet = "CHNOSPFClBrI()[]0123456789.+-· DTxy\u00b7"
    for _ in range(2000):
        text = "".join(rng.choice(alphabet) for _ in range(rng.randint(0, 14)))
        try:
            f = qel.Formula(text)
            assert qel.Formula(f.hill) == f
        except ValueError:
            pass
        blob = bytes(rng.randrange(256) for _ in range(rng.randint(0, 200)))
        try:
            qel.Molecule.from_molblock(blob)
        except qel.ReadError:
            pass
