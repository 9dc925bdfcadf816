#!/bin/bash
# The detail-header check on small trees: quiet on a tree that keeps the rule (own sources and own
# tests use the detail headers; same-named headers elsewhere are not mistaken for them), and one
# report naming the file for each way of breaking it.
# Usage: detail_check_test.sh PATH/TO/check-detail-headers.sh
set -u
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
failures=0

put() { # put FILE TEXT
    mkdir -p "$tree/$(dirname "$1")"
    printf '%s\n' "$2" >"$tree/$1"
}

# expect STATUS PATTERN CASE: runs the check and compares its status and (when given) its report.
expect() {
    local out status
    out=$("$check" "$tree" 2>&1)
    status=$?
    if [ "$status" -ne "$1" ]; then
        echo "FAIL $3: status $status, expected $1; output: $out"
        failures=$((failures + 1))
    elif [ -n "$2" ] && ! grep -qE -- "$2" <<<"$out"; then
        echo "FAIL $3: report does not match /$2/: $out"
        failures=$((failures + 1))
    else
        echo "ok   $3"
    fi
}

expect 2 "no src/<library>/detail" "a tree without detail folders is refused"

# A clean tree: library a with internal headers, used by its sources and its tests; library b with
# its own state.h and a public header beside a source that happens to share a name with a's.
put src/a/detail/hidden.h '#pragma once'
put src/a/detail/state.h '#pragma once'
put src/a/a.h '#pragma once'
put src/a/a.cpp '#include "a/a.h"
#include "hidden.h"
#include "state.h"'
put src/a/CMakeLists.txt 'vistra_library(a SOURCES a.cpp)'
put tests/a/a_test.cpp '#include "hidden.h"'
put tests/a/CMakeLists.txt 'target_include_directories(a_tests PRIVATE ${CMAKE_SOURCE_DIR}/src/a/detail)'
put src/b/detail/state.h '#pragma once'
put src/b/b.cpp '#include "a/a.h"
#include "state.h"'
put src/c/hidden.h '#pragma once'
put src/c/c.cpp '#include "hidden.h"'
put tools/t/t.cpp '#include "a/a.h"'
put bench/x.cpp '#include <vector>'
put CMakeLists.txt 'add_subdirectory(src)'
expect 0 "" "a tree that keeps the rule passes"

# Each breach on its own, then taken back.
breachCase() { # breachCase FILE LINE PATTERN CASE
    local saved=
    [ -e "$tree/$1" ] && saved=$(cat "$tree/$1")
    if [ -n "$saved" ]; then put "$1" "$saved"$'\n'"$2"; else put "$1" "$2"; fi
    expect 1 "$3" "$4"
    if [ -n "$saved" ]; then put "$1" "$saved"; else rm "$tree/$1"; fi
}
breachCase src/b/b.cpp '#include "hidden.h"' '^src/b/b\.cpp:3: .*internal to src/a' \
    "another library includes a detail header by name"
breachCase bench/x.cpp '#include <hidden.h>' '^bench/x\.cpp:2: .*internal to src/a' \
    "a benchmark includes a detail header in angle brackets"
breachCase tools/t/t.cpp '#include "a/detail/hidden.h"' '^tools/t/t\.cpp:2: .*by a path through detail/' \
    "a tool reaches a detail header through its path"
breachCase src/a/a.cpp '#include "detail/hidden.h"' '^src/a/a\.cpp:4: .*by a path through detail/' \
    "the library itself includes its detail header by path"
breachCase tests/b/b_test.cpp '#include "hidden.h"' '^tests/b/b_test\.cpp:1: .*internal to src/a' \
    "another library's tests include a detail header"
breachCase tests/b/CMakeLists.txt 'target_include_directories(b_tests PRIVATE ${CMAKE_SOURCE_DIR}/src/a/detail)' \
    '^tests/b/CMakeLists\.txt:1: puts src/a/detail on an include path' \
    "another library's tests put the detail folder on their include path"
breachCase cmake/Helpers.cmake 'include_directories(${CMAKE_SOURCE_DIR}/src/a/detail)' \
    '^cmake/Helpers\.cmake:1: puts src/a/detail' \
    "a shared CMake file puts the detail folder on every include path"
expect 0 "" "the tree passes again once every breach is taken back"

[ "$failures" -eq 0 ]
