#!/usr/bin/env bash
# Makes every committed picture (docs/images/*.png) again from the test that
# draws it. The tests compare what they draw with the committed pictures and
# fail when one differs; after a change that alters a screen, run this, read
# the changed pictures (git status docs/images) and commit them with the change.
#   tools/update_pictures.sh            build the ci preset, then run the picture tests
#   JOBS=4 tools/update_pictures.sh     build and test jobs (on a shared machine)
set -euo pipefail
cd "$(dirname "$0")/.."

jobs="${JOBS:-8}"
cmake --preset ci >/dev/null
cmake --build --preset ci -j "$jobs"
# Every end-to-end test runs: a picture's test may also make others on the way.
status=0
VIDHOUSE_UPDATE_PICTURES=1 ctest --preset ci -L e2e -j "$jobs" || status=$?
# The check that every committed picture has its test, and the pictures as written.
ctest --preset ci -R '^DocPictures\.' || status=$?
git status --short -- docs/images
if [ "$status" -ne 0 ]; then
  echo "update_pictures: some tests failed (above); the pictures they draw may be missing or wrong" >&2
fi
exit "$status"
