#!/usr/bin/env bash
# Renders every level's menu preview (content/LevelN/preview.png) from its start view.
# Run after `make`; the pictures are reproducible, so a diff shows a real change of the scene.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/papershards
[ -x "$bin" ] || { echo "build the game first: make" >&2; exit 1; }
for scene in content/Scenes/Level[0-9]*.jsonc; do
  name=$(basename "$scene" .jsonc)
  "$bin" --offscreen --scene "$name" --make-preview
done
