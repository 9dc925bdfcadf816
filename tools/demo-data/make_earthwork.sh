#!/bin/sh
# Builds data/odb/geometry/demo_earthwork.geo (shown by data/odb/scene/earthwork.scn): the demo landscape
# with a two-lane road laid in cut and fill along earthwork_road.geo and a river dug along
# earthwork_river.geo, both with vistra-tool road --earthwork. Run from the repository after a build:
#   tools/demo-data/make_earthwork.sh [path/to/vistra-tool]
set -eu
tool=${1:-build/asan/tools/vistra-tool/vistra-tool}
data=data
geo=$data/odb/geometry
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$tool" road --env "$data/odbms.set" "$geo/demo.geo" --centre "$geo/earthwork_road.geo" --section road2lane.geo \
    --earthwork -o "$scratch/road.geo"
"$tool" road --env "$data/odbms.set" "$scratch/road.geo" --centre "$geo/earthwork_river.geo" --section river.geo \
    --width 16 --height 2 --earthwork -o "$scratch/river.geo"
mv "$scratch/river.geo" "$geo/demo_earthwork.geo"
