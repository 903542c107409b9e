#!/usr/bin/env bash
# Starts the game in a window when a display is there, otherwise runs a headless demo.
set -euo pipefail
bin="$1"; shift || true
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin" "$@"
fi
echo "No display found: running the headless demo." >&2
exec "$bin" --headless --demo "$@"
