#!/bin/sh
# The layer check must catch planted faults: in a copy of src/, a room that
# includes a room of its own layer which already includes it (views/editor
# and views/panes, a helpers room and helpers/ui), a ring of three rooms,
# and an include that points up each fail the check (exit 1) with their
# message; the copy as it is, and a chain of rooms that is no ring, pass.
# Usage: tests/scripts/check-layers-planted.sh repo-dir
set -u
repo="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# (src/. so that a linked src is copied, never written through)
fresh() { rm -rf "$work/src" && mkdir "$work/src" && cp -R "$repo/src/." "$work/src/"; }
check() { out=$(sh "$repo/scripts/check-layers" "$work" 2>&1); rc=$?; }
# expect_fail what pattern: the check fails and says pattern.
expect_fail() {
    check
    if [ "$rc" -ne 1 ] || ! printf '%s\n' "$out" | grep -q -- "$2"; then
        echo "not caught (exit $rc): $1"
        printf '%s\n' "$out"
        exit 1
    fi
}
expect_pass() {
    check
    if [ "$rc" -ne 0 ]; then
        echo "refused (exit $rc): $1"
        printf '%s\n' "$out"
        exit 1
    fi
}
# plant_back from-folder to-folder: a file of to-folder includes a header of
# from-folder, so that an existing include from-folder -> to-folder is
# answered by one the other way.
plant_back() {
    header=$(cd "$work/src" && ls "$1"/*.h | head -n 1)
    target=$(cd "$work/src" && ls "$2"/*.cpp | head -n 1)
    printf '\n#include "%s"\n' "$header" >> "$work/src/$target"
}

fresh
expect_pass "the unchanged copy"

# Two rooms of the views layer that already include each other one way.
fresh
grep -q '#include "views/editor/' "$work"/src/views/panes/*.cpp || { echo "views/panes no longer includes views/editor"; exit 1; }
plant_back views/panes views/editor
expect_fail "views/editor includes views/panes back" 'mutual: views/editor <-> views/panes'

fresh
plant_back views/dialogs views/controls
expect_fail "views/controls includes views/dialogs back" 'mutual: views/controls <-> views/dialogs'

# A room of the ground floor that includes its ui/ room back.
fresh
used=$(cd "$work/src" && grep -rhoE '#include "helpers/[^"]*/[^"/]*\.h"' helpers/ui | grep -v '"helpers/ui/' |
       sed -E 's|#include "(.*)/[^/]*"|\1|' | head -n 1)
[ -n "$used" ] || used=helpers
plant_back helpers/ui "$used"
expect_fail "$used includes helpers/ui back" "mutual: $used <-> helpers/ui"

# Three rooms in a ring, none of which includes another directly both ways.
fresh
floor=helpers
for room in ringa ringb ringc; do mkdir -p "$work/src/$floor/$room"; done
printf '#pragma once\n#include "%s"\n' "$floor/ringb/B.h" > "$work/src/$floor/ringa/A.h"
printf '#pragma once\n#include "%s"\n' "$floor/ringc/C.h" > "$work/src/$floor/ringb/B.h"
printf '#pragma once\n' > "$work/src/$floor/ringc/C.h"
expect_pass "a chain of three rooms"
printf '#include "%s"\n' "$floor/ringa/A.h" >> "$work/src/$floor/ringc/C.h"
expect_fail "a ring of three rooms" "loop: $floor/ringa $floor/ringb $floor/ringc"
printf '%s\n' "$out" | grep -q "$floor/ringc -> $floor/ringa: $floor/ringc/C.h:2" ||
    { echo "the ring does not name the include that closes it"; printf '%s\n' "$out"; exit 1; }

# An include that points up the layers.
fresh
target=$(cd "$work/src" && ls helpers/ui/*.cpp | head -n 1)
printf '\n#include "views/editor/ScriptEditor.h"\n' >> "$work/src/$target"
expect_fail "a helper includes the editor" "upward: $target"

echo "every planted include was caught"
