#!/usr/bin/env bash
# Records every level's solution (content/LevelN/track.json, the hints' source) by playing its
# walkthrough with the autoplayer. Run after `make`; the recording is deterministic, and a test
# fails when a shipped solution no longer matches what this command gives.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/papershards
[ -x "$bin" ] || { echo "build the game first: make" >&2; exit 1; }
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
# The numbered levels, and the fixture levels whose hints are tested.
for walk in content/Walkthroughs/Level[0-9]*.jsonc content/Walkthroughs/LevelOrigami.jsonc; do
  name=$(basename "$walk" .jsonc)
  "$bin" --headless --autoplay --record --scene "$name" --data-dir "$data/$name"
done
