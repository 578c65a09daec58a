#!/bin/sh
# Reading + formula of nci50k (nci5k.sdf ten times over, made in a temporary file) as a whole
# process, in interleaved rounds: this tree's `qel info -j 1`, the `qel info` of another build
# (an older commit, to compare with), and RDKit's ForwardSDMolSupplier with CalcMolFormula.
# Prints each run's wall-clock seconds, CPU seconds (user + system: the figure to compare on a
# shared machine) and peak memory (max RSS), the median of each, and the
# peak memory of this tree's tool on nci5k and on nci50k (reading streams: it should not grow
# with the file).
# Usage: bench/read_process.sh NEW_QEL [OLD_QEL] [ROUNDS]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
new=${1:?usage: read_process.sh NEW_QEL [OLD_QEL] [ROUNDS]}
old=${2:-}
rounds=${3:-5}
nci=${QEL_SHARED_DATA_DIR:-$here/../../shared/data}/bench/nci5k.sdf
[ -f "$nci" ] || { echo "no $nci (set QEL_SHARED_DATA_DIR)" >&2; exit 2; }
py=/usr/bin/python3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
big=$tmp/nci50k.sdf
for _ in 1 2 3 4 5 6 7 8 9 10; do cat "$nci"; done > "$big"
cat > "$tmp/read_rdkit.py" <<'EOF'
import sys
from rdkit import Chem, RDLogger
from rdkit.Chem.rdMolDescriptors import CalcMolFormula
RDLogger.DisableLog('rdApp.*')
for m in Chem.ForwardSDMolSupplier(open(sys.argv[1], 'rb')):
    if m is not None:
        CalcMolFormula(m)
EOF

run() {  # name, command...: prints "name wall_s cpu_s maxrss_kb"
    name=$1
    shift
    # A tool exits 1 when the file holds bad records; the time is still the reading's.
    /usr/bin/time -f "%e %U %S %M" -o "$tmp/t" "$@" > /dev/null 2> "$tmp/err" || true
    tail -n 1 "$tmp/t" | awk -v n="$name" '{printf "%s %s %.2f %s\n", n, $1, $2 + $3, $4}'
    grep -q "non-zero" "$tmp/t" && echo "($name: $(tail -n 1 "$tmp/err"))" >&2
    return 0
}

echo "file: nci50k, $(wc -c < "$big") bytes"
for r in $(seq "$rounds"); do
    run new "$new" info -j 1 --tsv --quiet "$big"
    [ -n "$old" ] && run old "$old" info --tsv --quiet "$big"
    [ "$r" -le 2 ] && run rdkit $py "$tmp/read_rdkit.py" "$big"
done | tee "$tmp/runs"
echo "medians (wall s, CPU s, max RSS kB):"
for name in new old rdkit; do
    grep "^$name " "$tmp/runs" | sort -k3 -n | awk -v n="$name" \
        '{w[NR]=$2; c[NR]=$3; m[NR]=$4} END {k=int((NR+1)/2); if (NR) print "  " n, w[k], c[k], m[k]}'
done
echo "peak memory of the new tool, nci5k vs nci50k:"
run nci5k "$new" info -j 1 --tsv --quiet "$nci"
run nci50k "$new" info -j 1 --tsv --quiet "$big"
