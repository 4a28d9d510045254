/*
 * Checks a store that keeps a project's secret in a JSON file and hands it back only when url and
 * user match too. Every test has its own temporary folder, and those about existing content write
 * the raw bytes first and then build the store on that path. Results are judged by what Get
 * returns, by the error text of Set, and by the bytes or the mode left on disk.
 */
#include "helpers/files/SecretStore.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

TEST(SecretStore, KeyedByProjectUrlAndUser)
{
    TempDir dir;
    SecretStore store(dir.wfile("secrets.json"));
    ASSERT_TRUE(store.Set("/p/a.tpr", "https://j", "u", "one"));
    ASSERT_TRUE(store.Set("/p/b.tpr", "https://j", "u", "two"));
    struct Case { const char* project; const char* url; const char* user; const char* secret; } cases[] = {
        {"/p/a.tpr", "https://j", "u", "one"},
        {"/p/b.tpr", "https://j", "u", "two"},
        {"/p/a.tpr", "https://other", "u", ""},
        {"/p/a.tpr", "https://j", "someone", ""},
        {"/p/c.tpr", "https://j", "u", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(store.Get(c.project, c.url, c.user), c.secret) << c.project << " " << c.url << " " << c.user;

    // A new URL replaces the project's secret; an empty one removes it.
    ASSERT_TRUE(store.Set("/p/a.tpr", "https://new", "u", "three"));
    // The old url must stop answering: a project holds one secret, not one per url.
    EXPECT_EQ(store.Get("/p/a.tpr", "https://j", "u"), "");
    EXPECT_EQ(store.Get("/p/a.tpr", "https://new", "u"), "three");
    ASSERT_TRUE(store.Set("/p/a.tpr", "https://new", "u", ""));
    EXPECT_EQ(store.Get("/p/a.tpr", "https://new", "u"), "");
    EXPECT_EQ(store.Get("/p/b.tpr", "https://j", "u"), "two");
}

TEST(SecretStore, FileIsPrivate)
{
    TempDir dir;
    const std::string path = dir.file("secrets.json");
    WriteBytes(path, "{\"entries\": []}");
    // Set explicitly so the umask has no say. The 0600 found later must then come from the store
    // tightening a file that was already there.
    chmod(path.c_str(), 0644);
    SecretStore store(wxString::FromUTF8(path));
    ASSERT_TRUE(store.Set("/p/a.tpr", "https://j", "u", "pw"));
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(SecretStore, UnreadableStoreIsNeverOverwritten)
{
    // No JSON at all, an array where an object belongs, entries of the wrong type, and a file of
    // zero bytes. The empty file counts as damaged and not as a new store, while a missing file,
    // as in the first test, accepts Set.
    for (const char* bytes : {"not json", "[1, 2]", "{\"entries\": 5}", ""}) {
        TempDir dir;
        const std::string path = dir.file("secrets.json");
        WriteBytes(path, bytes);
        SecretStore store(wxString::FromUTF8(path));
        EXPECT_EQ(store.Get("/p/a.tpr", "u", "n"), "") << bytes;
        wxString error;
        EXPECT_FALSE(store.Set("/p/a.tpr", "u", "n", "pw", &error)) << bytes;
        EXPECT_NE(error.Find("not valid"), wxNOT_FOUND) << bytes << ": " << error;
        EXPECT_EQ(ReadBytes(path), bytes);
    }
}

TEST(SecretStore, DeeplyNestedStoreIsRefusedWithoutRecursion)
{
    TempDir dir;
    const std::string path = dir.file("secrets.json");
    // A reader that recursed once per bracket would run out of stack and end the whole test
    // program. The entry before the brackets is well formed, so the empty Get shows that the store
    // is refused whole.
    const size_t depth = 1000000;
    const std::string bytes = "{\"entries\": [{\"project\": \"/p/a.tpr\", \"url\": \"u\", \"username\": \"n\", "
                              "\"password\": \"pw\"}, " + std::string(depth, '[') + std::string(depth, ']') + "]}";
    WriteBytes(path, bytes);
    SecretStore store(wxString::FromUTF8(path));
    EXPECT_EQ(store.Get("/p/a.tpr", "u", "n"), "");
    wxString error;
    EXPECT_FALSE(store.Set("/p/a.tpr", "u", "n", "other", &error));
    EXPECT_NE(error.Find("not valid"), wxNOT_FOUND) << error;
    EXPECT_EQ(ReadBytes(path).size(), bytes.size());
}

TEST(SecretStore, UnchangedValueLeavesTheFileAlone)
{
    TempDir dir;
    const std::string path = dir.file("secrets.json");
    // Hand-written layout: any rewrite would change these bytes.
    const std::string bytes = "{\"entries\":[{\"project\":\"/p/a.tpr\",\"url\":\"u\",\"username\":\"n\","
                              "\"password\":\"pw\"}]}";
    WriteBytes(path, bytes);
    SecretStore store(wxString::FromUTF8(path));
    EXPECT_TRUE(store.Set("/p/a.tpr", "u", "n", "pw"));
    // Removing a secret that was never stored succeeds and is no change either.
    EXPECT_TRUE(store.Set("/p/b.tpr", "u", "n", ""));
    EXPECT_EQ(ReadBytes(path), bytes);
    EXPECT_TRUE(store.Set("/p/a.tpr", "u", "n", "new"));
    EXPECT_EQ(store.Get("/p/a.tpr", "u", "n"), "new");
}
