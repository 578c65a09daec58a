#!/usr/bin/python3
"""qel's ECFP4 neighbours beside RDKit's Morgan-2 (2048 bits) on nci5k.sdf, and the speed of a
similarity search over 50k fingerprints, qel beside RDKit in one process.

1. Overlap: for 100 query records (every 50th), the top 10 of `qel similar` over the file's
   FPS fingerprints beside RDKit's top 10 by BulkTanimotoSimilarity. Two figures: the strict
   share of qel's top 10 found in RDKit's top 10 (ties at RDKit's 10th place cut arbitrarily),
   and the tie-tolerant share: a qel neighbour counts when its RDKit similarity reaches RDKit's
   10th best (it could stand in RDKit's top 10 with ties broken another way).
2. Speed: the FPS file repeated COPIES times (50k fingerprints for 10) read into a
   qel.FingerprintSet; the same queries searched for their top 10 by FingerprintSet.search (one
   thread, and every core) and by RDKit's BulkTanimotoSimilarity over the same 50k fingerprints
   as ExplicitBitVects (CPU time, best of 3, the same 20 queries), plus the whole `qel similar`
   run over the FPS file (wall time, reading included) and reading the file once (cat).

Run from the project root, with the Python module built:
  PYTHONPATH=build/python /usr/bin/python3 bench/similarity_compare.py build/tools/qel/qel [SDF]
"""
import os
import subprocess
import sys
import tempfile
import time

from rdkit import Chem, DataStructs, RDLogger
from rdkit.Chem import AllChem

import qel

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
good_set = set(good)

mols = [Chem.MolFromMolBlock(b) for b in blocks]
rd = [AllChem.GetMorganFingerprintAsBitVect(m, 2, nBits=2048) if m is not None else None for m in mols]
valid = [i for i, f in enumerate(rd) if f is not None and (i + 1) in good_set]
strict, tolerant = [], []
for q in range(0, 5000, 50)[:100]:
    if rd[q] is None or (q + 1) not in good_set:
        continue
    query = os.path.join(tmp, "q.mol")
    with open(query, "w") as f:
        f.write(blocks[q])
    out = subprocess.run([tool, "similar", query, fps, "--top", "10"], capture_output=True, text=True).stdout
    ours = [good[int(line.split("\t")[1]) - 1] - 1 for line in out.splitlines()[1:]]
    sims = DataStructs.BulkTanimotoSimilarity(rd[q], [rd[i] for i in valid])
    rdsim = {valid[k]: sims[k] for k in range(len(valid))}
    order = sorted(range(len(valid)), key=lambda k: -sims[k])
    theirs = {valid[k] for k in order[:10]}
    tenth = sims[order[9]]
    strict.append(len(set(ours) & theirs) / 10.0)
    tolerant.append(sum(1 for r in ours if rdsim.get(r, 0.0) >= tenth) / 10.0)
print("top-10 overlap with RDKit Morgan-2 over %d queries: %.1f%% strict, %.1f%% tie-tolerant"
      % (len(strict), 100 * sum(strict) / len(strict), 100 * sum(tolerant) / len(tolerant)))

big = os.path.join(tmp, "big.fps")
lines = open(fps).read().splitlines(True)
header = [l for l in lines if l.startswith("#")]
body = [l for l in lines if not l.startswith("#")]
with open(big, "w") as f:
    f.writelines(header + body * COPIES)
fpset = qel.FingerprintSet.read_fps(big)
queries = [bytes.fromhex(body[k].split("\t")[0]) for k in range(0, len(body), len(body) // 20)][:20]


def best_of(n, fn, clock):
    best = None
    for _ in range(n):
        t0 = clock()
        fn()
        t = clock() - t0
        best = t if best is None else min(best, t)
    return best


qel1 = best_of(3, lambda: [fpset.search(q, 10) for q in queries], time.process_time) / len(queries)
qelall = best_of(3, lambda: [fpset.search(q, 10, threads=0) for q in queries], time.perf_counter) / len(queries)
many = [rd[i] for i in valid] * COPIES
rdq = []
for q in queries:
    bv = DataStructs.ExplicitBitVect(2048)
    for bit in range(2048):
        if q[bit // 8] >> (bit % 8) & 1:
            bv.SetBit(bit)
    rdq.append(bv)


def rdkit_top10():
    for q in rdq:
        s = DataStructs.BulkTanimotoSimilarity(q, many)
        sorted(range(len(s)), key=lambda k: -s[k])[:10]


def rdkit_bulk():
    for q in rdq:
        DataStructs.BulkTanimotoSimilarity(q, many)


rdbulk = best_of(3, rdkit_bulk, time.process_time) / len(queries)
rdtop = best_of(1, rdkit_top10, time.process_time) / len(queries)
print("%d fingerprints per search, %d queries: qel FingerprintSet.search %.2f ms (1 thread, CPU), "
      "%.2f ms (every core, wall); RDKit BulkTanimotoSimilarity %.2f ms (CPU; %.2f ms with the top 10 "
      "sorted out): %.0fx" % (len(fpset), len(queries), 1e3 * qel1, 1e3 * qelall, 1e3 * rdbulk,
                            1e3 * rdtop, rdbulk / qel1))
query = os.path.join(tmp, "q.mol")
run = best_of(3, lambda: subprocess.run([tool, "similar", query, big, "--top", "10"], capture_output=True),
              time.perf_counter)
read_once = best_of(3, lambda: subprocess.run(["cat", big], stdout=subprocess.DEVNULL), time.perf_counter)
print("qel similar over the %.1f MB FPS file: %.3f s (whole run, wall), reading the file once (cat) %.3f s"
      % (os.path.getsize(big) / 1e6, run, read_once))
