#!/bin/sh
# The process-wait check refuses each kind of wait planted in a copy of the
# window's folders, and passes the same copy without it (and with the waits
# where they belong: on workers, in comments, in helpers).
# Usage: tests/scripts/check-process-waits-plants.sh repo-dir
set -eu
repo="$1"
check="$repo/scripts/check-process-waits"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src"
for d in views mainframe refactor helpers; do
    cp -R "$repo/src/$d" "$work/src/$d"
done
cp "$repo/src/MainFrame.cpp" "$work/src/MainFrame.cpp"

failures=0
expect() { # expect PASS|FAIL description
    if sh "$check" "$work" >/dev/null 2>&1; then got=PASS; else got=FAIL; fi
    if [ "$got" != "$1" ]; then
        echo "expected $1, got $got: $2" >&2
        failures=$((failures + 1))
    fi
}

expect PASS "the tree as it is"

plant() { # plant file line description
    cp "$work/src/$1" "$work/src/$1.orig"
    printf '%s\n' "$2" >>"$work/src/$1"
    expect FAIL "$3"
    mv "$work/src/$1.orig" "$work/src/$1"
}

plant views/editor/ScriptEditorSyntax.cpp 'void F() { RunTimedCommand({"ruby", "-c"}, env, 1000); }' "RunTimedCommand in a view"
plant mainframe/RunCommands.cpp 'void G() { wxExecute(argv, wxEXEC_SYNC, nullptr); }' "wxExecute with wxEXEC_SYNC"
plant refactor/AddParameterDialog.cpp 'int H() { return std::system("ls"); }' "std::system in a refactoring"
plant MainFrame.cpp 'FILE* p = popen("ls", "r");' "popen in MainFrame.cpp"
plant views/panes/ProjectPanel.cpp 'void P() { wxShell("ls"); }' "wxShell"
plant views/editor/ScriptEditorReformat.cpp 'wxString R() { return ReformatForPath(p, t, e, 2); }' "a blocking formatter"
plant views/editor/ScriptEditorContextMenu.cpp 'wxString S() { return GetUndefinedStepSnippets(f, t, e, nullptr); }' "a blocking dry run"
plant mainframe/ScriptCommands.cpp 'void V() { CheckPlaywrightSyntax(true, t, f, p, e); }' "a blocking syntax check"
plant mainframe/ProjectLifecycle.cpp 'void W() { while (wxProcess::Exists(pid)) wxMilliSleep(10); }' "a poll loop on a child"
plant views/dialogs/SettingsDialog.cpp 'void X() { waitpid(pid, &status, 0); }' "waitpid"

# Where waits belong, nothing is reported.
cp "$work/src/views/editor/ScriptEditorSyntax.cpp" "$work/keep"
printf '%s\n' '// RunTimedCommand(argv) blocks: not here.' >>"$work/src/views/editor/ScriptEditorSyntax.cpp"
printf '%s\n' 'void T() { CheckFileSyntax(p, t, false, f, e); } // on a worker thread' >>"$work/src/views/editor/ScriptEditorSyntax.cpp"
printf '%s\n' 'void U() { RunTimedCommand(argv, env, 1); }' >>"$work/src/helpers/IOUtils.cpp"
printf '%s\n' 'void Y() { m_task = StartFileSyntaxCheck(p, t, false, f, e, done); std::filesystem(); }' >>"$work/src/views/editor/ScriptEditorSyntax.cpp"
expect PASS "a comment, a marked worker line, a helper, the Start form"

[ "$failures" -eq 0 ] || exit 1
echo "check-process-waits: every planted wait refused"
