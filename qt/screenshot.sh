#!/usr/bin/env bash
# Takes the screenshot of qel-view kept in docs/: the viewer on a real SD file under Xvfb,
# with a substructure query loaded and the pointer over an atom.
#   qt/screenshot.sh [build dir] [SD file] [output png]
# Needs xvfb, xdotool and imagemagick.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
FILE=${2:-../shared/data/real/cdk2.sdf}
OUT=${3:-docs/qel-view.png}
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
# Query: a carbonyl carbon bonded to a nitrogen, O=C-N.
cat > "$TMP/query.mol" <<'MOL'
amide
  qel

  3  2  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0
    0.0000    1.2000    0.0000 O   0  0  0  0  0  0
    1.2000   -0.7000    0.0000 N   0  0  0  0  0  0
  1  2  2  0
  1  3  1  0
M  END
MOL
cat > "$TMP/run.sh" <<SH
#!/usr/bin/env bash
"$BUILD/qt/qel-view" --record ${RECORD:-3} --query "$TMP/query.mol" "$FILE" &
pid=\$!
sleep 3
xdotool mousemove 10 10; sleep 0.3; xdotool mousemove \${HOVER_X:-648} \${HOVER_Y:-374}
sleep 1
import -window root "$OUT"
kill \$pid
SH
chmod +x "$TMP/run.sh"
xvfb-run -a -s "-screen 0 1100x680x24" "$TMP/run.sh"
echo "wrote $OUT"
