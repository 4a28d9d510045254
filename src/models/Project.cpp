/*
 * Loads a project's XML settings file, follows changes made to it outside, saves it, and derives
 * folders, the helper file and the test runner from the settings. The members hold the settings
 * being edited, while m_onDisk, m_diskBytes and m_fileStamp describe the file as last read or
 * written, and the difference between the two is what counts as unsaved. SaveProjectFile runs
 * SyncWithDisk first, which merges outside changes into memory, and then writes against the stamp
 * that leaves behind. The issue-tracker password travels apart from the other settings, through
 * SecretStore, with m_storedSecret recording what the store was last known to hold.
 */
#include "models/Project.h"

#include "helpers/files/FileKinds.h"
#include "helpers/git/GitLibrary.h"
#include "helpers/files/IOUtils.h"
#include "helpers/files/SecretStore.h"
#include "helpers/files/UserFileWrite.h"
#include "helpers/text/Utf8.h"
#include "models/ProjectFileMerge.h"
#include "models/Workspace.h"

#include <git2.h>
#include <tinyxml2.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <sys/stat.h>

#include <iostream>
#include <stdexcept>

using namespace tinyxml2;

namespace {

// A file that cannot be read is reported by the caller, never as a log box.
bool ReadQuietly(const wxString& path, std::string& bytes)
{
    // Logging is silenced until this object goes out of scope, so the muting covers this one read
    // and nothing after it.
    wxLogNull quiet;
    return ReadFileBytes(path, bytes);
}

std::unique_ptr<XMLDocument> NewDocument()
{
    // The first argument turns entities into the characters they stand for; the second keeps
    // blanks and line breaks within text, which the template settings depend on.
    return std::make_unique<XMLDocument>(true, PRESERVE_WHITESPACE);
}

// An element with content sets the value (empty when its first child is not
// text); a missing or empty element keeps the current value.
void ReadText(const XMLElement* parent, const char* name, wxString& value)
{
    const XMLElement* el = parent->FirstChildElement(name);
    if (!el || !el->FirstChild())
        return;
    const char* text = el->GetText();
    value = text ? FromUtf8(text) : wxString();
}

wxString AttributeOf(const XMLElement* el, const char* name)
{
    const char* value = el->Attribute(name);
    return value ? FromUtf8(value) : wxString();
}

// Text settings in file order: those before "environments" and those after.
using TextSetting = std::pair<const char*, wxString Project::*>;
// Each row ties an element name to the member holding its value, and the same name is the key in
// FileFields::texts. ParseFields, FieldsInMemory and ApplyFields all go through these tables, so a
// new row reaches the three of them at once.
const TextSetting kLeadingTexts[] = {
    {"name", &Project::name},
    {"app_type", &Project::appType},
    {"default_browser", &Project::defaultBrowser},
    {"test_framework", &Project::testFramework},
    {"syntax_framework", &Project::syntaxFramework},
};
const TextSetting kTrailingTexts[] = {
    {"exclude_dirs", &Project::excludeDirsText},
    {"exclude_files", &Project::excludeFilesText},
    {"spec_template", &Project::specTemplate},
    {"page_template", &Project::pageTemplate},
};

// The secret store knows a project by its absolute file path.
wxString SecretKey(const wxString& projectFilePath)
{
    return NormalizeFilePath(projectFilePath);
}

// The first folder on the path whose name on disk is not UTF-8 (shown as
// the toolkit read it), or empty when every name is.
wxString FolderNotUtf8(const wxString& path)
{
    const std::string bytes = PathBytes(path);
    if (IsValidUtf8(bytes))
        return wxString();
    // Tries ever longer prefixes that end before a slash, starting past the leading one: for
    // /home/x/bad/shop.tpr these are /home, /home/x and /home/x/bad. The first invalid prefix ends
    // with the offending folder. When none fails, the fault is in the last name and the whole path
    // is returned.
    size_t end = 0;
    while ((end = bytes.find('/', end + 1)) != std::string::npos)
        if (!IsValidUtf8(bytes.data(), end))
            return wxString(bytes.substr(0, end).c_str(), *wxConvFileName);
    return path;
}

} // namespace

