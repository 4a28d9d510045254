/*
 * Checks where the program puts its data, logs, temporary files and resources, which depends on
 * environment variables, on links and on what can be written. Nearly every test builds its folders
 * in a temporary directory and points the variables there through a scoped guard, so the user's
 * own settings folder is not used. The variables have to be set before a folder function is
 * called, since its answer is expected to follow their current value. Guards can be nested, and
 * each puts back the value it found.
 */
#include "helpers/files/Folders.h"
#include "helpers/text/Utf8.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    // A null value removes the variable for the scope, which is different from setting it to an
    // empty string.
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        const char* old = std::getenv(name);
        m_had = old != nullptr;
        // Copies the text, because the pointer from getenv may no longer be valid once setenv or
        // unsetenv has run.
        if (old) m_old = old;
        if (value) setenv(name, value, 1); else unsetenv(name);
    }
    ~ScopedEnv()
    {
        // The flag tells a variable that was unset from one that was empty; the saved string is
        // empty in both cases.
        if (m_had) setenv(m_name.c_str(), m_old.c_str(), 1); else unsetenv(m_name.c_str());
    }
private:
    std::string m_name, m_old;
    bool m_had = false;
};

mode_t ModeOf(const wxString& path)
{
    struct stat st;
    stat(path.utf8_str(), &st);
    // Keeps the permission bits for owner, group and others, and drops the file type, so the
    // result can be compared with 0700.
    return st.st_mode & 0777;
}

} // namespace

TEST(Folders, UserDataFolderFollowsXdgConfigHomeAndIsPrivate)
{
    testsupport::TempDir dir;
    // Neither level exists yet, so the call has to create the whole chain. The mode of "nested" is
    // checked too, because a folder made on the way must be as private as the last one.
    const std::string config = dir.file("cfg/nested");
    ScopedEnv env("XDG_CONFIG_HOME", config.c_str());
    const wxString data = GetUserDataFolder();
    EXPECT_EQ(data, FromUtf8(config) + "/Brenmoor.Solvanta");
    ASSERT_TRUE(wxFileName::DirExists(data));
    EXPECT_EQ(ModeOf(data), 0700u);
    EXPECT_EQ(ModeOf(FromUtf8(config)), 0700u);
    EXPECT_EQ(GetUserDataFolder(), data); // second call finds it

    EXPECT_EQ(GetTempFolderPath(), data + "/tmp");
    EXPECT_TRUE(wxFileName::DirExists(data + "/tmp"));
    // Takes the folder away again to show that the next call creates it anew and does not rely on
    // an earlier check. Both functions lead to the same place.
    wxFileName::Rmdir(data + "/tmp");
    EXPECT_EQ(GetAppTmpFolder(), data + "/tmp");
    EXPECT_TRUE(wxFileName::DirExists(data + "/tmp")); // made again when missing

    EXPECT_EQ(GetLocaleFilePath(), data + "/locale.txt");
    EXPECT_EQ(GetDatabaseFilePath(), data + "/solvanta.db");
    EXPECT_EQ(GetConfigFilePath(), data + "/solvanta-config.xml");
}

TEST(Folders, UserDataFolderWithoutXdgConfigHomeIsUnderDotConfig)
{
    testsupport::TempDir dir;
    // HOME points to the temporary directory before the call, because the fallback creates its
    // folder below it.
    ScopedEnv home("HOME", dir.path().c_str());
    ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(GetUserDataFolder(), dir.wpath() + "/.config/Brenmoor.Solvanta");
}

TEST(Folders, ResourcesFolderFromEnvironmentOrBesideExecutable)
{
    {
        // The final slash is dropped from the folder, so joining a name gives a single one. An
        // empty name still leaves the slash at the end, and the home folder is the resources path
        // with "/.." added as text, not resolved.
        ScopedEnv env("SOLVANTA_RESOURCES_DIR", "/opt/solvanta/share/solvanta/");
        EXPECT_EQ(GetResourcesFolder(), "/opt/solvanta/share/solvanta");
        EXPECT_EQ(GetResourcePath("spacer.png"), "/opt/solvanta/share/solvanta/spacer.png");
        EXPECT_EQ(GetResourcePath(""), "/opt/solvanta/share/solvanta/");
        EXPECT_EQ(GetRuntimeFolder(), "/opt/solvanta/share/solvanta/runtime");
        EXPECT_EQ(GetAppHomeFolder(), "/opt/solvanta/share/solvanta/..");
    }
    {
        ScopedEnv env("SOLVANTA_RESOURCES_DIR", nullptr);
        wxFileName exe(wxStandardPaths::Get().GetExecutablePath());
        // The empty second argument makes the whole first one a folder. For a program in /x/bin
        // the path /x/bin/../share/solvanta becomes /x/share/solvanta after the dots are resolved.
        wxFileName expected(exe.GetPath() + "/../share/solvanta", "");
        expected.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
        EXPECT_EQ(GetResourcesFolder(), expected.GetPath());
    }
}

