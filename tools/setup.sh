#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
# Idempotent and quiet; run by ./play and ./test.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libfmt-dev libsqlite3-dev libpng-dev
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libcpp-httplib-dev libssl-dev zlib1g-dev libbrotli-dev libpugixml-dev
  librsvg2-dev librsvg2-bin
  fonts-comfortaa fonts-dejavu-core
  clang libclang-rt-14-dev
  python3
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# The icon set comes from the npm registry; most machines ship node with npm.
if ! command -v npm >/dev/null 2>&1; then
  missing+=(nodejs npm)
fi

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq >/dev/null
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The icon set the content build packs: fetched once (network), then cached outside the repository.
"$(dirname "$0")/icons/fetch.sh"
