#!/bin/sh
# The rewrite check script must catch what it is for: on a copy of the
# sources it passes, then fails once for each planted fault (a command that
# no longer reaches the check, a direct write into an editor or a file
# outside it), naming the file of the plant.
# Usage: tests/scripts/check-rewrites-planted.sh repo-dir
set -u
repo=$(cd "${1:-.}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

fresh() {
    rm -rf "$work/src"
    cp -R "$repo/src" "$work/src"
}

fresh
if ! sh "$repo/scripts/check-rewrites" "$work" >/dev/null; then
    echo "the unchanged sources fail the check"
    exit 1
fi

# Each plant: the file changed, then a sed script or text appended to it.
caught() {
    out=$(sh "$repo/scripts/check-rewrites" "$work")
    rc=$?
    if [ "$rc" -ne 1 ] || ! printf '%s\n' "$out" | grep -q "$1"; then
        echo "not caught (exit $rc): $2"
        printf '%s\n' "$out"
        exit 1
    fi
}

# 1. Comment Block replaces the selection itself instead of landing through the check.
fresh
sed -i 's/LandCheckedRewrite(_("Comment Block"), {{from, to, toggled}}, \[this, from, length\] { GotoPos(from + length); });/SetSelection(from, to); ReplaceSelection(toggled); (void)length;/' \
    "$work/src/views/editor/ScriptEditorComments.cpp"
grep -q 'ReplaceSelection(toggled)' "$work/src/views/editor/ScriptEditorComments.cpp" || { echo "plant 1 did not apply"; exit 1; }
caught ScriptEditorComments.cpp "a Comment Block that skips the check"

# 2. A new function that writes into the editor directly.
fresh
printf '\nvoid ScriptEditor::UppercaseAll()\n{\n    SetTargetRange(0, GetLength());\n    ReplaceTarget(GetText().Upper());\n}\n' \
    >> "$work/src/views/editor/ScriptEditorTextCommands.cpp"
caught ScriptEditorTextCommands.cpp "a direct ReplaceTarget outside the allow-list"

# 3. The tree's Reformat writes its result without the check.
fresh
sed -i '/CheckedRewrite rewrite(_("Reformat"), this);/d; /rewrite\.RewriteFileInProject/d; /rewrite\.ProduceOnWorker/d; s/    m_reformatTask = rewrite.Start();/    WriteUserFile(InProjectWrite(path, bytes, GetProjectFolder(), OnDisk::AsStamped, stamp));/' \
    "$work/src/mainframe/TreeCommands.cpp"
grep -q 'WriteUserFile' "$work/src/mainframe/TreeCommands.cpp" || { echo "plant 3 did not apply"; exit 1; }
caught TreeCommands.cpp "a tree Reformat that writes without the check"

# 4. A refactoring that writes a file on disk through the write road but not the check.
fresh
printf '\nvoid PlantedRewrite(const wxString& path)\n{\n    WriteUserFile(InProjectWrite(path, "x", wxString(), OnDisk::Replace));\n}\n' \
    >> "$work/src/refactor/RefactorMoveDialog.cpp"
caught RefactorMoveDialog.cpp "a refactoring that writes a file outside the check"

# 5. The editor's Reformat sets the text itself.
fresh
sed -i 's/    m_reformatTask = rewrite.Start(\[this, line\]/    SetText(GetText()); m_reformatTask = nullptr; (void)[this, line]/; /CheckedRewrite rewrite(_("Reformat"), m_mainFrame);/d; /rewrite\./d' \
    "$work/src/views/editor/ScriptEditorReformat.cpp"
grep -q 'SetText(GetText())' "$work/src/views/editor/ScriptEditorReformat.cpp" || { echo "plant 5 did not apply"; exit 1; }
caught ScriptEditorReformat.cpp "an editor Reformat that skips the check"

echo "every planted fault was caught"
