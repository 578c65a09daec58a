#!/usr/bin/python3
"""qel's ECFP4 neighbours beside RDKit's Morgan-2 (2048 bits) on nci5k.sdf, and the speed of a
similarity search over fingerprint files.

1. Overlap: for 100 query records (every 50th), the top 10 of `qel similar` over the file's
   FPS fingerprints and the top 10 of RDKit's BulkTanimotoSimilarity; prints the mean share of
   qel's top 10 found in RDKit's.
2. Speed: the FPS file repeated COPIES times (50k fingerprints for 10), one query searched by
   `qel similar` (wall time of the whole run, reading the file included) beside RDKit's
   BulkTanimotoSimilarity over the same number of fingerprints already in memory (CPU time),
   and the time to read the file once (cat to /dev/null) as the bandwidth floor.

Run from the project root:  /usr/bin/python3 bench/similarity_compare.py QEL_TOOL [SDF]
"""
import os
import subprocess
import sys
import tempfile
import time

from rdkit import Chem, DataStructs, RDLogger
from rdkit.Chem import AllChem

RDLogger.DisableLog("rdApp.*")
HERE = os.path.dirname(os.path.abspath(__file__))
tool = sys.argv[1]
sdf = sys.argv[2] if len(sys.argv) > 2 else os.path.normpath(
    os.path.join(HERE, "..", "..", "..", "shared", "data", "bench", "nci5k.sdf"))
COPIES = 10

blocks = [b for b in open(sdf, encoding="latin-1").read().split("$$$$\n") if b.strip()]
tmp = tempfile.mkdtemp()
fps = os.path.join(tmp, "nci5k.fps")
subprocess.run([tool, "fingerprint", "-q", sdf, "-o", fps], check=False)
# FPS ids are names; map qel's record numbers through the order of good records instead.
good = []
for line in subprocess.run([tool, "info", "--tsv", "-q", sdf], capture_output=True, text=True).stdout.splitlines()[1:]:
    if line.endswith("\t"):
        good.append(int(line.split("\t")[0]))

mols = [Chem.MolFromMolBlock(b) for b in blocks]
rd = [AllChem.GetMorganFingerprintAsBitVect(m, 2, nBits=2048) if m is not None else None for m in mols]
valid = [i for i, f in enumerate(rd) if f is not None and (i + 1) in set(good)]
overlaps = []
for q in range(0, 5000, 50)[:100]:
    if rd[q] is None or (q + 1) not in set(good):
        continue
    query = os.path.join(tmp, "q.mol")
    with open(query, "w") as f:
        f.write(blocks[q])
    out = subprocess.run([tool, "similar", query, fps, "--top", "10"], capture_output=True, text=True).stdout
    ours = {good[int(line.split("\t")[1]) - 1] - 1 for line in out.splitlines()[1:]}
    sims = DataStructs.BulkTanimotoSimilarity(rd[q], [rd[i] for i in valid])
    theirs = {valid[k] for k in sorted(range(len(valid)), key=lambda k: -sims[k])[:10]}
    overlaps.append(len(ours & theirs) / 10.0)
print("top-10 overlap with RDKit Morgan-2 over %d queries: %.1f%%" % (len(overlaps), 100 * sum(overlaps) / len(overlaps)))

big = os.path.join(tmp, "big.fps")
lines = open(fps).read().splitlines(True)
header = [l for l in lines if l.startswith("#")]
body = [l for l in lines if not l.startswith("#")]
with open(big, "w") as f:
    f.writelines(header + body * COPIES)
query = os.path.join(tmp, "q.mol")
best = None
for _ in range(3):
    t0 = time.perf_counter()
    subprocess.run([tool, "similar", query, big, "--top", "10"], capture_output=True)
    t = time.perf_counter() - t0
    best = t if best is None else min(best, t)
t0 = time.perf_counter()
subprocess.run(["cat", big], stdout=subprocess.DEVNULL)
read_once = time.perf_counter() - t0
many = [rd[i] for i in valid] * COPIES
rbest = None
for _ in range(3):
    t0 = time.process_time()
    DataStructs.BulkTanimotoSimilarity(rd[valid[0]], many)
    t = time.process_time() - t0
    rbest = t if rbest is None else min(rbest, t)
print("%d fingerprints (%.1f MB of FPS): qel similar %.3f s (whole run), RDKit BulkTanimotoSimilarity %.3f s, "
      "reading the file once %.3f s" % (len(body) * COPIES, os.path.getsize(big) / 1e6, best, rbest, read_once))
