#!/usr/bin/env bash
# Installs the icon set pinned in tools/icons/package.json (and its lock) into
# a cache outside the repository, then checks that every file icons.json names
# is there.
#
#   tools/icons/fetch.sh [--offline] [DEST]
#
# DEST defaults to $VIDHOUSE_ICON_CACHE, else ~/.cache/vidhouse/npm-icons.
# tools/setup.sh runs it once with network access; the build runs it with
# --offline, which never touches the network and says what to do when the
# icon set is missing.
#
# Idempotent and quiet: when DEST already holds an install made from the same
# lock file, it only re-checks icons.json and touches no network, so it works
# offline. npm ci checks every download against the lock's integrity hash and
# we never run package scripts.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
offline=0
if [[ "${1:-}" == "--offline" ]]; then
  offline=1
  shift
fi
dest="${1:-${VIDHOUSE_ICON_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vidhouse/npm-icons}}"
stamp="$dest/.vidhouse-lock"

fail() {
  echo "icons: $*" >&2
  exit 1
}

check_mapping() {
  command -v node >/dev/null 2>&1 || fail "node is not installed (apt-get install nodejs) and is needed to read icons.json"
  node - "$here/icons.json" "$dest" <<'JS' || fail "icons.json does not match the installed icon set (see above)"
const fs = require('fs');
const path = require('path');
const [mapFile, dest] = process.argv.slice(2);
let map;
try {
  map = JSON.parse(fs.readFileSync(mapFile, 'utf8'));
} catch (e) {
  console.error(`icons: cannot read ${mapFile}: ${e.message}`);
  process.exit(1);
}
const root = path.resolve(dest, map.root || '');
const seen = new Map();
let bad = 0;
for (const [group, icons] of Object.entries(map.groups || {})) {
  for (const [name, file] of Object.entries(icons)) {
    if (seen.has(name)) {
      console.error(`icons: sprite name ${name} is used in both ${seen.get(name)} and ${group}`);
      bad++;
    }
    seen.set(name, group);
    const full = path.resolve(root, file);
    // Names from icons.json must stay inside the icon set's folder.
    if (!full.startsWith(root + path.sep) || !fs.existsSync(full)) {
      console.error(`icons: ${group}/${name}: no file ${file} in ${root}`);
      bad++;
    }
  }
}
if (seen.size === 0) {
  console.error('icons: icons.json maps no sprite');
  bad++;
}
process.exit(bad ? 1 : 0);
JS
}

if [[ -f "$stamp" ]] && cmp -s "$stamp" "$here/package-lock.json"; then
  check_mapping
  exit 0
fi

# An install made by an older checkout inside the build folder: move it into the cache.
legacy="$root/build/npm-icons"
if [[ "$legacy" != "$dest" && -f "$legacy/.vidhouse-lock" ]] && cmp -s "$legacy/.vidhouse-lock" "$here/package-lock.json"; then
  mkdir -p "$(dirname "$dest")"
  rm -rf "$dest"
  cp -a "$legacy" "$dest"
  check_mapping
  exit 0
fi

if ((offline)); then
  fail "the icon set is not installed in $dest; run tools/setup.sh (or tools/icons/fetch.sh) once with network access"
fi

command -v npm >/dev/null 2>&1 || fail "npm is not installed (apt-get install npm); it is needed once to install the icon set into $dest"

mkdir -p "$dest"
cp "$here/package.json" "$here/package-lock.json" "$dest/"
rm -f "$stamp"
log="$dest/npm-install.log"
if ! (cd "$dest" && npm ci --no-audit --no-fund --ignore-scripts --loglevel=error >"$log" 2>&1); then
  cat "$log" >&2
  fail "could not install the icon set into $dest (is the npm registry reachable? once installed, no network is needed)"
fi
check_mapping
cp "$here/package-lock.json" "$stamp"
