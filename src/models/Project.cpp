#include "models/Project.h"

#include "helpers/FileKinds.h"
#include "helpers/GitLibrary.h"
#include "helpers/IOUtils.h"
#include "helpers/SecretStore.h"
#include "helpers/Utf8.h"
#include "models/Workspace.h"

#include <git2.h>
#include <tinyxml2.h>
#include <wx/filename.h>

#include <iostream>
#include <stdexcept>

using namespace tinyxml2;

namespace {

std::unique_ptr<XMLDocument> NewDocument()
{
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

void AppendText(XMLDocument& doc, XMLElement* parent, const char* name, const wxString& value)
{
    XMLElement* el = doc.NewElement(name);
    el->SetText(ToUtf8(value).c_str());
    parent->InsertEndChild(el);
}

wxString AttributeOf(const XMLElement* el, const char* name)
{
    const char* value = el->Attribute(name);
    return value ? FromUtf8(value) : wxString();
}

// Text settings in file order: those before "environments" and those after.
using TextSetting = std::pair<const char*, wxString Project::*>;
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

} // namespace

Project::Project() : m_document(NewDocument())
{
    SetDefaults();
}

Project::Project(const wxString& path) : projectFilePath(path), m_document(NewDocument())
{
    SetDefaults();
    const wxFileName file(path);
    name = file.GetName();
    if (!wxFileName::FileExists(path))
        return;

    projectDir = path.BeforeLast(wxFILE_SEP_PATH);
    LoadProjectFile();

    const wxString workspacePath = file.GetPathWithSep() + file.GetName() + ".tws";
    std::cout << "[INFO] Loading workspace: " << ToUtf8(workspacePath) << std::endl;
    m_workspace = std::make_unique<Workspace>(workspacePath);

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

bool Project::LoadProjectFile(wxString* error)
{
    auto fail = [&](const wxString& why) {
        m_loadError = why;
        m_unreadableFileOnDisk = wxFileName::FileExists(projectFilePath);
        if (error)
            *error = why;
        return false;
    };

    std::unique_ptr<XMLDocument> doc = NewDocument();
    const XMLError rc = doc->LoadFile(ToUtf8(projectFilePath).c_str());
    if (rc == XML_ERROR_FILE_NOT_FOUND || rc == XML_ERROR_FILE_COULD_NOT_BE_OPENED || rc == XML_ERROR_FILE_READ_ERROR)
        return fail("Cannot read the project file " + projectFilePath);
    if (rc != XML_SUCCESS)
        return fail("The project file " + projectFilePath + " is not well-formed XML: " + FromUtf8(doc->ErrorStr()));
    const XMLElement* root = doc->FirstChildElement();
    if (!root)
        return fail("The project file " + projectFilePath + " holds no XML element");
    if (!root->FirstChildElement("name"))
        return fail("The project file " + projectFilePath + " has no \"name\" element");

    try {
        m_document = std::move(doc);
        for (const auto& [element, member] : kLeadingTexts)
            ReadText(root, element, this->*member);
        for (const auto& [element, member] : kTrailingTexts)
            ReadText(root, element, this->*member);

        environments.clear();
        const XMLElement* envs = root->FirstChildElement("environments");
        for (const XMLElement* entry = envs ? envs->FirstChildElement("entry") : nullptr; entry;
             entry = entry->NextSiblingElement()) {
            ProjectEnvironment env;
            env.name = AttributeOf(entry, "name");
            if (const XMLElement* url = entry->FirstChildElement("base_url"))
                env.baseUrl = url->GetText() ? FromUtf8(url->GetText()) : wxString();
            const char* isDefault = entry->Attribute("default");
            env.isDefault = isDefault && std::string(isDefault) == "true";
            env.id = entry->IntAttribute("id", 0);
            if (const XMLElement* pages = entry->FirstChildElement("pages_dir"))
                env.pagesDir = pages->GetText() ? FromUtf8(pages->GetText()) : wxString();
            environments.push_back(env);
        }

        const XMLElement* integration = root->FirstChildElement("integration");
        if (const XMLElement* jira = integration ? integration->FirstChildElement("jira") : nullptr) {
            jiraUrl = AttributeOf(jira, "url");
            jiraUsername = AttributeOf(jira, "username");
            jiraPassword = AttributeOf(jira, "password");
            SecretStore store;
            if (!jiraPassword.empty()) {
                // An older file still holds the password: move it to the store;
                // the next save leaves it out of the file.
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
    } catch (const std::exception& e) {
        std::cerr << "Error: " << e.what() << std::endl;
        return fail(wxString::FromUTF8(e.what()));
    }

    UpdateExcludeDirs();
    UpdateExcludeFiles();
    m_loadError.clear();
    m_unreadableFileOnDisk = false;
    return true;
}

bool Project::Save(wxString* error)
{
    auto fail = [&](const wxString& why) {
        if (error)
            *error = why;
        return false;
    };

    XMLDocument doc;
    XMLElement* root = doc.NewElement("project");
    doc.InsertEndChild(root);
    for (const auto& [element, member] : kLeadingTexts)
        AppendText(doc, root, element, this->*member);

    XMLElement* envs = doc.NewElement("environments");
    root->InsertEndChild(envs);
    for (const ProjectEnvironment& env : environments) {
        XMLElement* entry = doc.NewElement("entry");
        entry->SetAttribute("name", ToUtf8(env.name).c_str());
        entry->SetAttribute("default", env.isDefault ? "true" : "false");
        AppendText(doc, entry, "base_url", env.baseUrl);
        if (!env.pagesDir.empty() && env.pagesDir != "pages")
            AppendText(doc, entry, "pages_dir", env.pagesDir);
        envs->InsertEndChild(entry);
    }

    for (const auto& [element, member] : kTrailingTexts)
        AppendText(doc, root, element, this->*member);
    XMLElement* integration = doc.NewElement("integration");
    root->InsertEndChild(integration);
    XMLElement* jira = doc.NewElement("jira");
    jira->SetAttribute("url", ToUtf8(jiraUrl).c_str());
    jira->SetAttribute("username", ToUtf8(jiraUsername).c_str());
    // The project file is shared through version control: never the secret.
    jira->SetAttribute("password", "");
    integration->InsertEndChild(jira);

    XMLPrinter printer;
    doc.Print(&printer);
    const std::string bytes(printer.CStr(), static_cast<size_t>(printer.CStrSize() - 1));

    wxString why;
    if (m_unreadableFileOnDisk && wxFileName::FileExists(projectFilePath)) {
        // The file on disk could not be read when the project was opened:
        // keep it beside the new one instead of replacing what we never saw.
        const wxString backup = projectFilePath + ".bak";
        if (!wxCopyFile(projectFilePath, backup, true))
            return fail("Cannot keep a copy of the unreadable project file as " + backup);
        std::cout << "[INFO] Kept the unreadable project file as " << ToUtf8(backup) << std::endl;
    }
    if (!WriteFileAtomically(projectFilePath, bytes, 0666, &why))
        return fail(why);
    m_unreadableFileOnDisk = false;

    // A project without a password, or whose password is already stored,
    // leaves the store alone: an unreadable store then costs nothing.
    const wxString secret = CurrentSecret();
    if (secret == m_storedSecret)
        return true;
    SecretStore store;
    if (!store.Set(SecretKey(projectFilePath), jiraUrl, jiraUsername, jiraPassword, &why))
        return fail("The project was saved, but the issue-tracker password was not: " + why);
    m_storedSecret = secret;
    return true;
}

wxString Project::CurrentSecret() const
{
    if (jiraPassword.empty())
        return wxString();
    return SecretKey(projectFilePath) + "\n" + jiraUrl + "\n" + jiraUsername + "\n" + jiraPassword;
}

void Project::BuildExcludeList(const wxString& base, const wxString& text, wxArrayString& out)
{
    out.Clear();
    if (text.length() < 2)
        return;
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
    return projectDir.empty() ? GetProjectDir() : projectDir;
}

wxString Project::GetProjectDir()
{
    if (!projectDir.empty() && wxFileName::DirExists(projectDir))
        return projectDir;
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
    if (helperFiles.empty() || helperFiles.Index(helper, true) != wxNOT_FOUND)
        return helper;
    return helperFiles[0];
}

Project::TestRunner Project::GetTestRunner() const
{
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
