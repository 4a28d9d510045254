/*
 * Feeds typed project names to the naming rule and compares the refusal text, where an empty text
 * means the name is accepted. A second test runs three refused names through the decision about a
 * new project's folder, which must give the same text and leave the folder uncreated.
 */
#include "models/NewProjectPlace.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

// The one rule for a project's name, as New Project and the project
// preferences both apply it.
TEST(ProjectNameRefusal, RefusesNamesThatCannotNameTheProjectFile)
{
    const wxString longest = wxString('a', 251);   // "<name>.tpr" is 255 bytes
    // 250 bytes and the 4 of ".tpr" make 254, which fits. One more umlaut makes 256 and is
    // refused, although the name has only 126 characters, so the limit counts bytes.
    const wxString umlauts = wxString(L'\u00fc', 125); // two bytes each: 250 + ".tpr"
    const struct {
        wxString typed;
        const char* reasonPart; // empty: accepted
    } rows[] = {
        {"Shop", ""},
        {"my shop", ""},
        {wxString::FromUTF8("M\xc3\xbcller Tests"), ""},
        {longest, ""},
        {umlauts, ""},
        {"", "must not be empty"},
        {"   ", "must not be empty"},
        {"\t", "must not be empty"},
        {" \t\n ", "must not be empty"},
        {" Shop ", ""},
        {wxString::FromUTF8("\xe3\x80\x80"), "must not be empty"},             // ideographic space
        {wxString::FromUTF8("\xc2\xa0\xc2\xa0"), "must not be empty"},         // no-break spaces
        {wxString::FromUTF8("\xe2\x80\x8b"), "must not be empty"},             // zero-width space
        {wxString::FromUTF8("a\xc2\xa0" "b"), ""},
        {".", "cannot be used for a file name"},
        {"..", "cannot be used for a file name"},
        {"a/b", "cannot be used for a file name"},
        {wxString('x', 1500) + "/" + wxString('y', 1499), "cannot be used for a file name"},
        {longest + "a", "too long"},
        {wxString('a', 3000), "too long"},
        {umlauts + L"\u00fc", "too long"},
        {"line\nbreak", "control character"},
        {wxString("nul") + wxUniChar(0x7f), "control character"},
    };
    for (const auto& row : rows) {
        // Some rows are thousands of characters long, so the trace shows only the start.
        SCOPED_TRACE(row.typed.Left(40).utf8_string());
        const wxString refusal = ProjectNameRefusal(row.typed);
        // An empty reasonPart begins with its terminating zero, which marks the row as accepted.
        if (!*row.reasonPart) {
            EXPECT_TRUE(refusal.empty()) << refusal;
            continue;
        }
        // Only a part of the message is compared, so the wording around it may change.
        EXPECT_TRUE(refusal.Contains(row.reasonPart)) << refusal;
    }
}

// New Project refuses by the same rule before it touches the disk.
TEST(ProjectNameRefusal, NewProjectPlaceRefusesWithTheSameReason)
{
    testsupport::TempDir dir;
    const wxString folder = dir.wfile("fresh");
    // One name for each of three reasons: empty, too long, and containing a slash.
    for (const wxString& typed : {wxString(), wxString('a', 3000), wxString("a/b")}) {
        SCOPED_TRACE(typed.Left(20).utf8_string());
        const NewProjectPlace place = DecideNewProjectPlace(typed, folder);
        EXPECT_FALSE(place.refusal.empty());
        EXPECT_EQ(place.refusal, ProjectNameRefusal(typed));
        EXPECT_FALSE(wxFileName::DirExists(folder));
    }
}