// Reads no file and opens neither a workspace nor a repository, which lets SyncWithDisk build one
// cheaply just to learn the default settings.
Project::Project() : m_document(NewDocument())
{
    SetDefaults();
}

Project::Project(const wxString& path) : projectFilePath(path), m_document(NewDocument())
{
    // Defaults and the name taken from the file come before loading, because an element missing
    // from the file keeps the value already in place. When no file exists the constructor stops
    // early: there is no workspace and no repository, and a later save treats the project as new.
    SetDefaults();
    const wxFileName file(path);
    name = file.GetName();
    if (!wxFileName::FileExists(path))
        return;

    projectDir = path.BeforeLast(wxFILE_SEP_PATH);
    // A file that cannot be read leaves the defaults, and they count as what
    // it holds: once it is mended outside, it is read as it is.
    if (!LoadProjectFile())
        m_onDisk = FieldsInMemory();

    // The workspace lies beside the project file under the same base name: shop.tpr goes with
    // shop.tws.
    const wxString workspacePath = file.GetPathWithSep() + file.GetName() + ".tws";
    std::cout << "[INFO] Loading workspace: " << ToUtf8(workspacePath) << std::endl;
    m_workspace = std::make_unique<Workspace>(workspacePath);

    // libgit2 has to be initialised before its other functions are called, so this comes ahead of
    // OpenRepository.
    EnsureGitLibrary();
    OpenRepository();
}

Project::~Project()
{
    // The caller makes sure no worker or pane still uses the models or the
    // repository.
    ClearProjectFiles();
    if (m_repository)
        git_repository_free(m_repository);
}

void Project::OpenRepository()
{
    // git_repository_open looks only at the folder it is given and does not search upwards, which
    // is why the parent needs a second call. With no repository in either place m_repository is
    // null, and users of it must allow for that.
    int rc = git_repository_open(&m_repository, ToUtf8(projectDir).c_str());
    std::cout << "git open code |" << rc << "|" << std::endl;
    if (rc == 0)
        return;
    m_repository = nullptr;
    // The project may sit one folder below the repository root; no further up.
    const wxString parent = NormalizeFilePath(projectDir + wxFILE_SEP_PATH + "..");
    rc = git_repository_open(&m_repository, ToUtf8(parent).c_str());
    std::cout << "git open code |" << rc << "|" << std::endl;
    if (rc != 0)
        m_repository = nullptr;
}

void Project::SetDefaults()
{
    // These values also stand for whatever a project file leaves out, both on loading and when
    // SyncWithDisk reads the file again. Changing one changes the meaning of existing files that
    // lack the element.
    appType = "WebApp";
    testFramework = "Selenium";
    syntaxFramework = "RSpec";
    defaultBrowser = "Chrome";
    helperFiles.Clear();
    testCases.clear();
    pageClasses.clear();
    pageClassItems.clear();
    helperFunctions.clear();
    modelClasses.clear();
}

namespace {

// The issue tracker's attributes kept with the text settings.
const TextSetting kJiraTexts[] = {
    {"jira.url", &Project::jiraUrl},
    {"jira.username", &Project::jiraUsername},
};

// Calls `each` for every text setting in the three tables. The password is in none of them, so
// fields taken from memory never carry it.
template <typename F>
void ForEachText(F&& each)
{
    for (const auto& setting : kLeadingTexts)
        each(setting);
    for (const auto& setting : kTrailingTexts)
        each(setting);
    for (const auto& setting : kJiraTexts)
        each(setting);
}

bool EntryExists(const wxString& path)
{
    // lstat does not follow links, so a link whose target is gone still counts as an entry.
    // SyncWithDisk then does not report the project file as deleted while its link remains.
    struct stat st;
    return lstat(PathBytes(path).c_str(), &st) == 0;
}

} // namespace

Project::FileFields Project::FieldsInMemory() const
{
    FileFields fields;
    ForEachText([&](const TextSetting& setting) { fields.texts[setting.first] = this->*setting.second; });
    fields.environments = environments;
    return fields;
}

