#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
#   --models   also what tools/make-models.sh needs to rebuild content/Models (Blender and the
#              numpy its glTF exporter uses); neither the game nor its tests need them
#   --fuzz     also clang and its libFuzzer runtime, for make fuzz
set -euo pipefail
pkgs=(build-essential cmake pkg-config libsdl2-dev libepoxy-dev libglm-dev nlohmann-json3-dev
      libstb-dev libtinygltf-dev fonts-dejavu-core googletest libgtest-dev libgmock-dev libbenchmark-dev
      libgl1-mesa-dri libegl-mesa0)
for mode in "$@"; do
  case "$mode" in
    --models) pkgs+=(blender python3-numpy) ;;
    --fuzz) pkgs+=(clang libclang-rt-14-dev) ;;
    *) echo "error: unknown mode '$mode' (modes: --models, --fuzz)" >&2; exit 2 ;;
  esac
done
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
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
