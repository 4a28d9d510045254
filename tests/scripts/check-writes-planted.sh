#!/bin/sh
# The write check must catch a write planted outside the road: a copy of
# src/ with one std::ofstream added to a view fails the check (exit 1),
# and the copy as it is passes (exit 0), so the failure is the plant's.
# Usage: tests/scripts/check-writes-planted.sh repo-dir
set -u
repo="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -R "$repo/src" "$work/src"
sh "$repo/scripts/check-writes" "$work" >/dev/null || { echo "the unchanged copy fails"; exit 1; }
for plant in \
    'std::ofstream out("notes.txt");' \
    'FILE* f = fopen(path.c_str(), "w");' \
    'rename(from.c_str(), to.c_str());' \
    'WriteStringToFile(path, text);'
do
    rm -rf "$work/src" && cp -R "$repo/src" "$work/src"
    printf '\nvoid Planted() { %s }\n' "$plant" >> "$work/src/views/panes/ProjectPanel.cpp"
    out=$(sh "$repo/scripts/check-writes" "$work")
    rc=$?
    if [ "$rc" -ne 1 ] || ! printf '%s\n' "$out" | grep -q 'views/panes/ProjectPanel.cpp'; then
        echo "not caught (exit $rc): $plant"
        printf '%s\n' "$out"
        exit 1
    fi
done
echo "every planted write was caught"
