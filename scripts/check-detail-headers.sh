#!/bin/bash
# Checks that a library's internal headers (its detail/ folder) are used only by the library's own
# sources and its own tests:
#  - a detail header is included by its bare name ("state.h"), never by a path through detail/
#    (that path would reach it through the public src/ include directory);
#  - a file outside src/<library>/ and tests/<library>/ does not include a detail header of that
#    library by name (unless a header of that name sits beside the file);
#  - no CMake file outside those two folders puts src/<library>/detail on an include path.
# Usage: check-detail-headers.sh [SOURCE_TREE]   (default: the tree this script is in)
# Exit status 0 when the tree keeps to this, 1 with one line per breach, 2 when the tree has no
# library with a detail/ folder (most likely the wrong directory was given).
set -u
root=${1:-"$(dirname "$0")/.."}
cd "$root" || exit 2

# Library folders below src/ that have a detail/ folder; longest first so that nested folders win.
mapfile -t libs < <(find src -type d -name detail -printf '%h\n' 2>/dev/null | sed 's|^src/||' | sort -r)
if [ ${#libs[@]} -eq 0 ]; then
    echo "check-detail-headers: no src/<library>/detail folder under $(pwd)" >&2
    exit 2
fi

status=0
breach() {
    echo "$1" >&2
    status=1
}

# Sets `owner` to the library whose sources or tests hold the file, or to nothing.
ownerOf() {
    local lib
    owner=
    for lib in "${libs[@]}"; do
        case $1 in
        src/"$lib"/* | tests/"$lib"/*)
            owner=$lib
            return
            ;;
        esac
    done
}

dirs=()
for d in src tools bench tests; do [ -d "$d" ] && dirs+=("$d"); done

includeLine='^[[:space:]]*#[[:space:]]*include[[:space:]]*["<][^">]+[">]'
while IFS=: read -r file line text; do
    [[ $text =~ include[[:space:]]*[\"\<]([^\">]+) ]] || continue
    name=${BASH_REMATCH[1]}
    case $name in
    detail/* | */detail/*)
        breach "$file:$line: includes \"$name\" by a path through detail/; a library includes its own internal headers by bare name, and no other code includes them"
        continue
        ;;
    */*) continue ;;
    esac
    [ -e "${file%/*}/$name" ] && continue
    ownerOf "$file"
    [ -n "$owner" ] && [ -e "src/$owner/detail/$name" ] && continue
    for lib in "${libs[@]}"; do
        if [ -e "src/$lib/detail/$name" ]; then
            breach "$file:$line: includes \"$name\", internal to src/$lib (src/$lib/detail); use a public header of src/$lib or make this one public"
        fi
    done
done < <(grep -rnE --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' --include='*.c' \
    "$includeLine" "${dirs[@]}")

cmakeFiles=()
while IFS= read -r f; do cmakeFiles+=("$f"); done < <(
    find . -maxdepth 1 -name CMakeLists.txt
    find "${dirs[@]}" cmake -name CMakeLists.txt -o -name '*.cmake' 2>/dev/null
)
for lib in "${libs[@]}"; do
    [ ${#cmakeFiles[@]} -eq 0 ] && break
    while IFS=: read -r file line text; do
        file=${file#./}
        case $file in
        src/"$lib"/* | tests/"$lib"/*) continue ;;
        esac
        breach "$file:$line: puts src/$lib/detail on an include path; only src/$lib and tests/$lib may"
    done < <(grep -nE "(^|[/{}])$lib/detail([/[:space:])\"]|\$)" "${cmakeFiles[@]}" /dev/null)
done

exit $status
