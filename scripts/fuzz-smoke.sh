#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a short, fixed number of inputs, starting
# from the seeds in tests/fuzz/seeds/<target>. Longer runs: build/fuzz/tests/fuzz/<target> -max_total_time=600
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${FUZZ_RUNS:-20000}
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DVISTRA_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build/fuzz fuzz_targets

artifacts=build/fuzz/artifacts
mkdir -p "$artifacts"
for target in build/fuzz/tests/fuzz/fuzz_*; do
  [[ -x "$target" ]] || continue
  name=$(basename "$target")
  corpus=$(mktemp -d)
  seeds=tests/fuzz/seeds/$name
  # The picture target with the program's own size bounds runs under a memory limit: a small file
  # that still gets a picture of 16384 x 16384 (1 GiB) allocated is a failure.
  limits=()
  [[ $name == fuzz_picture_sizes ]] && limits=(-rss_limit_mb=2048 -malloc_limit_mb=1000)
  echo "fuzz: $name ($runs inputs)"
  if [[ -d "$seeds" ]]; then
    "$target" -runs="$runs" -max_len=4096 "${limits[@]}" -artifact_prefix="$artifacts/" "$corpus" "$seeds" >/dev/null 2>"$corpus.log" || { cat "$corpus.log"; exit 1; }
  else
    "$target" -runs="$runs" -max_len=4096 "${limits[@]}" -artifact_prefix="$artifacts/" "$corpus" >/dev/null 2>"$corpus.log" || { cat "$corpus.log"; exit 1; }
  fi
  rm -rf "$corpus" "$corpus.log"
done
