#pragma once
// The large project the search benchmarks share: 10,000 files of 120
// ordinary test-script lines (about 80 MB) with a rare word on about 1% of
// the lines in three spellings, and grep run on it as the reference.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

constexpr int kFiles = 10000;
constexpr int kFilesPerFolder = 200;
constexpr int kLinesPerFile = 120;
const char* const kWord = "zorblax";

// Ordinary test-script lines; every hundredth line carries the word, in one
// of three spellings so that ignoring case finds more.
inline std::string FileText(int n)
{
    static const char* const body[] = {
        "  it \"checks that the login form accepts a valid user, case %d\" do",
        "    page = LoginPage.new(@driver, timeout: 30, retries: 2, base: BASE_URL)",
        "    page.enter_user(\"user%d@example.com\", password: ENV.fetch(\"PASSWORD\"))",
        "    expect(page.title).to eq(\"Home\"), \"the landing page title is wrong\"",
        "    # TODO tidy up the waits once the page loads faster, see ticket %d",
        "  end",
        "    @driver.find_element(:id, \"submit_%d\").click if page.ready? && !page.busy?",
        "    wait_until(page, :loaded) { |p| p.spinner.hidden? && p.banner.shown? }",
    };
    std::string text;
    char line[200];
    for (int i = 0; i < kLinesPerFile; ++i) {
        const int k = n * kLinesPerFile + i;
        if (k % 100 == 37) {
            static const char* const spellings[] = {"zorblax", "Zorblax", "ZORBLAX"};
            std::snprintf(line, sizeof line, "    result = %s_helper(%d) # check the zorb state", spellings[(k / 100) % 3], k);
        } else {
            std::snprintf(line, sizeof line, body[k % 8], k);
        }
        text += line;
        text += '\n';
    }
    return text;
}

// Writes the files below `root`/spec; returns their paths.
inline std::vector<std::string> BuildProject(const std::string& root, size_t& bytes)
{
    bytes = 0;
    std::vector<std::string> files;
    for (int n = 0; n < kFiles; ++n) {
        const std::string dir = root + "/spec/area" + std::to_string(n / kFilesPerFolder);
        if (n % kFilesPerFolder == 0)
            mkdir((root + "/spec").c_str(), 0700), mkdir(dir.c_str(), 0700);
        const std::string path = dir + "/case_" + std::to_string(n) + "_spec.rb";
        const std::string text = FileText(n);
        bytes += text.size();
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) {
            std::cerr << "cannot write " << path << "\n";
            std::exit(1);
        }
        files.push_back(path);
    }
    return files;
}

// grep as a child process, its output drained through a pipe; returns the
// number of output lines.
inline size_t RunGrep(const std::vector<std::string>& args)
{
    int fds[2];
    if (pipe(fds) != 0)
        std::exit(1);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, "grep", &actions, nullptr, argv.data(), environ) != 0) {
        std::cerr << "cannot run grep\n";
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    char buf[65536];
    size_t lines = 0;
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        lines += static_cast<size_t>(std::count(buf, buf + n, '\n'));
    close(fds[0]);
    int status;
    waitpid(pid, &status, 0);
    return lines;
}

} // namespace bench
