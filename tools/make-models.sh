#!/usr/bin/env bash
# Rebuilds every model of content/Models from its script in tools/models/ with Blender, run
# headless. The built files are committed: the game and its tests never need Blender.
#   tools/make-models.sh            all models
#   tools/make-models.sh chest palm only these
#   OUT=/tmp/m tools/make-models.sh  into another folder (to compare two runs)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/install-deps.sh" --models
out="${OUT:-$here/../content/Models}"
mkdir -p "$out"
if [ $# -gt 0 ]; then
  scripts=()
  for n in "$@"; do scripts+=("$here/models/$n.py"); done
else
  scripts=()
  for f in "$here"/models/*.py; do [ "$(basename "$f")" = common.py ] || scripts+=("$f"); done
fi
for f in "${scripts[@]}"; do
  [ -f "$f" ] || { echo "error: no model script $f" >&2; exit 1; }
  log="$(mktemp)"
  # The exporter stamps nothing that changes between runs; hash seeds and threads are pinned so
  # Python's own ordering cannot either.
  if ! PYTHONHASHSEED=0 blender -b --factory-startup -t 1 --python-exit-code 1 --python "$f" -- "$out" >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    echo "error: $(basename "$f") failed" >&2
    exit 1
  fi
  grep '^wrote ' "$log" || true
  rm -f "$log"
done
