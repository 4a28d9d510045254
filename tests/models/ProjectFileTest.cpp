/*
 * Exercises the model of a single project file: reading its lines, looking up functions in what a
 * parser filled in, building a label, copying, and its ties to the owning project. Tests that need
 * a file write it to a temporary folder first, because constructing the model is what loads it.
 * DefFile supplies a small parser, so that the effect of SetContent and Load on the function index
 * and list can be watched. The lookup tests fill those two containers by hand and need no file.
 */
#include "models/JsonFile.h"
#include "models/Project.h"
#include "models/ProjectFile.h"
#include "models/SqlFile.h"
#include "models/XmlFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

// Gives EXPECT_EQ a plain vector, which it compares element by element and prints on failure.
std::vector<wxString> ToVector(const wxArrayString& a)
{
    return std::vector<wxString>(a.begin(), a.end());
}

// A minimal language model: "def NAME" lines become functions, the way the
// real parsers fill the index and the list.
class DefFile : public ProjectFile {
public:
    // The explicit call is needed because virtual calls made while the base is being constructed
    // cannot reach this override. By the time this body runs the members are initialised, so the
    // count goes from 0 to 1.
    explicit DefFile(const wxString& path) : ProjectFile(path) { Parse(); }

    void Parse() override
    {
        ++parses;
        // Both containers are emptied first because Parse runs again on the same object. Without
        // this, a function from the previous content would still be found after SetContent.
        m_functionIndex.clear();
        m_functions.clear();
        for (size_t i = 0; i < m_lines.size(); ++i) {
            // The blank belongs to the marker, and the match is at the very start of the line, so
            // an indented "def " is skipped. Mid(4) then drops exactly these four characters.
            if (!m_lines[i].StartsWith("def "))
                continue;
            const wxString name = m_lines[i].Mid(4);
            // The index stores a line number counted from 1, while the list item stores one
            // counted from 0. For "def second" in the second line, i is 1, so the index gets
            // "<path>:2" and item.line gets 1.
            m_functionIndex[name] = m_path + ":" + wxString::Format("%d", static_cast<int>(i) + 1);
            AutoCompleteItem item(name.ToStdString());
            item.line = static_cast<int>(i);
            m_functions.push_back(item);
        }
    }

    int parses = 0;
};

} // namespace

TEST(ProjectFile, LoadsFileLinesFollowedByOneEmptyLine)
{
    using V = std::vector<wxString>;
    struct Case { const char* name; std::string bytes; V lines; } cases[] = {
        {"no_end.rb", "a\nb", {"a", "b", ""}},
        {"end.rb", "a\nb\n", {"a", "b", ""}},
        {"empty.rb", "", {""}},
    };
    TempDir dir;
    for (const auto& c : cases) {
        WriteBytes(dir.file(c.name), c.bytes);
        const ProjectFile model(dir.wfile(c.name));
        EXPECT_EQ(ToVector(model.m_lines), c.lines) << c.name;
        EXPECT_EQ(model.m_path, dir.wfile(c.name));
        EXPECT_EQ(model.m_project, nullptr);
        EXPECT_TRUE(model.m_className.empty());
    }

    Project owner;
    Project* project = &owner;
    // Passes the owner to the constructor, where the models above were built from a path alone and
    // have a null project.
    const ProjectFile owned(project, dir.wfile("end.rb"));
    EXPECT_EQ(owned.m_project, project);
    EXPECT_EQ(owned.m_lines.size(), 3u);
}

TEST(ProjectFile, FilesItMustNotReadGiveAnEmptyModel)
{
    TempDir dir;
    // The content would parse as a function, so an empty model can only come from the refusal to
    // read. The upper-case extension shows that the type is recognised whatever its case.
    WriteBytes(dir.file("photo.PNG"), "def a\n");
    // "def a\n" is 6 bytes, so the file comes to 1048577 bytes, one more than 1024 * 1024.
    WriteBytes(dir.file("big.rb"), "def a\n" + std::string(1048577 - 6, '#'));
    for (const char* name : {"missing.rb", "photo.PNG", "big.rb"}) {
        const DefFile model(dir.wfile(name));
        EXPECT_TRUE(model.m_lines.empty()) << name;
        EXPECT_TRUE(model.m_functions.empty()) << name;
        EXPECT_EQ(model.GetFunctionLine("a"), -1) << name;
    }
}

