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
for d in views mainframe refactor helpers executors language models settings; do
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
plant views/dialogs/SettingsDialog.cpp 'void X2() { ::wait(&status); }' "wait"
plant views/panes/ProjectPanel.cpp 'void P2() { g_spawn_command_line_sync("ls", &out, &err, &st, &e); }' "GLib's synchronous spawn"
plant mainframe/RunCommands.cpp 'void G2() { wxExecute(argv, wxEXEC_BLOCK); }' "wxExecute with wxEXEC_BLOCK"
plant mainframe/RunCommands.cpp 'void G3() { wxArrayString out; wxExecute("ls", out); }' "wxExecute collecting its output"
plant mainframe/RunCommands.cpp 'void G4() { wxArrayString out, err;
    wxExecute(command,
              out, err, wxEXEC_NOEVENTS); }' "wxExecute collecting its output over lines"
plant mainframe/ProjectLifecycle.cpp 'void W2() {
    while (true) {
        if (!process->IsInputAvailable())
            break;
    }
}' "a poll loop testing the child in its body"
plant mainframe/ProjectLifecycle.cpp 'void W3() {
    do {
        wxMilliSleep(10);
    } while (wxProcess::Exists(pid));
}' "a do loop on a child"
plant executors/ui/TestExecutorDebugging.cpp 'void D() { ReformatRuby(t, e, 2); }' "a formatter in the window part of the executors"
plant MainFrame.cpp 'void M() { ConvertCodeToHtml(p, t, e); }' "a converter in MainFrame.cpp"

# A helper added below the window that blocks is found under its own name,
# through as many helpers as it takes.
cp "$work/src/helpers/files/IOUtils.cpp" "$work/src/helpers/files/IOUtils.cpp.orig"
printf '%s\n' 'int CountLinesOfCommand(const wxString& c)' '{' '    return RunTimedCommand({c}, env, 10).output.size();' '}' \
    'int SumOfCommands(const wxString& c)' '{' '    return CountLinesOfCommand(c) + 1;' '}' >>"$work/src/helpers/files/IOUtils.cpp"
plant views/panes/ProjectPanel.cpp 'void Q() { SumOfCommands("ls"); }' "a new blocking helper, two calls deep"
mv "$work/src/helpers/files/IOUtils.cpp.orig" "$work/src/helpers/files/IOUtils.cpp"

# A helper named as a start that blocks itself, handing nothing to a worker.
cp "$work/src/helpers/files/IOUtils.cpp" "$work/src/helpers/files/IOUtils.cpp.orig"
printf '%s\n' 'int StartCountingLines(const wxString& c)' '{' '    return RunTimedCommand({c}, env, 10).output.size();' '}' \
    >>"$work/src/helpers/files/IOUtils.cpp"
plant views/panes/ProjectPanel.cpp 'void Q2() { StartCountingLines("ls"); }' "a Start... helper that blocks itself"
mv "$work/src/helpers/files/IOUtils.cpp.orig" "$work/src/helpers/files/IOUtils.cpp"

# A blocking helper inline in a header, and a definition whose brace ends
# its head line. (Members called through an object are not followed: their
# names alone would take every other member of that name.)
cp "$work/src/helpers/files/IOUtils.h" "$work/src/helpers/files/IOUtils.h.orig"
printf '%s\n' 'inline int LinesOfCommand(const wxString& c) { return RunTimedCommand({c}, env, 10).output.size(); }' \
    >>"$work/src/helpers/files/IOUtils.h"
plant views/panes/ProjectPanel.cpp 'void Q3() { LinesOfCommand("ls"); }' "an inline helper of a header"
mv "$work/src/helpers/files/IOUtils.h.orig" "$work/src/helpers/files/IOUtils.h"
cp "$work/src/helpers/files/IOUtils.cpp" "$work/src/helpers/files/IOUtils.cpp.orig"
printf '%s\n' 'int CountOutputLines(const wxString& c) {' '    return RunTimedCommand({c}, env, 10).output.size();' '}' \
    >>"$work/src/helpers/files/IOUtils.cpp"
plant views/panes/ProjectPanel.cpp 'void Q5() { CountOutputLines("ls"); }' "a definition with its brace on its head line"
mv "$work/src/helpers/files/IOUtils.cpp.orig" "$work/src/helpers/files/IOUtils.cpp"

# Where waits belong, nothing is reported.
cp "$work/src/views/editor/ScriptEditorSyntax.cpp" "$work/keep"
printf '%s\n' '// RunTimedCommand(argv) blocks: not here.' >>"$work/src/views/editor/ScriptEditorSyntax.cpp"
printf '%s\n' 'void T() { CheckFileSyntax(p, t, false, f, e); } // on a worker thread' >>"$work/src/views/editor/ScriptEditorSyntax.cpp"
printf '%s\n' 'void U() { RunTimedCommand(argv, env, 1); }' >>"$work/src/helpers/files/IOUtils.cpp"
printf '%s\n' 'void Y() { m_task = StartFileSyntaxCheck(p, t, false, f, e, done); std::filesystem(); }' >>"$work/src/views/editor/ScriptEditorSyntax.cpp"
printf '%s\n' 'void Z() { m_ready.wait(lock); m_thread->Wait(); }' >>"$work/src/views/editor/ScriptEditorSyntax.cpp"
printf '%s\n' 'void A() { wxExecute(args.data(),' '              wxEXEC_ASYNC | wxEXEC_HIDE_CONSOLE); }' >>"$work/src/views/editor/ScriptEditorSyntax.cpp"
printf '%s\n' 'void B() { for (int i = 0; i < 3; ++i) {' '    Print(i);' '} }' >>"$work/src/views/editor/ScriptEditorSyntax.cpp"
# A helper that hands its blocking call to a worker, called from a view.
printf '%s\n' 'std::unique_ptr<BackgroundTask> StartCount(const wxString& c)' '{' \
    '    return BackgroundTask::Run([c] { RunTimedCommand({c}, env, 10); }, [] {});' '}' >>"$work/src/helpers/files/IOUtils.cpp"
printf '%s\n' 'void C() { m_task = StartCount("ls"); }' >>"$work/src/views/editor/ScriptEditorSyntax.cpp"
expect PASS "a comment, a marked worker line, a helper, the Start form, waits on threads, an asynchronous wxExecute"

[ "$failures" -eq 0 ] || exit 1
echo "check-process-waits: every planted wait refused"
