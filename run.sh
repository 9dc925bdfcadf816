#!/usr/bin/env bash
# Builds the release programs and starts Vistra on the bundled data store in data/.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVISTRA_TESTS=OFF >/dev/null
ninja -C build/release

# The desktop window is not part of the program yet: until it is, show what the program reads from
# the bundled data store's environment file.
echo "Vistra: the desktop window is not built yet; showing the environment of data/ (vistra-tool env)."
cd data
exec ../build/release/tools/vistra-tool/vistra-tool env --env odbms.set "$@"