// The base constructor's Load reaches only the base's Parse; the subclass
// parses once it is complete, and again on every SetContent and Load.
TEST(ProjectFile, SubclassParsesOnceAfterConstructionAndOnEveryReload)
{
    TempDir dir;
    WriteBytes(dir.file("a.rb"), "def first\n");
    DefFile model(dir.wfile("a.rb"));
    EXPECT_EQ(model.parses, 1);
    EXPECT_EQ(model.GetFunctionLine("first"), 1);

    wxArrayString edited;
    edited.Add("x");
    edited.Add("def second");
    model.SetContent(edited);
    EXPECT_EQ(model.parses, 2);
    // SetContent takes the lines exactly as given. The extra empty line that loading from disk
    // adds does not appear here.
    EXPECT_EQ(ToVector(model.m_lines), ToVector(edited));
    EXPECT_EQ(model.GetFunctionLine("first"), -1);
    EXPECT_EQ(model.GetFunctionLine("second"), 2);

    model.Load(); // back to the file on disk
    EXPECT_EQ(model.parses, 3);
    EXPECT_EQ(model.GetFunctionLine("first"), 1);
}

TEST(ProjectFile, DisplayNameAlignsTheBaseName)
{
    const ProjectFile spec("/p/spec/login_spec.rb");
    // The padding is 67 less the lengths of label and base name: 67 - 5 - 10 = 52. With the blank
    // after the label and the three characters of " - ", the whole text is 71 long.
    EXPECT_EQ(spec.GetDisplayName("login"), "login " + wxString(' ', 52) + " - login_spec");

    struct Case { const char* path; const char* label; const char* base; } cases[] = {
        {"/p/spec/login_spec.rb", "a much longer label for the same file", "login_spec"},
        {"/p/lib/page.helper.rb", "x", "page.helper"}, // only the last extension goes
        {"/p/Rakefile", "task", "Rakefile"},
    };
    for (const auto& c : cases) {
        const wxString text = ProjectFile(c.path).GetDisplayName(c.label);
        EXPECT_EQ(text.length(), 71u) << c.path;
        EXPECT_TRUE(text.StartsWith(wxString(c.label) + " ")) << text;
        EXPECT_TRUE(text.EndsWith(wxString(" - ") + c.base)) << text;
    }

    // Past 67 characters the padding stops at zero instead of going negative.
    const wxString label = wxString('L', 70);
    // 67 - 70 - 10 is negative, so no padding is added and just the two fixed blanks stand between
    // label and dash.
    EXPECT_EQ(spec.GetDisplayName(label), label + "  - login_spec");
}

