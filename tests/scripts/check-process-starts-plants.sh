#!/bin/sh
# The process-start check refuses each way of starting a process planted in
# a copy of src/, and passes the same copy without it (and with the names in
# comments, strings, members and the start road itself).
# Usage: tests/scripts/check-process-starts-plants.sh repo-dir
set -eu
repo="$1"
check="$repo/scripts/check-process-starts"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -R "$repo/src" "$work/src"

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

plant helpers/code/CodeFormatters.cpp 'void F() { pid_t p = fork(); }' "fork in a helper"
plant helpers/code/CodeFormatters.cpp 'void F2() { if (vfork() == 0) _exit(0); }' "vfork"
plant executors/ToolVersions.cpp 'void E() { execvp(argv[0], argv); }' "execvp"
plant executors/ToolVersions.cpp 'void E2() { ::execl("/bin/sh", "sh", nullptr); }' "::execl"
plant models/Project.cpp 'void S() { posix_spawnp(&pid, "git", nullptr, nullptr, argv, environ); }' "posix_spawnp"
plant settings/AppConfig.cpp 'int P() { return std::system("ls"); }' "std::system"
plant language/Bundle.cpp 'FILE* Q() { return popen("ls", "r"); }' "popen"
plant views/panes/ProjectPanel.cpp 'void W() { wxExecute(argv, wxEXEC_ASYNC); }' "an asynchronous wxExecute"
plant mainframe/HelpCommands.cpp 'void L() { wxLaunchDefaultBrowser(url); }' "the toolkit's browser launcher"
plant MainFrame.cpp 'void G() { g_spawn_async(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &pid, &e); }' "GLib's spawn"
plant helpers/files/IOUtils.cpp 'void O() { wxProcess::Open("ls"); }' "wxProcess::Open"
plant helpers/files/IOUtils.cpp 'void O2() {
    pid_t child =
        fork ();
}' "a call broken over lines"

# Names that start nothing: comments, strings, members, the road itself.
printf '%s\n' '// fork() and wxExecute(argv) start processes: not here.' '/* popen("x") */' \
    'void K() { Log("system(\"ls\")"); m_task.fork(); m_file->Open(); m_dialog.system(); }' \
    'void K2() { StartProcess(argv, 0, nullptr, nullptr); ForkProcess(argv, env, streams, &m); }' \
    >>"$work/src/helpers/files/IOUtils.cpp"
printf '%s\n' 'void R() { wxExecute(args.data(), wxEXEC_ASYNC, nullptr, nullptr); }' >>"$work/src/helpers/process/ProcessStart.cpp"
expect PASS "comments, strings, members and the start road"

[ "$failures" -eq 0 ] || exit 1
echo "check-process-starts: every planted start refused"
