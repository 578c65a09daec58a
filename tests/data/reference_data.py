"""What the reference scripts of this folder share: the data directory (the first argument,
else the shared data beside the source tree), the SD files they read, and the records of one
file as text blocks."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SHARED = (sys.argv[1] if len(sys.argv) > 1
          else os.path.normpath(os.path.join(HERE, "..", "..", "..", "shared", "data")))
if not os.path.isdir(SHARED):
    sys.exit("no data directory %s (give it as the first argument)" % SHARED)
FILES = ["real/bzr.sdf", "real/cdk2.sdf", "real/egfr.sdf", "real/first_200.props.sdf",
         "real/pubchem.200.sdf", "bench/nci5k.sdf"]


def blocks(path):
    """The non-blank text between the "$$$$" lines of an SD file."""
    with open(path, "r", encoding="latin-1") as f:
        text = f.read()
    for p in text.split("$$$$\n"):
        if p.strip():
            yield p