void Project::ApplyFields(const FileFields& fields)
{
    // A setting without a key in `fields` keeps its value, whereas the environments are replaced
    // as a whole. The "jira.password" key that ParseFields may add matches no table row and is
    // passed over here; TakePassword deals with it.
    ForEachText([&](const TextSetting& setting) {
        const auto found = fields.texts.find(setting.first);
        if (found != fields.texts.end())
            this->*setting.second = found->second;
    });
    environments = fields.environments;
}

// Reads into the caller's variables and changes nothing in the project, so a failed parse leaves
// the settings alone. `fields` must come filled with the values that missing elements should keep;
// the checks that can refuse the file run before it is touched. On false, `why` holds the reason.
bool Project::ParseFields(const std::string& bytes, FileFields& fields, std::unique_ptr<XMLDocument>& doc,
                          bool& hasJira, wxString& filePassword, wxString* why) const
{
    doc = NewDocument();
    if (doc->Parse(bytes.data(), bytes.size()) != XML_SUCCESS) {
        *why = "The project file " + projectFilePath + " is not well-formed XML: " + FromUtf8(doc->ErrorStr());
        return false;
    }
    const XMLElement* root = doc->FirstChildElement();
    if (!root) {
        *why = "The project file " + projectFilePath + " holds no XML element";
        return false;
    }
    if (!root->FirstChildElement("name")) {
        *why = "The project file " + projectFilePath + " has no \"name\" element";
        return false;
    }
    for (const TextSetting& setting : kLeadingTexts)
        ReadText(root, setting.first, fields.texts[setting.first]);
    for (const TextSetting& setting : kTrailingTexts)
        ReadText(root, setting.first, fields.texts[setting.first]);

    // Unlike the texts, environments handed in by the caller are not kept: a file without an
    // "environments" element yields an empty list.
    fields.environments.clear();
    const XMLElement* envs = root->FirstChildElement("environments");
    for (const XMLElement* entry = envs ? envs->FirstChildElement("entry") : nullptr; entry;
         entry = entry->NextSiblingElement()) {
        ProjectEnvironment env;
        env.name = AttributeOf(entry, "name");
        if (const XMLElement* url = entry->FirstChildElement("base_url"))
            env.baseUrl = url->GetText() ? FromUtf8(url->GetText()) : wxString();
        const char* isDefault = entry->Attribute("default");
        // Only the exact text "true" marks the default; "True" or "1" does not. The id below
        // becomes 0 when it is missing or not a number.
        env.isDefault = isDefault && std::string(isDefault) == "true";
        env.id = entry->IntAttribute("id", 0);
        if (const XMLElement* pages = entry->FirstChildElement("pages_dir"))
            env.pagesDir = pages->GetText() ? FromUtf8(pages->GetText()) : wxString();
        fields.environments.push_back(env);
    }

    const XMLElement* integration = root->FirstChildElement("integration");
    const XMLElement* jira = integration ? integration->FirstChildElement("jira") : nullptr;
    // Tells a file without a "jira" element, where TakePassword leaves the password alone, from
    // one whose password is merely empty, where it asks the store.
    hasJira = jira != nullptr;
    if (jira) {
        fields.texts["jira.url"] = AttributeOf(jira, "url");
        fields.texts["jira.username"] = AttributeOf(jira, "username");
        filePassword = AttributeOf(jira, "password");
        // Kept so that the next save takes the password out of the file.
        fields.texts["jira.password"] = filePassword;
    }
    return true;
}

// Must run after ApplyFields, since the store is asked by the address and user name now in the
// members. When the store refuses a password found in the file, m_storedSecret stays as it was, so
// the next save sees a difference and tries again.
void Project::TakePassword(bool hasJira, const wxString& filePassword)
{
    if (!hasJira)
        return;
    SecretStore store;
    if (!filePassword.empty()) {
        // An older file still holds the password: move it to the store; the
        // next save leaves it out of the file.
        jiraPassword = filePassword;
        wxString why;
        if (store.Set(SecretKey(projectFilePath), jiraUrl, jiraUsername, jiraPassword, &why))
            m_storedSecret = CurrentSecret();
        else
            std::cerr << "Error: " << ToUtf8(why) << std::endl;
    } else {
        jiraPassword = store.Get(SecretKey(projectFilePath), jiraUrl, jiraUsername);
        m_storedSecret = CurrentSecret();
    }
}

