#!/bin/sh
# Reads one SD file with qel, RDKit (ForwardSDMolSupplier) and Open Babel, each computing the
# molecular formula of every record, and prints the wall-clock seconds of each.
# Usage: bench/compare_toolkits.sh [QEL_TOOL] [SDF]   (defaults: build/tools/qel/qel, nci5k.sdf)
set -u
here=$(cd "$(dirname "$0")" && pwd)
qel=${1:-$here/../build/tools/qel/qel}
sdf=${2:-$here/../../shared/data/bench/nci5k.sdf}
[ -f "$sdf" ] || { echo "no SD file $sdf (give it as the second argument)" >&2; exit 2; }
py=/usr/bin/python3

seconds() {  # runs "$@", prints elapsed seconds
    start=$(date +%s.%N)
    "$@" > /dev/null 2>&1
    end=$(date +%s.%N)
    echo "$end - $start" | bc
}

echo "file: $sdf ($(wc -c < "$sdf") bytes)"
if [ -x "$qel" ]; then
    echo "qel info --tsv:                    $(seconds "$qel" info --tsv --quiet "$sdf") s"
fi
if $py -c "import rdkit" 2>/dev/null; then
    t=$(seconds $py -c "
import sys
from rdkit import Chem, RDLogger
from rdkit.Chem.rdMolDescriptors import CalcMolFormula
RDLogger.DisableLog('rdApp.*')
n = 0
for m in Chem.ForwardSDMolSupplier(open(sys.argv[1], 'rb')):
    if m is not None:
        CalcMolFormula(m); n += 1
" "$sdf")
    echo "RDKit ForwardSDMolSupplier:        $t s"
fi
if command -v obabel > /dev/null; then
    echo "Open Babel (obabel --append formula): $(seconds obabel "$sdf" -otxt --append formula) s"
fi
