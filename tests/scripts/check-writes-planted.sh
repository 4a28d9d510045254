#!/bin/sh
# The write check must catch a write planted outside the road: a copy of
# src/ with one write, rename, copy or removal added to a view fails the
# check (exit 1),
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
    'WriteStringToFile(path, text);' \
    'wxRenameFile(from, to);' \
    'wxRemoveFile(path);' \
    'wxCopyFile(from, to);' \
    'std::filesystem::rename(from, to);' \
    'std::filesystem::remove_all(folder);' \
    'std::filesystem::copy_file(from, to);' \
    '::rename(from.c_str(), to.c_str());' \
    'unlink(path.c_str());' \
    'rmdir(folder.c_str());' \
    'mkdir(folder.c_str(), 0700);' \
    'std::remove(path.c_str());' \
    'RemoveFileOrLink(path);' \
    'RemoveDirectory(folder);' \
    'RenameWithoutReplacing(from, to);' \
    'symlink(target.c_str(), path.c_str());' \
    'write.place = WritePlace::Chosen;'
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
# The algorithm std::remove over a range is no file removal.
rm -rf "$work/src" && cp -R "$repo/src" "$work/src"
printf '\nvoid Planted() { v.erase(std::remove(v.begin(), v.end(), 1), v.end()); }\n' >> "$work/src/views/panes/ProjectPanel.cpp"
sh "$repo/scripts/check-writes" "$work" >/dev/null || { echo "std::remove over a range was taken for a removal"; exit 1; }
echo "every planted write was caught"