// Everything is parsed into local variables first, and the settings change only once the whole
// file has been understood. A failure therefore leaves them as they were and records just the
// reason and the state of the file.
bool Project::LoadProjectFile(wxString* error)
{
    auto fail = [&](const wxString& why) {
        m_loadError = why;
        // Together with the cleared stamp, this flag tells SyncWithDisk that a file is there but
        // was not understood. Without it the project would pass for a new one whose file must not
        // be replaced.
        m_unreadableFileOnDisk = wxFileName::FileExists(projectFilePath);
        m_fileStamp = DiskStamp();
        if (error)
            *error = why;
        return false;
    };

    std::string bytes;
    if (!IsRegularFile(projectFilePath) || !ReadQuietly(projectFilePath, bytes)) {
        // Looked into only after the read has failed, to name a cause the user can act on instead
        // of the general message below.
        const wxString odd = FolderNotUtf8(projectFilePath);
        if (!odd.empty())
            return fail("Cannot open the project " + projectFilePath + ": the name of the folder " + odd +
                        " is not valid UTF-8, and Solvanta keeps project paths as UTF-8. Rename the folder, then "
                        "open the project again.");
        return fail("Cannot read the project file " + projectFilePath);
    }
    // Starts from the settings in memory, so a missing element keeps its current value;
    // SyncWithDisk starts from fresh defaults instead.
    FileFields fields = FieldsInMemory();
    std::unique_ptr<XMLDocument> doc;
    bool hasJira = false;
    wxString filePassword, why;
    try {
        if (!ParseFields(bytes, fields, doc, hasJira, filePassword, &why))
            return fail(why);
    } catch (const std::exception& e) {
        std::cerr << "Error: " << e.what() << std::endl;
        return fail(wxString::FromUTF8(e.what()));
    }
    m_document = std::move(doc);
    ApplyFields(fields);
    TakePassword(hasJira, filePassword);
    // The password read from the file, if there was one, stays in this copy, and
    // HasUnsavedSettings looks for it there. The bytes and the stamp come from the same read, so
    // the three describe one state of the file.
    m_onDisk = fields;
    m_diskBytes = bytes;
    m_fileStamp = DiskStamp::Of(projectFilePath, bytes);
    m_openedOutside.clear();
    // Filled only when the file itself leads outside the project folder. PlaceProjectFileWrite
    // later allows a write out there just to this target.
    if (!IsInsideProject(projectFilePath, GetProjectDir(), true))
        m_openedOutside = FinalLinkTarget(ToUtf8(projectFilePath));

    // The exclude lists are built from their texts, so they have to be rebuilt whenever
    // ApplyFields may have changed those.
    UpdateExcludeDirs();
    UpdateExcludeFiles();
    m_loadError.clear();
    m_unreadableFileOnDisk = false;
    return true;
}

bool Project::HasUnsavedSettings() const
{
    // A password still in the file counts as unsaved even when the settings agree, because only a
    // write removes it. An edited password is not seen here; SaveProjectFile compares that through
    // CurrentSecret.
    const auto filePassword = m_onDisk.texts.find("jira.password");
    return !DifferingProjectFields(FieldsInMemory(), m_onDisk).empty() ||
           (filePassword != m_onDisk.texts.end() && !filePassword->second.empty());
}

