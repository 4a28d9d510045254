// A save that finds the file changed on disk since the editor read it asks
// first, and each answer keeps what it says; a file that still holds what
// the editor read or wrote saves without a question.
#include "views/editor/EditorFixture.h"
#include "support/GuiTestSupport.h"
#include "support/ModalBoxRecorder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::LoadedEditor;
using testsupport::ModalBoxRecorder;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

namespace {

const std::string kRead = "describe 'login' do\nend\n";
const std::string kOutside = "describe 'login' do\n  it 'formatted'\nend\n";

} // namespace

TEST(ScriptEditorDiskConflict, SaveOverAFileChangedSinceReadAsksAndEachAnswerKeepsItsWord)
{
    const struct {
        const char* name;
        int answer;
        bool saved;
        const std::string& disk; // afterwards
        bool tabKeepsEdit;
    } cases[] = {
        {"Cancel", wxID_CANCEL, false, kOutside, true},
        {"Overwrite", wxID_YES, true, kRead + "# mine\n", true},
        {"Reload", wxID_NO, false, kOutside, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadedEditor tab("login_spec.rb", kRead);
        tab.editor->SetModificationTracking(true);
        tab.editor->AppendText("# mine\n");
        WriteBytes(ToUtf8(tab.path), kOutside);

        ModalBoxRecorder boxes(c.answer);
        EXPECT_EQ(tab.editor->SaveFile(), c.saved);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].caption, "File Changed on Disk");
        EXPECT_TRUE(boxes.boxes()[0].message.Contains(tab.path));
        EXPECT_EQ(ReadBytes(ToUtf8(tab.path)), c.disk);
        EXPECT_EQ(tab.Text(), c.tabKeepsEdit ? kRead + "# mine\n" : kOutside);
        EXPECT_EQ(tab.editor->HasUnsavedChanges(), c.name == std::string("Cancel"));
    }
}

TEST(ScriptEditorDiskConflict, NoQuestionWhenTheDiskHoldsWhatWasReadOrWrittenAndOneWhenTheFileIsGone)
{
    LoadedEditor tab("login_spec.rb", kRead);
    auto boxes = std::make_unique<ModalBoxRecorder>(wxID_CANCEL);
    tab.editor->AppendText("# one\n");
    ASSERT_TRUE(tab.editor->SaveFile());
    // Our own save is what the editor last wrote; the same bytes written
    // again by another program change nothing either.
    WriteBytes(ToUtf8(tab.path), kRead + "# one\n");
    tab.editor->AppendText("# two\n");
    ASSERT_TRUE(tab.editor->SaveFile());
    EXPECT_TRUE(boxes->boxes().empty());
    // A file deleted meanwhile is not written back unasked: Cancel keeps it
    // deleted and the text unsaved, Save Again writes it anew.
    ASSERT_EQ(std::remove(ToUtf8(tab.path).c_str()), 0);
    tab.editor->AppendText("# three\n");
    EXPECT_FALSE(tab.editor->SaveFile());
    ASSERT_EQ(boxes->boxes().size(), 1u);
    EXPECT_EQ(boxes->boxes()[0].caption, "File Deleted on Disk");
    EXPECT_FALSE(wxFileName::Exists(tab.path, wxFILE_EXISTS_ANY | wxFILE_EXISTS_NO_FOLLOW));
    EXPECT_TRUE(tab.editor->HasUnsavedChanges());
    boxes = std::make_unique<ModalBoxRecorder>(wxID_YES);
    ASSERT_TRUE(tab.editor->SaveFile());
    EXPECT_EQ(boxes->boxes().size(), 1u);
    EXPECT_EQ(ReadBytes(ToUtf8(tab.path)), kRead + "# one\n# two\n# three\n");
}

TEST(ScriptEditorDiskConflict, AFileThatAppearedAtANewFilesPathIsNotOverwrittenUnasked)
{
    LoadedEditor tab("a.rb", "x\n");
    const wxString fresh = tab.dir.wfile("fresh_spec.rb");
    ASSERT_TRUE(tab.editor->LoadFile(fresh)); // not there yet: a new file
    tab.editor->AppendText("# mine\n");
    WriteBytes(ToUtf8(fresh), "# theirs\n");
    ModalBoxRecorder boxes(wxID_CANCEL);
    EXPECT_FALSE(tab.editor->SaveFile());
    EXPECT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(ReadBytes(ToUtf8(fresh)), "# theirs\n");
}

TEST(ScriptEditorDiskConflict, AFileReplacedByALinkToNothingIsNotWrittenThroughUnasked)
{
    LoadedEditor tab("login_spec.rb", kRead);
    tab.editor->AppendText("# mine\n");
    const std::string target = ToUtf8(tab.dir.wfile("elsewhere.rb"));
    ASSERT_EQ(std::remove(ToUtf8(tab.path).c_str()), 0);
    ASSERT_EQ(symlink(target.c_str(), ToUtf8(tab.path).c_str()), 0);

    ModalBoxRecorder boxes(wxID_CANCEL);
    EXPECT_FALSE(tab.editor->SaveFile());
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "File Changed on Disk");
    struct stat st;
    EXPECT_NE(lstat(target.c_str(), &st), 0); // the link's target was not made
    EXPECT_TRUE(tab.editor->HasUnsavedChanges());
}
