#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
#   (no mode)   the desktop game and its tests
#   --web       also the browser build's toolchain
#   --web-test  also the browser and the browser driver for the browser test
#   --models    also what tools/make-models.sh needs to rebuild content/Models (Blender and the
#               numpy its glTF exporter uses); neither the game nor its tests need them
#   --fuzz      also clang and its libFuzzer runtime, for make fuzz
set -euo pipefail
pkgs=(build-essential cmake pkg-config libsdl2-dev libepoxy-dev libglm-dev nlohmann-json3-dev
      libstb-dev libtinygltf-dev fonts-dejavu-core googletest libgtest-dev libgmock-dev libbenchmark-dev
      libgl1-mesa-dri libegl-mesa0)
web_test=false
for mode in "$@"; do
  case "$mode" in
    --web) pkgs+=(emscripten node-acorn python3) ;;
    --web-test) pkgs+=(chromium nodejs npm); web_test=true ;;
    --models) pkgs+=(blender python3-numpy) ;;
    --fuzz) pkgs+=(clang libclang-rt-14-dev) ;;
    *) echo "error: unknown mode '$mode' (modes: --web, --web-test, --models, --fuzz)" >&2; exit 2 ;;
  esac
done
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# A Node.js of its own on the PATH serves as well as Debian's.
if $web_test && command -v node >/dev/null && command -v npm >/dev/null; then
  kept=()
  for p in "${missing[@]}"; do [ "$p" = nodejs ] || [ "$p" = npm ] || kept+=("$p"); done
  missing=("${kept[@]+"${kept[@]}"}")
fi
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  SUDO=(sudo)
elif command -v sudo >/dev/null 2>&1; then
  SUDO=(sudo)
else
  echo "error: these packages are missing and neither root nor sudo is available:" >&2
  echo "  ${missing[*]}" >&2
  echo "Install them with your package manager and run make again." >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update
"${SUDO[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