// Brings the settings in memory up to the file without ever writing the project file. The early
// returns come before any setting is changed, so after them the user's edits are intact.
ProjectFileSync Project::SyncWithDisk(ProjectConflictChoice choice)
{
    using O = ProjectFileSync::Outcome;
    ProjectFileSync sync;
    if (projectFilePath.empty() || m_fileStamp.StillOnDisk(projectFilePath))
        return sync;
    if (!EntryExists(projectFilePath)) {
        // A stamp or a failed read proves that a file was once there, so its absence means it was
        // deleted.
        if (m_fileStamp.IsKnown() || m_unreadableFileOnDisk) {
            sync.outcome = O::Gone;
            sync.reason = "The project file " + projectFilePath + " was deleted outside Solvanta.";
        }
        return sync; // a project not written yet has nothing on disk to follow
    }
    // The project neither read nor wrote this entry, so something else put it there after the
    // project was made.
    if (!m_fileStamp.IsKnown() && !m_unreadableFileOnDisk) {
        sync.outcome = O::Failed;
        sync.reason = "The project file " + projectFilePath + " already exists; it is not replaced.";
        return sync;
    }
    // A project file that now leads out of the project folder (replaced by
    // a link elsewhere) is another file: neither taken in nor written.
    {
        // Filled in only to learn the place and root a save would use; nothing is written through
        // it.
        UserFileWrite place;
        PlaceProjectFileWrite(place);
        wxString why;
        if (place.place == WritePlace::InProject && !IsInsideProject(projectFilePath, place.root, true, &why)) {
            sync.outcome = O::Failed;
            sync.reason = "The project file " + projectFilePath + " is not followed: " + why;
            return sync;
        }
    }
    std::string bytes;
    if (!IsRegularFile(projectFilePath) || !ReadQuietly(projectFilePath, bytes)) {
        sync.outcome = O::Failed;
        sync.reason = "Cannot read the project file " + projectFilePath + " (it is not a readable file).";
        return sync;
    }
    // A setting missing from the file now is at its default again.
    Project defaults;
    // Matches the name the path constructor gives before loading, so a file whose "name" element
    // is empty yields the same name here.
    defaults.name = wxFileName(projectFilePath).GetName();
    FileFields disk = defaults.FieldsInMemory();
    std::unique_ptr<XMLDocument> doc;
    bool hasJira = false;
    wxString filePassword, why;
    bool parsed = false;
    try {
        parsed = ParseFields(bytes, disk, doc, hasJira, filePassword, &why);
    } catch (const std::exception& e) {
        why = wxString::FromUTF8(e.what());
    }
    if (!parsed) {
        // The settings, m_onDisk and m_fileStamp keep the last good state, so once the file is
        // mended it is merged against that state.
        m_loadError = why;
        m_unreadableFileOnDisk = true;
        sync.outcome = O::Unreadable;
        sync.reason = why;
        return sync;
    }

    // Each setting takes the side that changed it; one changed on both
    // sides is asked about (or settled by `choice`) and never dropped.
    const FileFields mine = FieldsInMemory();
    // Taken before ApplyFields, because CurrentSecret includes the address and user name: a change
    // to those from disk would otherwise look like an edited password.
    const bool passwordEdited = CurrentSecret() != m_storedSecret;
    const wxString myPassword = jiraPassword;
    // Three states are compared for each setting. If the file last held Chrome, memory holds
    // Firefox and the disk still says Chrome, Firefox stays; if memory says Chrome and the disk
    // Safari, Safari is taken; Firefox against Safari is a conflict.
    ProjectFieldMerge merge = MergeProjectFields(m_onDisk, mine, disk, choice);
    // Returns before any member changes. The old stamp stays too, so the next sync meets the same
    // conflict again until a choice is given.
    if (!merge.conflicts.empty() && choice == ProjectConflictChoice::Ask) {
        sync.outcome = O::Conflict;
        sync.conflicts = merge.conflicts;
        wxString names;
        for (const ProjectFieldConflict& c : merge.conflicts)
            names += (names.empty() ? "" : ", ") + c.setting;
        sync.reason = "The project file " + projectFilePath +
                      " was changed outside in settings also edited here (" + names + "); the next save asks which to keep.";
        return sync;
    }
    const FileFields merged = merge.merged;
    ApplyFields(merged);
    TakePassword(hasJira, filePassword);
    // TakePassword may have replaced the password with the file's or the store's, so one the user
    // edited is put back.
    if (passwordEdited)
        jiraPassword = myPassword;
    m_document = std::move(doc);
    // The file's own fields are kept here, not the merged ones: edits that won the merge still
    // differ from them and so still count as unsaved.
    m_onDisk = disk;
    m_diskBytes = bytes;
    m_fileStamp = DiskStamp::Of(projectFilePath, bytes);
    m_loadError.clear();
    m_unreadableFileOnDisk = false;
    UpdateExcludeDirs();
    UpdateExcludeFiles();
    sync.outcome = O::Reloaded;
    // Compares with the settings as they were before the merge, so this lists what changed in
    // memory, not the user's own edits.
    sync.changedFields = DifferingProjectFields(merged, mine);
    std::cout << "[INFO] The project file changed on disk and was read again: " << ToUtf8(projectFilePath)
              << std::endl;
    return sync;
}

