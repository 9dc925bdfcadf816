#!/usr/bin/env bash
# Builds the release programs and starts Vistra on the bundled data store in data/.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVISTRA_TESTS=OFF >/dev/null
ninja -C build/release

# With a display, the desktop window opens on the demo scene of the bundled data store.
if [[ -n "${DISPLAY:-}" ]]; then
  cd data
  export ORVEN_ENV="$PWD/odbms.set"
  exec ../build/release/src/app/qt/vistra "${@:-odb/scene/demo.scn}"
fi

# Without a display, draw the demo scene offscreen into a picture.
echo "Vistra: no display; drawing the demo scene instead (vistra-tool render)."
out="$PWD/build/release/demo.jpg"
cd data
../build/release/tools/vistra-tool/vistra-tool render --env odbms.set odb/scene/demo.scn -o "$out" "$@"
echo "Vistra: the demo scene is in $out"
