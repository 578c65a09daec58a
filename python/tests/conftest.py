import os
import pathlib

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
SHARED = pathlib.Path(os.environ.get("QEL_SHARED_DATA_DIR", ROOT.parent / "shared" / "data"))
TEST_DATA = pathlib.Path(os.environ.get("QEL_TEST_DATA_DIR", ROOT / "tests" / "data"))
EXAMPLES = pathlib.Path(os.environ.get("QEL_EXAMPLES_DIR", ROOT / "examples"))
REAL_FILES = sorted((SHARED / "real").glob("*.sdf"))
NCI5K = SHARED / "bench" / "nci5k.sdf"
BAD_BETWEEN_GOOD = TEST_DATA / "io" / "bad_between_good.sdf"


def need(path):
    if not pathlib.Path(path).exists():
        pytest.skip("%s is not here" % path)
    return pathlib.Path(path)


@pytest.fixture(params=[p.name for p in REAL_FILES] or ["none"])
def real_file(request):
    return need(SHARED / "real" / request.param)


def molblock(atoms, bonds, name="q"):
    """A molfile from element symbols and (i, j, type) bonds with 1-based atoms."""
    lines = [name, "  test", "", "%3d%3d  0  0  0  0  0  0  0  0999 V2000" % (len(atoms), len(bonds))]
    for k, sym in enumerate(atoms):
        lines.append("%10.4f%10.4f%10.4f %-3s 0  0  0  0  0  0  0  0  0  0  0  0" % (k, k % 2, 0.0, sym))
    for i, j, t in bonds:
        lines.append("%3d%3d%3d  0" % (i, j, t))
    lines.append("M  END")
    return "\n".join(lines) + "\n"
