#!/usr/bin/python3
"""Writes inchi_reference.tsv: Open Babel's standard InChIKey of every record of the real SD
files and of the benchmark set, for the InChI cross-check (tests/inchi/obabel_reference_test.cpp).

Columns: file, record (1-based), inchikey ("-" when Open Babel gives none for the record).

Each record goes to one `obabel -isdf -oinchi -xK` run per file with its first line replaced by its
record number, so that every output line names the record it belongs to.

Run from the repository root:  /usr/bin/python3 tests/data/make_inchi_reference.py [DATA_DIR]
(DATA_DIR defaults to the shared data beside the source tree.)
"""
import os
import subprocess
import sys

from reference_data import FILES, HERE, SHARED, blocks


def numbered(path):
    """The records of an SD file with their name lines replaced by 1, 2, 3, ..."""
    out = []
    for i, block in enumerate(blocks(path), start=1):
        lines = block.split("\n")
        lines[0] = str(i)
        out.append("\n".join(lines) + "$$$$\n")
    return "".join(out), i


def obabel(text, options):
    """Output lines of obabel on an SD text, as a dict record -> first field."""
    run = subprocess.run(["obabel", "-isdf", "-oinchi", "-xt", "-xw"] + options,
                         input=text.encode("latin-1"), capture_output=True, check=False)
    found = {}
    for line in run.stdout.decode("ascii", "replace").splitlines():
        parts = line.split()
        if len(parts) >= 2 and parts[-1].isdigit():
            found[int(parts[-1])] = parts[0]
    return found


def main():
    out = os.path.join(HERE, "inchi_reference.tsv")
    with open(out, "w") as f:
        f.write("file\trecord\tinchikey\n")
        for name in FILES:
            text, count = numbered(os.path.join(SHARED, name))
            keys = obabel(text, ["-xK"])
            for i in range(1, count + 1):
                f.write(f"{name}\t{i}\t{keys.get(i, '-')}\n")
    print("wrote", out, file=sys.stderr)


if __name__ == "__main__":
    main()