TEST(ProjectFile, FunctionLineTakesTheSmallestKeyBeginningWithTheName)
{
    ProjectFile model("/p/lib/helpers.rb");
    // Keys are tried in sorted order. "(" sorts before "_", so "login" finds "login(user)" and
    // gives 12, while "login_" can only match "login_as(role)" and gives 30. An empty name gives
    // -1 although every key begins with it.
    model.m_functionIndex = {
        {"login(user)", "/p/lib/helpers.rb:12"},
        {"login_as(role)", "/p/lib/helpers.rb:30"},
        {"logout_all", "/p/lib/helpers.rb:x"},    // no digits reads as 0
        {"reset(page)", " /p/lib/helpers.rb: 44"}, // blanks before the number are skipped
    };
    struct Case { const char* name; int line; } cases[] = {
        {"login", 12}, {"login_", 30}, {"login(user)", 12}, {"logout", 0}, {"logoff", -1},
        {"reset", 44}, {"", -1}, {"z", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(model.GetFunctionLine(c.name), c.line) << c.name;
}

TEST(ProjectFile, FindFunctionAtLine)
{
    ProjectFile model("/p/none.rb");
    auto add = [&](const char* name, int line) {
        AutoCompleteItem item(name);
        item.line = line;
        model.m_functions.push_back(item);
    };
    add("odd", -1);
    add("first", 3);
    add("second", 3);
    add("later", 9);

    EXPECT_EQ(model.FindFunctionAtLine(-1), nullptr); // even though an entry has -1
    ASSERT_NE(model.FindFunctionAtLine(3), nullptr);
    EXPECT_EQ(model.FindFunctionAtLine(3)->name, "first");
    ASSERT_NE(model.FindFunctionAtLine(9), nullptr);
    EXPECT_EQ(model.FindFunctionAtLine(9)->name, "later");
    // The line has to match exactly: 4 does not fall back to the function that starts at 3.
    EXPECT_EQ(model.FindFunctionAtLine(4), nullptr);
}

// A copy is a plain snapshot: it keeps what the original found, and its own
// SetContent does not parse those away.
TEST(ProjectFile, CopyIsAPlainSnapshot)
{
    TempDir dir;
    WriteBytes(dir.file("a.rb"), "def open\ndef close\n");
    Project owner;
    Project* project = &owner;
    DefFile original(dir.wfile("a.rb"));
    original.m_project = project;
    original.m_className = "Pages";
    original.m_members.emplace_back("title");

    // Copying into a plain ProjectFile slices off the DefFile part, so the copy has the base's
    // Parse and no longer looks for "def " lines.
    std::unique_ptr<ProjectFile> copy(new ProjectFile(original));
    EXPECT_EQ(copy->m_project, project);
    EXPECT_EQ(copy->m_path, original.m_path);
    EXPECT_EQ(ToVector(copy->m_lines), ToVector(original.m_lines));
    EXPECT_EQ(copy->m_className, "Pages");
    ASSERT_EQ(copy->m_members.size(), 1u);
    EXPECT_EQ(copy->m_members[0].name, "title");

    wxArrayString other;
    other.Add("nothing here");
    copy->SetContent(other);
    original.SetContent(other);
    EXPECT_EQ(ToVector(copy->m_lines), ToVector(other));
    // The copy now holds a single line, yet its index still answers 2 from the original parse. The
    // list answers for the same function at 1, since it counts from 0.
    EXPECT_EQ(copy->GetFunctionLine("close"), 2);
    ASSERT_NE(copy->FindFunctionAtLine(1), nullptr);
    EXPECT_EQ(copy->FindFunctionAtLine(1)->name, "close");
    // The original did parse again and lost them.
    EXPECT_EQ(original.GetFunctionLine("close"), -1);
}

TEST(ProjectFile, PlainModelsHoldLinesOnly)
{
    using V = std::vector<wxString>;
    using Make = std::function<ProjectFile*(const wxString&)>;
    // Each content includes the text "def x", so a model that did look for functions would have
    // something to find.
    struct Case { const char* name; const char* bytes; V lines; Make make; } cases[] = {
        {"q.sql", "SELECT 1;\ndef x\n", {"SELECT 1;", "def x", ""}, [](const wxString& p) { return new SqlFile(p); }},
        {"a.xml", "<a>\ndef x\n</a>", {"<a>", "def x", "</a>", ""}, [](const wxString& p) { return new XmlFile(p); }},
        {"a.json", "{\"def x\": 1}", {"{\"def x\": 1}", ""}, [](const wxString& p) { return new JsonFile(p); }},
    };
    TempDir dir;
    for (const auto& c : cases) {
        WriteBytes(dir.file(c.name), c.bytes);
        // The factory returns a bare pointer from new, and the unique_ptr takes ownership at once.
        std::unique_ptr<ProjectFile> model(c.make(dir.wfile(c.name)));
        EXPECT_EQ(model->m_project, nullptr) << c.name;
        EXPECT_EQ(ToVector(model->m_lines), c.lines) << c.name;
        EXPECT_TRUE(model->m_functionIndex.empty() && model->m_functions.empty()) << c.name;
        EXPECT_EQ(model->GetFunctionLine("x"), -1) << c.name;
    }
}

// A model's own parse leaves its project alone: a copy that outlives the
// project must not write into it. The project re-indexes when it reloads one
// of its own models.
TEST(ProjectFile, ParsingLeavesTheProjectAlone)
{
    TempDir dir;
    WriteBytes(dir.file("a.rb"), "def open\n");
    // Declared outside the block so that it outlives the project it was copied from.
    std::unique_ptr<ProjectFile> copy;
    {
        Project owner;
        ProjectFile model(&owner, dir.wfile("a.rb"));
        const unsigned long revision = owner.GetCacheRevision();
        copy.reset(new ProjectFile(model));
        wxArrayString other;
        other.Add("def close");
        copy->SetContent(other);
        copy->Load();
        model.Load();
        // Three reparses have happened by now, two on the copy and one on the model, and none of
        // them may count as a change to the project.
        EXPECT_EQ(owner.GetCacheRevision(), revision);
        owner.ReloadProjectFile(model);
        EXPECT_GT(owner.GetCacheRevision(), revision);
    }
    // The project is gone; the copy still works on its own.
    copy->Load();
    // "def open\n" loads as that line and an empty one. The size of 2 also shows that the single
    // line set earlier was replaced from disk.
    EXPECT_EQ(copy->m_lines.size(), 2u);
}