// Composes the content and writes nothing. When a deleted file is recreated the stamp is still
// known, so the old bytes in m_diskBytes are edited and parts of the file unknown to this class
// return with it. An unreadable file gives nothing to edit and is composed anew.
bool Project::FileBytes(std::string& bytes, wxString* why) const
{
    // A file read before keeps every byte of what is not edited here.
    if (m_fileStamp.IsKnown() && !m_unreadableFileOnDisk) {
        std::string reason;
        if (EditProjectFileBytes(m_diskBytes, m_onDisk, FieldsInMemory(), bytes, &reason))
            return true;
        *why = "The project file " + projectFilePath + " cannot be edited in place: " + FromUtf8(reason);
        return false;
    }
    bytes = NewProjectFileBytes(FieldsInMemory());
    return true;
}

ProjectSaveResult Project::SaveProjectFile(ProjectSaveMode mode)
{
    using O = ProjectSaveResult::Outcome;
    ProjectSaveResult result;
    auto finish = [&](O outcome, const wxString& reason = wxString()) {
        result.outcome = outcome;
        result.reason = reason;
        return result;
    };
    if (projectFilePath.empty())
        return finish(O::Failed, "The project has no project file.");

    UserFileWrite write;
    write.path = projectFilePath;
    PlaceProjectFileWrite(write);
    write.atLink = AtLink::WriteTarget;
    write.onDisk = OnDisk::AsStamped;
    // Set where the file has to be written even though the settings match m_onDisk, as when it is
    // new, deleted or unreadable.
    bool mustWrite = false;

    // Recreate and ReplaceUnreadable also ask, so neither of them settles a conflict silently.
    const ProjectFileSync sync = SyncWithDisk(mode == ProjectSaveMode::KeepMine     ? ProjectConflictChoice::KeepMine
                                              : mode == ProjectSaveMode::KeepTheirs ? ProjectConflictChoice::KeepTheirs
                                                                                    : ProjectConflictChoice::Ask);
    switch (sync.outcome) {
    case ProjectFileSync::Outcome::Unchanged:
        if (!m_fileStamp.IsKnown()) {
            // A new project file: never over one that appeared meanwhile.
            write.onDisk = OnDisk::Absent;
            mustWrite = true;
        }
        break;
    case ProjectFileSync::Outcome::Reloaded:
        // Does not force a write: if the merge left no edits of the user's own, memory now equals
        // the file and nothing needs saving.
        result.reloaded = true;
        result.changedFields = sync.changedFields;
        break;
    case ProjectFileSync::Outcome::Gone:
        if (mode != ProjectSaveMode::Recreate)
            return finish(O::Gone, sync.reason);
        write.onDisk = OnDisk::Absent;
        mustWrite = true;
        break;
    case ProjectFileSync::Outcome::Unreadable: {
        if (mode != ProjectSaveMode::ReplaceUnreadable)
            return finish(O::Unreadable, sync.reason);
        // Kept beside under a name of its own, then replaced only while it
        // still holds the bytes kept.
        std::string bytes;
        if (!ReadQuietly(projectFilePath, bytes))
            return finish(O::Failed, "Cannot read the project file " + projectFilePath + " to keep a copy of it.");
        UserFileWrite copy;
        copy.path = projectFilePath + ".bak";
        copy.bytes = bytes;
        copy.place = WritePlace::InProject;
        copy.root = GetProjectDir();
        copy.onDisk = OnDisk::Absent;
        UserFileWriteResult kept = WriteUserFile(copy);
        // Goes on to another name only while the present one is taken: shop.tpr.bak, then
        // shop.tpr.1.bak up to shop.tpr.99.bak. Other failures end the loop, and without a copy
        // the unreadable file is not replaced.
        for (int n = 1; kept.outcome == UserFileWriteResult::Outcome::ChangedOnDisk && n < 100; ++n) {
            copy.path = wxString::Format("%s.%d.bak", projectFilePath, n);
            kept = WriteUserFile(copy);
        }
        if (!kept.Ok())
            return finish(O::Failed, "Cannot keep a copy of the unreadable project file: " + kept.reason);
        result.backup = copy.path;
        std::cout << "[INFO] Kept the unreadable project file as " << ToUtf8(copy.path) << std::endl;
        write.stamp = DiskStamp::Of(projectFilePath, bytes);
        mustWrite = true;
        break;
    }
    case ProjectFileSync::Outcome::Conflict:
        result.conflicts = sync.conflicts;
        return finish(O::Conflict, sync.reason);
    case ProjectFileSync::Outcome::Failed:
        return finish(O::Failed, sync.reason);
    }
    // Has to come after SyncWithDisk, which renews m_fileStamp on a reload. The unreadable case
    // has already set a stamp made from the bytes it copied, and that one is kept.
    if (write.onDisk == OnDisk::AsStamped && !write.stamp.IsKnown())
        write.stamp = m_fileStamp;

    if (mustWrite || HasUnsavedSettings()) {
        wxString why;
        if (!FileBytes(write.bytes, &why))
            return finish(O::Failed, why);
        const UserFileWriteResult written = WriteUserFile(write);
        if (!written.Ok())
            return finish(O::Failed, written.reason);
        // All three are renewed together so that the next sync does not take this write for an
        // outside change. Fields from memory hold no password, so one that was in the old file no
        // longer counts as unsaved.
        m_fileStamp = written.stamp;
        m_diskBytes = write.bytes;
        m_onDisk = FieldsInMemory();
        m_unreadableFileOnDisk = false;
        m_loadError.clear();
        result.outcome = O::Written;
    } else {
        result.outcome = O::NothingToWrite;
    }

    // A project without a password, or whose password is already stored,
    // leaves the store alone: an unreadable store then costs nothing.
    const wxString secret = CurrentSecret();
    if (secret == m_storedSecret)
        return result;
    // A cleared password gets here as well, since its empty secret differs from the stored one.
    // The settings file is already dealt with by now, and if the store fails m_storedSecret stays
    // unchanged, so the next save tries again.
    SecretStore store;
    wxString why;
    if (!store.Set(SecretKey(projectFilePath), jiraUrl, jiraUsername, jiraPassword, &why))
        return finish(O::Failed, "The project was saved, but the issue-tracker password was not: " + why);
    m_storedSecret = secret;
    return result;
}

