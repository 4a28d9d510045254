/*
 * Keeps the user's settings in step with one XML file: a load reads the file into the object, and
 * a save builds the whole document anew from the object. Tables of attribute names and member
 * pointers drive both directions for the boolean settings, while numbers, paths and lists are
 * handled one by one. A missing file is first written with defaults and then read like any other.
 * A file that cannot be parsed sets a flag in the object, which tells the next save to copy that
 * file aside before writing.
 */
#include "settings/AppConfig.h"

#include "helpers/files/Folders.h"
#include "helpers/files/IOUtils.h"
#include "helpers/text/Utf8.h"

#include <tinyxml2.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <sys/stat.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <initializer_list>
#include <iostream>
#include <memory>
#include <optional>

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

namespace {

// Load stops once this many distinct projects are collected; skipped empty or repeated entries do
// not count towards it.
constexpr size_t kMaxRecentProjects = 10;

// A decimal number at the start of the text (blanks and a sign allowed);
// nothing when the text does not start with one or it does not fit 32 bits.
std::optional<int> ParseDecimal(const char* text)
{
    if (!text)
        return std::nullopt;
    // strtoll leaves end at the first character it did not use, so end equal to text means no
    // digits were found, while "12px" gives 12.
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it, so an old ERANGE would otherwise
    // reject a good number.
    errno = 0;
    const long long value = std::strtoll(text, &end, 10);
    if (end == text || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return std::nullopt;
    return static_cast<int>(value);
}

// A boolean attribute: its field and what a missing attribute does.
struct FlagSetting {
    const char* attribute;
    // A pointer to member, so one table serves both reading into an object and writing from it.
    bool AppConfig::*field;
    bool keptWhenAbsent; // else an absent attribute sets the default
};

// Each element's flags in the order they are written.
const FlagSetting kGeneralFlags[] = {
    {"confirm_on_exit", &AppConfig::confirmOnExit, false},
    {"show_tip_at_startup", &AppConfig::showTipAtStartup, false},
    {"open_last_project_on_startup", &AppConfig::openLastProjectOnStartup, false},
    {"open_recent_project_files_on_loading_project", &AppConfig::openRecentProjectFilesOnLoadingProject, false},
    {"check_updates_at_startup", &AppConfig::checkUpdatesAtStartup, false},
    {"always_show_start_page", &AppConfig::alwaysShowStartPage, false},
    {"refresh_scm_status_on_load_project", &AppConfig::refreshScmStatusOnLoadProject, true},
    {"verify_framework_on_load_project", &AppConfig::verifyFrameworkOnLoadProject, true},
};
const FlagSetting kExecutionFlags[] = {
    {"save_modified_before_execution", &AppConfig::saveModifiedBeforeExecution, false},
    {"validate_syntax_before_execution", &AppConfig::validateSyntaxBeforeExecution, false},
    {"trace_execution", &AppConfig::traceExecution, false},
    {"kill_chromedriver_before_execution", &AppConfig::killChromedriverBeforeExecution, false},
    {"highlight_web_control", &AppConfig::highlightWebControl, false},
    {"browser_headless", &AppConfig::browserHeadless, false},
};
const FlagSetting kEditorFlags[] = {
    {"show_line_numbers", &AppConfig::showLineNumbers, false},
    {"show_indentation_guides", &AppConfig::showIndentationGuides, false},
    {"wrap_lines", &AppConfig::wrapLines, false},
    {"editor_unix_shortcut", &AppConfig::editorUnixShortcut, true},
    {"auto_complete_words", &AppConfig::autoCompleteWords, false},
};

// Only the exact text "true" is true. The element may be missing: then every
// attribute counts as absent.
template <size_t N>
void ReadFlags(AppConfig& config, const XMLElement* element, const FlagSetting (&flags)[N])
{
    // Built from the member initialisers in the header, so a flag's default is changed there. When
    // always_show_start_page is absent, for example, the field becomes true even if it was false
    // before.
    static const AppConfig defaults;
    for (const FlagSetting& flag : flags) {
        const char* text = element ? element->Attribute(flag.attribute) : nullptr;
        if (text)
            config.*flag.field = std::string(text) == "true";
        else if (!flag.keptWhenAbsent)
            config.*flag.field = defaults.*flag.field;
    }
}

template <size_t N>
void WriteFlags(const AppConfig& config, XMLElement* element, const FlagSetting (&flags)[N])
{
    for (const FlagSetting& flag : flags)
        element->SetAttribute(flag.attribute, config.*flag.field ? "true" : "false");
}

// An absent or unreadable number keeps the current value.
void ReadNumber(const XMLElement* element, const char* name, int& field)
{
    if (!element)
        return;
    if (const std::optional<int> value = ParseDecimal(element->Attribute(name)))
        field = *value;
}

// The last session's numbers: absent or unreadable is 0.
int ReadNumberOrZero(const XMLElement* element, const char* name)
{
    // Needs an existing element, unlike ReadNumber, which accepts null.
    return ParseDecimal(element->Attribute(name)).value_or(0);
}

std::string AttributeText(const XMLElement* element, const char* name)
{
    const char* text = element->Attribute(name);
    return text ? text : "";
}

std::string ElementText(const XMLElement* element)
{
    // GetText is null for an element without text, and a std::string must not be built from null.
    const char* text = element->GetText();
    return text ? text : "";
}

// Asked of the kernel: the toolkit's description runs "uname" through PATH,
// which is the very value being repaired here.
bool IsUnixLike()
{
    struct utsname name;
    if (uname(&name) != 0)
        return false;
    const std::string os = name.sysname;
    return os.find("Linux") != std::string::npos || os.find("Darwin") != std::string::npos;
}

// The environment's PATH with each missing folder put in front, in order,
// then the rbenv shims when that folder exists. An empty PATH adds no empty
// entry at the end: that would search the working folder.
wxString BuildExecutionPath(std::initializer_list<const char*> folders)
{
    wxString path;
    wxGetEnv("PATH", &path);
    // Each folder goes in front of the one before, so the last one listed is searched first. With
    // PATH empty, the five folders passed by Load end as
    // "/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin".
    auto putInFront = [&path](const wxString& folder) {
        path = path.empty() ? folder : folder + ":" + path;
    };
    if (IsUnixLike()) {
        for (const char* folder : folders)
            if (!path.Contains(folder))
                putInFront(folder);
    }
    // Done last so that the shims are searched before the folders added above.
    wxString home;
    if (wxGetEnv("HOME", &home) && !home.empty()) {
        const wxString shims = home + "/.rbenv/shims";
        if (wxFileName::DirExists(shims))
            putInFront(shims);
    }
    return path;
}

XMLElement* AddChild(XMLDocument& doc, XMLElement* parent, const char* name)
{
    // The document allocates and owns the element, so it must be the same document that the parent
    // belongs to.
    XMLElement* child = doc.NewElement(name);
    parent->InsertEndChild(child);
    return child;
}

// An element whose text is written on one line, also when it is empty.
void AddTextChild(XMLDocument& doc, XMLElement* parent, const char* name, const std::string& text)
{
    AddChild(doc, parent, name)->SetText(text.c_str());
}

} // namespace

void AppConfig::Load()
{
    // Emptied before the checks below, so a repeated load does not append the list twice; a load
    // that fails leaves no variables.
    environmentVariables.clear();
    const wxString path = GetConfigFilePath();
    if (!IsRegularFile(path)) {
        std::cout << " file not exists: use default. " << std::endl;
        // The defaults are saved from a separate object, so this object's own values are not
        // written. It gets its values by reading the new file back.
        std::unique_ptr<AppConfig> defaults(CreateDefault());
        defaults->Save();
    }

    // Whitespace is preserved so that a path with two spaces in a row is read back unchanged.
    XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    // The file is looked for again because the save above may have failed.
    if (!IsRegularFile(path) || doc.LoadFile(ToUtf8(path).c_str()) != tinyxml2::XML_SUCCESS ||
        !doc.RootElement()) {
        std::cout << "Could Not Load XML Document: load default " << ToUtf8(path) << std::endl;
        // Only the execution path is taken from the defaults. Apart from the variables cleared
        // above, the other settings keep what they held.
        std::unique_ptr<AppConfig> defaults(CreateDefault());
        testExecutionPath = defaults->testExecutionPath;
        // Left as it is on disk; the next save keeps a copy first.
        m_unreadableFileOnDisk = IsRegularFile(path);
        return;
    }
    m_unreadableFileOnDisk = false;
    const XMLElement* root = doc.RootElement();

    // A missing section is a null pointer from here on; ReadFlags and ReadNumber accept it, and
    // the other uses test it first.
    const XMLElement* execution = root->FirstChildElement("execution");
    ReadFlags(*this, execution, kExecutionFlags);
    ReadNumber(execution, "operation_delay", operationDelay);

    // There are three cases: no element builds the path from the environment, an element with text
    // sets it, and an empty element keeps the current value.
    const XMLElement* pathElement = execution ? execution->FirstChildElement("test_execution_path") : nullptr;
    if (!pathElement)
        testExecutionPath = BuildExecutionPath({"/sbin", "/usr/sbin", "/bin", "/usr/bin", "/usr/local/bin"});
    else if (pathElement->GetText())
        testExecutionPath = FromUtf8(pathElement->GetText());

    const XMLElement* variables = execution ? execution->FirstChildElement("environment_variables") : nullptr;
    if (variables) {
        for (const XMLElement* e = variables->FirstChildElement("entry"); e; e = e->NextSiblingElement("entry")) {
            EnvVarEntry entry;
            entry.name = AttributeText(e, "name");
            entry.value = AttributeText(e, "value");
            // Counted from the entries read so far, so the third one gets 2 whatever its position
            // attribute says.
            entry.position = static_cast<int>(environmentVariables.size());
            environmentVariables.push_back(std::move(entry));
        }
    }

    const XMLElement* general = root->FirstChildElement("general");
    // An absent theme goes back to "Classic", but an empty attribute is kept as an empty name.
    const char* themeText = general ? general->Attribute("theme") : nullptr;
    theme = themeText ? themeText : "Classic";
    ReadFlags(*this, general, kGeneralFlags);

    const XMLElement* editor = root->FirstChildElement("editor");
    ReadFlags(*this, editor, kEditorFlags);
    ReadNumber(editor, "font_size", fontSize);
    ReadNumber(editor, "indentation_spaces", indentationSpaces);
    // Checked after reading, so the rule also covers a value the object already held. Out of range
    // means the default and not the nearest limit: 24 becomes 13, not 20.
    if (fontSize < 9 || fontSize > 20)
        fontSize = 13;
    if (indentationSpaces < 1 || indentationSpaces > 6)
        indentationSpaces = 2;

    // Each part of the session keeps its value when its element is absent. Inside a window or
    // editor element that exists, a missing number becomes 0 instead.
    if (const XMLElement* session = root->FirstChildElement("last_session")) {
        if (const XMLElement* project = session->FirstChildElement("project"))
            lastProject = FromUtf8(ElementText(project));
        if (const XMLElement* file = session->FirstChildElement("file"))
            lastFile = FromUtf8(ElementText(file));
        if (const XMLElement* window = session->FirstChildElement("window")) {
            windowWidth = ReadNumberOrZero(window, "width");
            windowHeight = ReadNumberOrZero(window, "height");
        }
        if (const XMLElement* caret = session->FirstChildElement("editor")) {
            caretPosition = ReadNumberOrZero(caret, "position");
            cursorX = ReadNumberOrZero(caret, "cursor_x");
            cursorY = ReadNumberOrZero(caret, "cursor_y");
        }
    }

    // The bytes are kept as they stand: UTF-8 needs no conversion, and a path
    // in another encoding is still the user's path. An empty entry names no
    // project and is skipped.
    recentProjects.clear();
    if (const XMLElement* recent = root->FirstChildElement("recent_projects")) {
        for (const XMLElement* e = recent->FirstChildElement("entry");
             e && recentProjects.size() < kMaxRecentProjects; e = e->NextSiblingElement("entry")) {
            // Repeats are compared byte by byte and the first one stays, which keeps a project at
            // its most recent place: A, B, A is read as A, B.
            const std::string project = ElementText(e);
            if (!project.empty() &&
                std::find(recentProjects.begin(), recentProjects.end(), project) == recentProjects.end())
                recentProjects.push_back(project);
        }
    }
}

bool AppConfig::Save()
{
    // The document is finished in memory before the file is touched, and the order of the calls is
    // the order in the file.
    XMLDocument doc;
    XMLElement* root = doc.NewElement("config");
    doc.InsertEndChild(root);

    XMLElement* general = AddChild(doc, root, "general");
    general->SetAttribute("theme", theme.c_str());
    WriteFlags(*this, general, kGeneralFlags);

    XMLElement* execution = AddChild(doc, root, "execution");
    WriteFlags(*this, execution, kExecutionFlags);
    execution->SetAttribute("operation_delay", operationDelay);
    AddTextChild(doc, execution, "test_execution_path", ToUtf8(testExecutionPath));
    XMLElement* variables = AddChild(doc, execution, "environment_variables");
    for (size_t i = 0; i < environmentVariables.size(); ++i) {
        XMLElement* entry = AddChild(doc, variables, "entry");
        entry->SetAttribute("name", environmentVariables[i].name.c_str());
        entry->SetAttribute("value", environmentVariables[i].value.c_str());
        // Numbered from the list index and not from the entry's own position field, so after a
        // removal the numbers in the file again run from 0 without gaps.
        entry->SetAttribute("position", static_cast<int>(i));
    }

    XMLElement* editor = AddChild(doc, root, "editor");
    WriteFlags(*this, editor, kEditorFlags);
    editor->SetAttribute("font_size", fontSize);
    editor->SetAttribute("indentation_spaces", indentationSpaces);

    XMLElement* session = AddChild(doc, root, "last_session");
    AddTextChild(doc, session, "project", ToUtf8(lastProject));
    AddTextChild(doc, session, "file", ToUtf8(lastFile));
    XMLElement* window = AddChild(doc, session, "window");
    window->SetAttribute("width", windowWidth);
    window->SetAttribute("height", windowHeight);
    XMLElement* caret = AddChild(doc, session, "editor");
    caret->SetAttribute("position", caretPosition);
    caret->SetAttribute("cursor_x", cursorX);
    caret->SetAttribute("cursor_y", cursorY);

    XMLElement* recent = AddChild(doc, root, "recent_projects");
    for (const std::string& project : recentProjects)
        AddTextChild(doc, recent, "entry", project);

    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    // CStrSize counts the closing null character, which must not reach the file: for "abc" it is
    // 4, and 3 bytes are kept.
    const std::string bytes(printer.CStr(), static_cast<size_t>(printer.CStrSize() - 1));

    const wxString path = GetConfigFilePath();
    std::cout << "Saving config: " << ToUtf8(path) << std::endl;
    // The text is passed as an argument to "%s", so a percent sign in a path is not taken for a
    // format.
    auto fail = [](const wxString& why) {
        wxLogMessage("%s", "[ERROR] " + why);
        return false;
    };
    // The flag alone is not enough: the file may have been removed since the load, and then there
    // is nothing to copy.
    if (m_unreadableFileOnDisk && IsRegularFile(path)) {
        // The file on disk could not be read when it was loaded: keep it
        // beside the new one instead of replacing what we never saw.
        const wxString backup = path + ".bak";
        bool copied = false;
        {
            wxLogNull quiet; // reported below, in one line
            // The last argument allows overwriting, so a later unreadable file replaces an earlier
            // backup.
            copied = wxCopyFile(path, backup, true);
        }
        if (!copied)
            return fail("Cannot keep a copy of the unreadable configuration file as " + backup);
        std::cout << "[INFO] Kept the unreadable configuration file as " << ToUtf8(backup) << std::endl;
    }
    wxString why;
    if (!WriteFileAtomically(WriteTargetOf(path), bytes, 0600, &why))
        return fail("Cannot save the configuration: " + why);
    // Cleared only after the write succeeded; after a failure the next save makes the copy again.
    m_unreadableFileOnDisk = false;
    return true;
}

AppConfig* AppConfig::CreateDefault()
{
    auto* config = new AppConfig();
    config->testExecutionPath = BuildExecutionPath({"/usr/local/bin"});
    return config;
}

void AppConfig::AddRecentProject(const wxString& projectFile)
{
    // A path that is not a regular file leaves the list untouched, including an older entry for
    // it.
    if (!IsRegularFile(projectFile))
        return;
    // Entries are decoded before the comparison, since the list holds UTF-8 bytes and the argument
    // is a wxString.
    const auto same = std::find_if(recentProjects.begin(), recentProjects.end(),
                                   [&](const std::string& entry) { return FromUtf8(entry) == projectFile; });
    if (same != recentProjects.end())
        recentProjects.erase(same);
    // Removing the old entry first keeps the project from appearing twice: adding C to A, B, C
    // gives C, A, B. The change reaches the file only with a later Save.
    recentProjects.insert(recentProjects.begin(), ToUtf8(projectFile));
}
