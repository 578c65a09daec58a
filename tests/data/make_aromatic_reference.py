#!/usr/bin/python3
"""Writes tests/data/aromatic_reference.tsv: for the shared real SD files and the benchmark
set, the records that RDKit's aromatic queries for benzene, pyridine and naphthalene match
(1/0 per query), and the records RDKit cannot read ("-"). Records not listed match none.

Run from the project root:  /usr/bin/python3 tests/data/make_aromatic_reference.py
"""
import pathlib

import rdkit
from rdkit import Chem, RDLogger

RDLogger.DisableLog("rdApp.*")
ROOT = pathlib.Path(__file__).resolve().parents[2]
SHARED = ROOT.parent / "shared" / "data"
FILES = sorted((SHARED / "real").glob("*.sdf")) + [SHARED / "bench" / "nci5k.sdf"]
QUERIES = [("benzene", "c1ccccc1"), ("pyridine", "c1ccncc1"), ("naphthalene", "c1ccc2ccccc2c1")]
patterns = [Chem.MolFromSmarts(s) for _, s in QUERIES]

rows = [f"# RDKit {rdkit.__version__}; records not listed match no query",
        "file\trecord\t" + "\t".join(name for name, _ in QUERIES)]
for path in FILES:
    text = path.read_text(errors="replace")
    blocks = text.split("$$$$")
    if blocks and not blocks[-1].strip():
        blocks.pop()
    for index, block in enumerate(blocks, start=1):
        if index > 1:  # the line end after "$$$$"
            block = block[2:] if block.startswith("\r\n") else block[1:]
        mol = Chem.MolFromMolBlock(block)
        rel = path.relative_to(SHARED).as_posix()
        if mol is None:
            rows.append(f"{rel}\t{index}\t" + "\t".join("-" for _ in QUERIES))
            continue
        hits = [int(mol.HasSubstructMatch(p)) for p in patterns]
        if any(hits):
            rows.append(f"{rel}\t{index}\t" + "\t".join(map(str, hits)))
(ROOT / "tests" / "data" / "aromatic_reference.tsv").write_text("\n".join(rows) + "\n")