void Project::PlaceProjectFileWrite(UserFileWrite& write) const
{
    // A link keeps being a link and its target is written, inside the
    // project folder; outside it only the very file the user opened, so a
    // link put there later (a checkout, a teammate) is refused, named.
    write.place = WritePlace::InProject;
    // Without a project folder, the folder of the project file is the boundary.
    write.root = projectDir.empty() ? wxFileName(projectFilePath).GetPath(wxPATH_GET_VOLUME) : projectDir;
    if (!m_openedOutside.empty() && FinalLinkTarget(ToUtf8(projectFilePath)) == m_openedOutside)
        write.place = WritePlace::Chosen;
}

bool Project::Save(wxString* error)
{
    // Conflicts, a deleted file and an unreadable one all come back as plain failure here; a
    // caller that wants to offer a choice needs SaveProjectFile itself. `error` is left alone on
    // success.
    const ProjectSaveResult result = SaveProjectFile();
    if (!result.Ok() && error)
        *error = result.reason;
    return result.Ok();
}

wxString Project::CurrentSecret() const
{
    // Without a password the result is empty whatever the address, so such a project never differs
    // from one with nothing stored. With one, a changed address or user name alone makes a
    // difference, and the password is stored again under the new details.
    if (jiraPassword.empty())
        return wxString();
    return SecretKey(projectFilePath) + "\n" + jiraUrl + "\n" + jiraUsername + "\n" + jiraPassword;
}