TEST(Folders, LogsAndRuntimeTmpFallBackToUserDataWhenResourcesAreReadOnly)
{
    testsupport::TempDir dir;
    const std::string res = dir.file("app/share/solvanta");
    testsupport::MakeDirs(res + "/runtime");
    ScopedEnv env("SOLVANTA_RESOURCES_DIR", res.c_str());
    ScopedEnv xdg("XDG_CONFIG_HOME", dir.file("cfg").c_str());

    // Logs go beside the resources folder, not into it: app/share/solvanta leads to
    // app/share/logs.
    EXPECT_EQ(GetLogsFolder(), FromUtf8(dir.file("app/share/logs")));
    EXPECT_TRUE(wxFileName::DirExists(FromUtf8(dir.file("app/share/logs"))));
    EXPECT_EQ(GetRuntimeTmpFolder(), FromUtf8(res) + "/runtime/tmp");

    // Root may write whatever the permission bits say, so the fallback could not be provoked.
    if (geteuid() != 0) {
        testsupport::TempDir ro;
        const std::string roRes = ro.file("share/solvanta");
        testsupport::MakeDirs(roRes + "/runtime");
        // Mode 0500 allows reading and entering but not creating entries. The share folder blocks
        // "logs" and the runtime folder blocks "tmp", so each fallback has its own cause.
        chmod((ro.path() + "/share").c_str(), 0500);
        chmod((roRes + "/runtime").c_str(), 0500);
        ScopedEnv env2("SOLVANTA_RESOURCES_DIR", roRes.c_str());
        EXPECT_EQ(GetLogsFolder(), GetUserDataFolder() + "/logs");
        EXPECT_EQ(GetRuntimeTmpFolder(), GetUserDataFolder() + "/runtime-tmp");
        // Gives write permission back, since entries in a folder cannot be deleted without it.
        chmod((ro.path() + "/share").c_str(), 0700);
        chmod((roRes + "/runtime").c_str(), 0700);
    }
}

TEST(Folders, LinkedResourcesAreNeverWrittenInto)
{
    // The build tree's share/solvanta is a link to the source checkout.
    testsupport::TempDir dir;
    const std::string source = dir.file("checkout/resources");
    testsupport::MakeDirs(source + "/runtime");
    testsupport::MakeDirs(dir.file("build/share"));
    ASSERT_EQ(symlink(source.c_str(), dir.file("build/share/solvanta").c_str()), 0);
    ScopedEnv env("SOLVANTA_RESOURCES_DIR", dir.file("build/share/solvanta").c_str());
    ScopedEnv xdg("XDG_CONFIG_HOME", dir.file("cfg").c_str());

    // The logs folder is found from the link's own path, so it lands in the build tree and not
    // beside the link's target. A runtime/tmp folder would lie behind the link, so it moves to the
    // user data.
    EXPECT_EQ(GetLogsFolder(), FromUtf8(dir.file("build/share/logs")));
    EXPECT_TRUE(wxFileName::DirExists(FromUtf8(dir.file("build/share/logs"))));
    EXPECT_EQ(GetRuntimeTmpFolder(), GetUserDataFolder() + "/runtime-tmp");
    EXPECT_FALSE(wxFileName::DirExists(FromUtf8(dir.file("checkout/logs"))));
    EXPECT_FALSE(wxFileName::DirExists(FromUtf8(source + "/runtime/tmp")));
}

TEST(Folders, RelativePathsAreRefused)
{
    testsupport::TempDir dir;
    const std::string relative = "solvanta-relative-folder-test";
    ScopedEnv home("HOME", dir.path().c_str());
    ScopedEnv xdg("XDG_CONFIG_HOME", relative.c_str());
    // A relative XDG_CONFIG_HOME is ignored.
    EXPECT_EQ(GetUserDataFolder(), dir.wpath() + "/.config/Brenmoor.Solvanta");
    EXPECT_FALSE(EnsureFolder(FromUtf8(relative + "/a")));
    // A relative path must not be created from the root or from the working folder, so both places
    // are checked.
    EXPECT_FALSE(wxFileName::DirExists("/" + FromUtf8(relative)));
    EXPECT_FALSE(wxFileName::DirExists(FromUtf8(relative)));
    EXPECT_TRUE(EnsureFolder(FromUtf8(dir.file("x/y"))));
    EXPECT_TRUE(wxFileName::DirExists(FromUtf8(dir.file("x/y"))));
}

// The comparison is exact: other spellings, "1", an empty value and an unset variable all leave
// the mode off.
TEST(Folders, DeveloperModeOnlyForExactTrue)
{
    struct Case { const char* value; bool expected; } cases[] = {
        {"true", true}, {"TRUE", false}, {"True", false}, {"1", false}, {"", false}, {nullptr, false},
    };
    for (const auto& c : cases) {
        ScopedEnv env("SOLVANTA_DEVELOPER_MODE", c.value);
        EXPECT_EQ(IsDeveloperMode(), c.expected) << (c.value ? c.value : "(unset)");
    }
}