void Project::BuildExcludeList(const wxString& base, const wxString& text, wxArrayString& out)
{
    out.Clear();
    if (text.length() < 2)
        return;
    // With the base /work/shop, "tmp;;logs" gives /work/shop/tmp and /work/shop/logs; the empty
    // piece is dropped, as it would otherwise exclude the base folder itself. Blanks around a
    // piece are kept.
    for (const std::string& piece : SplitByRegex(ToUtf8(text), ";")) {
        if (!piece.empty())
            out.Add(base + wxFILE_SEP_PATH + FromUtf8(piece));
    }
}

void Project::UpdateExcludeDirs()
{
    BuildExcludeList(BaseDir(), excludeDirsText, excludeDirs);
}

void Project::UpdateExcludeFiles()
{
    BuildExcludeList(BaseDir(), excludeFilesText, excludeFiles);
}

wxString Project::BaseDir()
{
    // Takes projectDir as it is, without checking that the folder exists; GetProjectDir makes that
    // check and may replace it.
    return projectDir.empty() ? GetProjectDir() : projectDir;
}

wxString Project::GetProjectDir()
{
    if (!projectDir.empty() && wxFileName::DirExists(projectDir))
        return projectDir;
    // Reached when the folder is unset or no longer exists. The project file's folder then
    // replaces projectDir for later callers too, so this getter can change the project.
    projectDir = wxFileName(projectFilePath).GetPath(wxPATH_GET_VOLUME);
    return projectDir;
}

wxString Project::GetPagesDir(const ProjectEnvironment& env)
{
    return BaseDir() + wxFILE_SEP_PATH + (env.pagesDir.empty() ? wxString("pages") : env.pagesDir);
}

wxString Project::DefaultHelperFile()
{
    const wxString sep(wxFILE_SEP_PATH);
    const wxString framework = syntaxFramework.Lower();
    const wxString dir = GetProjectDir();
    wxString helper;
    if (framework == "rspec")
        helper = dir + sep + "test_helper.rb";
    else if (framework == "mocha")
        helper = dir + sep + "test_helper.js";
    else if (framework == "pytest")
        helper = dir + sep + "test" + sep + "test_helper.py";
    else if (framework == "cucumber")
        helper = dir + sep + "features" + sep + "support" + sep + "step_helper.rb";
    else {
        std::cout << "WARN: {DefaultHelperFile} not implemented yet for syntax framework: "
                  << ToUtf8(syntaxFramework) << "\n";
        return wxString();
    }
    // The framework's usual helper wins when no helper files are known or when it is among them;
    // otherwise the first known one stands in. The lookup is case-sensitive.
    if (helperFiles.empty() || helperFiles.Index(helper, true) != wxNOT_FOUND)
        return helper;
    return helperFiles[0];
}

Project::TestRunner Project::GetTestRunner() const
{
    // The order decides: the syntax framework is looked at first, so Playwright with Pytest runs
    // under Pytest, while Playwright with RSpec gives PlaywrightTest. Names are compared with
    // their case, hence the two spellings of Pytest, and unknown ones end up at Rspec.
    if (syntaxFramework == "Cucumber")
        return TestRunner::Cucumber;
    if (syntaxFramework == "PyTest" || syntaxFramework == "Pytest")
        return TestRunner::Pytest;
    if (syntaxFramework == "Mocha")
        return TestRunner::Mocha;
    if (testFramework == "PlaywrightTest" || testFramework == "Playwright")
        return TestRunner::PlaywrightTest;
    return TestRunner::Rspec;
}

bool Project::IsPlaywrightTestProject() const
{
    return GetTestRunner() == TestRunner::PlaywrightTest;
}
