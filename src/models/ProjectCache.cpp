// The file-model cache of a project: the factory that picks a model class
// per path, full caching, the page and helper refresh, and the lookups over
// the models and their indexes.
#include "models/Project.h"

#include <algorithm>

#include "helpers/app/BuildSlowdown.h"
#include "helpers/app/DebugLog.h"
#include "helpers/files/FileKinds.h"
#include "helpers/files/IOUtils.h"
#include "helpers/search/TextSearch.h"
#include "helpers/text/Utf8.h"
#include "models/ModelParsing.h"
#include "models/CucumberFile.h"
#include "models/CoreRefreshBatch.h"
#include "models/CucumberStepFile.h"
#include "models/JavaScriptHelperFile.h"
#include "models/JavaScriptPageFile.h"
#include "models/JsonFile.h"
#include "models/MochaFile.h"
#include "models/PytestFile.h"
#include "models/PythonHelperFile.h"
#include "models/PythonPageFile.h"
#include "models/RSpecFile.h"
#include "models/RubyHelperFile.h"
#include "models/RubyModelFile.h"
#include "models/RubyPageFile.h"
#include "models/XmlFile.h"

#include <sys/stat.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <exception>
#include <iostream>
#include <iterator>
#include <set>
#include <thread>

namespace {

// The wall clock at one-second resolution, in milliseconds: a file shows up
// in the report only when its caching crossed a second. Only differences
// are used, so UTC seconds do: no time-zone lookup per file.
long WallClockMs() { return static_cast<long>(std::time(nullptr)) * 1000L; }

bool IsPageOrHelperModel(const ProjectFile* model)
{
    return dynamic_cast<const RubyPageFile*>(model) || dynamic_cast<const RubyHelperFile*>(model) ||
           dynamic_cast<const JavaScriptPageFile*>(model) || dynamic_cast<const JavaScriptHelperFile*>(model) ||
           dynamic_cast<const PythonPageFile*>(model) || dynamic_cast<const PythonHelperFile*>(model);
}

bool IsAnyHelperFile(const wxString& path)
{
    return IsRubyHelperFile(path) || (IsJavaScriptFile(path) && IsJavaScriptHelperFile(path)) ||
           (IsPythonFile(path) && IsPythonHelperFile(path));
}

// The rules a JavaScript or Python file goes through: test, page, helper,
// plain; with `coreOnly` only page and helper models.
template <class Test, class Page, class Helper, class Plain, class Append>
void CacheScriptFile(Project& project, const wxString& path, bool coreOnly, bool isTest, bool isPage, bool isHelper,
                     Append append)
{
    if (!coreOnly && isTest) {
        auto* model = new Test(path);
        append(model);
        model->GetTestCases(project.testCases);
    } else if (isPage) {
        auto* model = new Page(path);
        append(model);
        model->RegisterPageClasses(project.pageClasses);
    } else if (isHelper) {
        auto* model = new Helper(&project, path);
        project.helperFiles.Add(path);
        append(model);
        PublishHelperFunctions(*model, project.helperFunctions);
    } else if (!coreOnly) {
        append(new Plain(path));
    }
}


// The lookups' indexes kept in step with one model's change, exactly as a
// rebuild over the list would make them (first model of a path or class
// wins). A burst of outside changes (a checkout, a folder removed) then
// costs each file its own work, not a rebuild over the whole project.
struct CacheIndexes {
    const std::vector<ProjectFile*>& models;
    std::map<wxString, size_t>& files;
    std::map<wxString, ProjectFile*>& classes;
    std::vector<CucumberStepFile*>& steps;
    unsigned long& revision;
    unsigned long& indexRevision;
    size_t& indexedCount;

    // Whether the indexes were built over the list as it was, `count`
    // models long, before the change.
    bool Whole(size_t count) const { return indexRevision == revision && indexedCount == count; }
    // After the change: the lookups see it; indexes that were whole and
    // were kept in step count as built at this revision.
    void Changed(bool kept)
    {
        ++revision;
        if (kept) {
            indexRevision = revision;
            indexedCount = models.size();
        }
    }

    static CucumberStepFile* StepsOf(ProjectFile* model)
    {
        return IsStepDefinitionFile(model->m_path) ? dynamic_cast<CucumberStepFile*>(model) : nullptr;
    }
    size_t PositionOf(const ProjectFile* model) const
    {
        return static_cast<size_t>(std::find(models.begin(), models.end(), model) - models.begin());
    }
    // The class's first model in the list, if any.
    void IndexClass(const wxString& name)
    {
        for (ProjectFile* model : models)
            if (model->m_className == name) {
                classes[name] = model;
                return;
            }
    }
    // `model` was just pushed at the end of the list.
    void Appended(ProjectFile* model)
    {
        files.emplace(model->m_path, models.size() - 1);
        if (!model->m_className.empty())
            classes.emplace(model->m_className, model);
        if (CucumberStepFile* stepModel = StepsOf(model))
            steps.push_back(stepModel);
    }
    // `model` was just taken out of the list at `position`.
    void Removed(ProjectFile* model, size_t position)
    {
        bool heldPath = false;
        for (auto it = files.begin(); it != files.end();) {
            if (it->second == position) {
                heldPath = true;
                it = files.erase(it);
                continue;
            }
            if (it->second > position)
                --it->second;
            ++it;
        }
        if (heldPath)
            for (size_t i = 0; i < models.size(); ++i)
                if (models[i]->m_path == model->m_path) {
                    files.emplace(model->m_path, i);
                    break;
                }
        Unclassed(model);
        steps.erase(std::remove_if(steps.begin(), steps.end(),
                                   [model](const CucumberStepFile* held) { return held == model; }),
                    steps.end());
    }
    // Takes out the class entries that name `model`; another model of the
    // same class takes its place.
    void Unclassed(const ProjectFile* model)
    {
        std::vector<wxString> names;
        for (const auto& [name, holder] : classes)
            if (holder == model)
                names.push_back(name);
        for (const wxString& name : names) {
            classes.erase(name);
            IndexClass(name);
        }
    }
    // `model` parsed again in place: its path and kind are the same, its
    // class may not be.
    void Reparsed(ProjectFile* model)
    {
        Unclassed(model);
        if (model->m_className.empty())
            return;
        const auto held = classes.find(model->m_className);
        if (held == classes.end() || PositionOf(model) < PositionOf(held->second))
            classes[model->m_className] = model;
    }
};

} // namespace

void Project::CacheProjectFile(const wxString& path, bool coreOnly)
{
    // A link that leads nowhere is listed as the scan lists it, and reads
    // nothing: no model holds names it does not have.
    if (IsDanglingLink(path))
        return;
    const bool k = coreOnly;
    auto append = [this](ProjectFile* model) {
        CacheIndexes indexes{projectFiles, m_fileIndex, m_classIndex, m_stepFiles,
                             m_cacheRevision, m_indexRevision, m_indexedCount};
        const bool whole = indexes.Whole(projectFiles.size());
        projectFiles.push_back(model);
        if (whole)
            indexes.Appended(model);
        indexes.Changed(whole);
    };

    if (IsRubyFile(path)) {
        if (IsRubyPageFile(path)) {
            auto* model = new RubyPageFile(this, path);
            append(model);
            model->RegisterPageClasses(pageClasses);
        } else if (IsRubyHelperFile(path)) {
            auto* model = new RubyHelperFile(this, path);
            helperFiles.Add(path);
            append(model);
            PublishHelperFunctions(*model, helperFunctions);
        } else if (k) {
            return;
        } else if (IsRubyModelFile(path)) {
            auto* model = new RubyModelFile(this, path);
            append(model);
            model->RegisterModelClasses(modelClasses);
        } else if (IsStepDefinitionFile(path)) {
            auto* model = new CucumberStepFile(this, path);
            model->Parse(); // its constructor leaves the steps out
            append(model);
        } else if (IsRSpecFile(path)) {
            auto* model = new RSpecFile(this, path);
            append(model);
            model->GetTestCases(testCases);
        } else {
            append(new RubyFile(this, path));
        }
        return;
    }
    if (!k && IsFeatureFile(path)) {
        auto* model = new CucumberFile(path);
        append(model);
        model->AddScenariosTo(testCases);
        return;
    }
    // JavaScript and Python share one rule set. In the page and helper
    // refresh the Python page and helper models are rebuilt as well, so
    // that the refresh can replace them like the others.
    if (IsJavaScriptFile(path)) {
        CacheScriptFile<MochaFile, JavaScriptPageFile, JavaScriptHelperFile, JavaScriptFile>(
            *this, path, k, IsJavaScriptTestFile(path), IsJavaScriptPageFile(path), IsJavaScriptHelperFile(path),
            append);
        return;
    }
    if (IsPythonFile(path)) {
        CacheScriptFile<PytestFile, PythonPageFile, PythonHelperFile, PythonFile>(
            *this, path, k, IsPythonTestFile(path), IsPythonPageFile(path), IsPythonHelperFile(path), append);
        return;
    }
    if (k)
        return;
    if (IsXmlFile(path))
        append(new XmlFile(path));
    else if (IsJsonFile(path))
        append(new JsonFile(path));
    else if (IsSmallTextFile(path))
        append(new ProjectFile(path));
}

void Project::ClearProjectFiles()
{
    testCases.clear();
    pageClasses.clear();
    helperFunctions.clear();
    helperFiles.Clear();
    for (ProjectFile* model : projectFiles)
        delete model;
    projectFiles.clear();
    // Files found gone in a living batch stay noted: a model set taken in
    // meanwhile (the caching worker's, while a pass waits in a question)
    // was read before they went, and the batch's end sweeps them out of it.
    ++m_cacheRevision;
}

std::unique_ptr<Project> Project::BuildModelSet(const wxArrayString& files)
{
    const long start = wxGetLocalTime();
    // Files are parsed in contiguous chunks on several threads, each chunk
    // into its own staging project; merging the chunks in order gives the
    // same models and indexes as one pass over the list, because no model
    // reads what another file's model registered.
    const size_t threads = std::max(1u, std::min(std::thread::hardware_concurrency(), 16u));
    const size_t chunkCount = files.size() < 200 ? 1 : std::min(files.size() / 50, threads * 8);
    std::vector<std::unique_ptr<Project>> chunks(std::max<size_t>(chunkCount, 1));
    std::atomic<size_t> nextChunk{0};
    std::vector<std::exception_ptr> failures(chunks.size());

    auto work = [&] {
        for (size_t c; (c = nextChunk++) < chunks.size();) {
            chunks[c] = std::make_unique<Project>();
            const size_t first = files.size() * c / chunks.size();
            const size_t last = files.size() * (c + 1) / chunks.size();
            try {
                for (size_t i = first; i < last; ++i) {
                    const long before = WallClockMs();
                    chunks[c]->CacheProjectFile(files[i], false);
                    const long spent = WallClockMs() - before;
                    // Through the parsers' lock: they print on the same stream.
                    if (spent > 10)
                        PrintReportLine("[BENCHMARK] Cache file " + ToUtf8(files[i]) + " => " +
                                        std::to_string(spent));
                }
            } catch (...) {
                failures[c] = std::current_exception();
            }
        }
    };
    std::vector<std::thread> pool;
    for (size_t t = 1; t < std::min(threads, chunks.size()); ++t)
        pool.emplace_back(work);
    work();
    for (std::thread& thread : pool)
        thread.join();
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);

    std::unique_ptr<Project> staged = std::move(chunks[0]);
    for (size_t c = 1; c < chunks.size(); ++c)
        staged->AppendModelSet(*chunks[c]);

    const long seconds = wxGetLocalTime() - start;
    std::cout << "[BENCHMARK] Cache Project time cost: " << seconds << " seconds"
              << " for files: " << files.size() << std::endl;
    wxLogMessage("%s", wxString::Format("[BENCHMARK] Cache Project time cost: %ld seconds", seconds));
    return staged;
}

void Project::AppendModelSet(Project& later)
{
    for (ProjectFile* model : later.projectFiles) {
        if (model->m_project == &later)
            model->m_project = this;
        projectFiles.push_back(model);
    }
    later.projectFiles.clear();
    for (const wxString& path : later.helperFiles)
        helperFiles.Add(path);
    // A later file's entry of the same name replaces the earlier one.
    for (auto& entry : later.testCases)
        testCases[entry.first] = entry.second;
    for (auto& entry : later.pageClasses)
        pageClasses[entry.first] = entry.second;
    for (auto& entry : later.modelClasses)
        modelClasses[entry.first] = entry.second;
    helperFunctions.insert(helperFunctions.end(), later.helperFunctions.begin(), later.helperFunctions.end());
    later.ClearProjectFiles();
    ++m_cacheRevision;
}

void Project::InstallModelSet(Project& staged)
{
    ClearProjectFiles();
    // The model-class index outlives a full caching: a class seen before
    // stays until the project is opened again.
    AppendModelSet(staged);
}

void Project::CacheProjectFiles()
{
    // The same path the caching worker takes: the new set is complete
    // before the old one goes.
    std::unique_ptr<Project> staged = BuildModelSet(scannedFiles);
    InstallModelSet(*staged);
}

void Project::RefreshProjectFiles() { CacheProjectFiles(); }

bool Project::IsCoreFile(const wxString& path)
{
    return IsPageFile(path) || IsAnyHelperFile(path);
}

void Project::CacheCoreProjectFiles()
{
    wxArrayString coreFiles;
    for (const wxString& path : scannedFiles)
        if (IsCoreFile(path))
            coreFiles.Add(path);
    CacheCoreProjectFiles(coreFiles);
}

void Project::CacheCoreProjectFiles(const wxArrayString& coreFiles)
{
    const long start = wxGetLocalTime();
    // The test-case map stays: saving a page must not lose the tests.
    pageClasses.clear();
    helperFunctions.clear();
    auto keep = std::stable_partition(projectFiles.begin(), projectFiles.end(),
                                      [](const ProjectFile* model) { return !IsPageOrHelperModel(model); });
    for (auto it = keep; it != projectFiles.end(); ++it)
        delete *it;
    projectFiles.erase(keep, projectFiles.end());
    helperFiles.Clear();
    pageClassItems.clear();
    ++m_cacheRevision;

    const size_t count = coreFiles.size();
    for (const wxString& path : coreFiles)
        CacheProjectFile(path, true);
    GetPageClassGroups();
    std::cout << "[BENCHMARK] Cache Core Project Files (" << count
              << ") time cost: " << (wxGetLocalTime() - start) << " seconds\n";
}

void Project::RefreshCacheIndexes()
{
    if (m_indexRevision == m_cacheRevision && m_indexedCount == projectFiles.size())
        return;
    m_fileIndex.clear();
    m_classIndex.clear();
    m_stepFiles.clear();
    for (size_t i = 0; i < projectFiles.size(); ++i) {
        ProjectFile* model = projectFiles[i];
        m_fileIndex.emplace(model->m_path, i); // emplace keeps the first
        if (!model->m_className.empty())
            m_classIndex.emplace(model->m_className, model);
        if (IsStepDefinitionFile(model->m_path))
            if (auto* steps = dynamic_cast<CucumberStepFile*>(model))
                m_stepFiles.push_back(steps);
    }
    m_indexRevision = m_cacheRevision;
    m_indexedCount = projectFiles.size();
}

void Project::ReloadProjectFile(ProjectFile& model)
{
    const std::vector<wxString> previous = TestNamesOf(model);
    model.Load();
    PublishModel(model, previous);
}

void Project::ReparseProjectFile(ProjectFile& model, const wxArrayString& lines)
{
    const std::vector<wxString> previous = TestNamesOf(model);
    model.SetContent(lines);
    PublishModel(model, previous);
}

void Project::FollowFileOnDisk(const wxString& path)
{
    const wxString dir = GetProjectDir();
    if (path.empty() || dir.empty() || !path.StartsWith(dir) || IsExcludedFile(path) ||
        IsExcludedDir(wxFileName(path).GetPath()))
        return;
    ProjectFile* model = FindProjectFile(path);
    const bool there = IsRegularFile(path);
    if (!there && IsDanglingLink(path)) {
        // Still listed, as the scan lists it; its model (the old target's
        // text) goes below, at once: links are few.
        AddProjectFilePath(path);
    } else if (!there) {
        // A checkout deletes files by the thousand: each taken out of the
        // lists alone shifted them all. A batch sweeps them out at its end,
        // and a modelled file is listed, so the list's slow search is left
        // to the few files without a model.
        if (model && CoreRefreshBatch::DeferForgetting(this)) {
            m_goneInBatch.insert(path);
            return;
        }
        // Go to File lists what the disk holds, models or not.
        const int listed = scannedFiles.Index(path);
        // Neither a file nor a listed one: a folder removed or moved away,
        // whose watch reported it alone. Its files' models go with it.
        if (!model && listed == wxNOT_FOUND && !wxFileName::DirExists(path)) {
            ForgetModelsAt(path);
            return;
        }
        if (listed != wxNOT_FOUND || model) {
            if (CoreRefreshBatch::DeferForgetting(this)) {
                m_goneInBatch.insert(path);
                return;
            }
        }
        if (listed != wxNOT_FOUND)
            scannedFiles.RemoveAt(static_cast<size_t>(listed));
    }
    if (there) {
        if (model) {
            ReloadProjectFile(*model);
        } else {
            AddProjectFilePath(path);
            CacheProjectFile(path, false);
        }
    } else if (model) {
        const std::vector<wxString> previous = TestNamesOf(*model);
        const wxString prefix = model->m_path + ":";
        for (const wxString& name : previous) {
            const auto it = testCases.find(name);
            if (it != testCases.end() && it->second.StartsWith(prefix))
                testCases.erase(it);
        }
        CacheIndexes indexes{projectFiles, m_fileIndex, m_classIndex, m_stepFiles,
                             m_cacheRevision, m_indexRevision, m_indexedCount};
        const bool whole = indexes.Whole(projectFiles.size());
        const size_t position = indexes.PositionOf(model);
        projectFiles.erase(std::remove(projectFiles.begin(), projectFiles.end(), model), projectFiles.end());
        // One copy in the list, as the loads make it: the indexes follow.
        const bool kept = whole && projectFiles.size() + 1 == indexes.indexedCount;
        if (kept)
            indexes.Removed(model, position);
        indexes.Changed(kept);
        RestoreTestNames(previous, model);
        delete model;
    } else {
        return;
    }
    if ((IsPageFile(path) || IsRubyHelperFile(path) || IsJavaScriptHelperFile(path) || IsPythonHelperFile(path)) &&
        !CoreRefreshBatch::Defer(this))
        CacheCoreProjectFiles();
}

void Project::FollowPathOnDisk(const wxString& path)
{
    if (path.empty())
        return;
    const wxString folder = path + wxFILE_SEP_PATH;
    std::vector<wxString> known;
    for (const ProjectFile* model : projectFiles)
        if (model && (model->m_path == path || model->m_path.StartsWith(folder)))
            known.push_back(model->m_path);
    for (const wxString& file : known)
        FollowFileOnDisk(file);
    // A link to a folder is not entered: what it leads to may lie outside.
    struct stat st;
    if (lstat(PathBytes(path).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        if (IsRegularFile(path))
            FollowFileOnDisk(path);
        return;
    }
    wxArrayString files;
    wxDir::GetAllFiles(path, &files, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_NO_FOLLOW);
    for (const wxString& file : files)
        if (!FindProjectFile(file))
            FollowFileOnDisk(file);
}

void Project::ForgetModelsAt(const wxString& path)
{
    if (path.empty())
        return;
    const wxString folder = path + wxFILE_SEP_PATH;
    const bool core = ForgetModelsWhere([&](const wxString& file) { return file == path || file.StartsWith(folder); });
    if (core && !CoreRefreshBatch::Defer(this))
        CacheCoreProjectFiles();
}

bool Project::ForgetFilesGoneInBatch()
{
    std::set<wxString> gone;
    gone.swap(m_goneInBatch);
    // A file deleted and made again within the batch stays.
    for (auto it = gone.begin(); it != gone.end();)
        it = IsRegularFile(*it) ? gone.erase(it) : std::next(it);
    if (gone.empty())
        return false;
    return ForgetModelsWhere([&gone](const wxString& file) { return gone.count(file) != 0; });
}

void Project::ForgetModelsNotListed()
{
    const std::set<wxString> listed(scannedFiles.begin(), scannedFiles.end());
    bool stale = false;
    for (const ProjectFile* model : projectFiles)
        stale = stale || (model && !listed.count(model->m_path));
    if (!stale)
        return;
    if (ForgetModelsWhere([&listed](const wxString& file) { return listed.count(file) == 0; }) &&
        !CoreRefreshBatch::Defer(this))
        CacheCoreProjectFiles();
}

bool Project::ForgetModelsWhere(const std::function<bool(const wxString&)>& gonePath)
{
    std::set<ProjectFile*> gone;
    std::vector<wxString> previous;
    bool core = false;
    for (ProjectFile* model : projectFiles) {
        if (!model || !gonePath(model->m_path))
            continue;
        gone.insert(model);
        core = core || IsPageOrHelperModel(model);
        const wxString prefix = model->m_path + ":";
        for (const wxString& name : TestNamesOf(*model)) {
            const auto it = testCases.find(name);
            if (it != testCases.end() && it->second.StartsWith(prefix))
                testCases.erase(it);
            previous.push_back(name);
        }
    }
    wxArrayString kept;
    for (const wxString& file : scannedFiles)
        if (!gonePath(file))
            kept.Add(file);
    scannedFiles.swap(kept);
    if (gone.empty())
        return false;
    projectFiles.erase(std::remove_if(projectFiles.begin(), projectFiles.end(),
                                      [&](ProjectFile* model) { return gone.count(model) != 0; }),
                       projectFiles.end());
    RestoreTestNames(previous, nullptr);
    for (ProjectFile* model : gone)
        delete model;
    ReindexProjectFiles();
    return core;
}

wxArrayString Project::FilesToFollowAt(const wxString& path)
{
    wxArrayString files;
    const wxString dir = GetProjectDir();
    if (path.empty() || dir.empty() || !path.StartsWith(dir))
        return files;
    const auto wanted = [&](const wxString& file) {
        return !IsExcludedFile(file) && !IsExcludedDir(wxFileName(file).GetPath()) && !FindProjectFile(file);
    };
    if (!wxFileName::DirExists(path)) {
        if (IsRegularFile(path) && wanted(path))
            files.Add(path);
        return files;
    }
    // What a scan of the project lists there, by the scan itself: folders
    // it leaves out (node_modules, hidden ones) are never entered, links to
    // folders are, as at the project's open.
    if (IsExcludedDir(path))
        return files;
    Project scratch;
    scratch.projectDir = path;
    scratch.excludeDirs = excludeDirs;
    scratch.excludeFiles = excludeFiles;
    scratch.AnalyseProjectFiles();
    NoteScannedLinks(scratch.scannedLinks, false);
    for (const wxString& file : scratch.scannedFiles)
        if (wanted(file))
            files.Add(file);
    return files;
}

void Project::AdoptFollowedModels(Project& staged)
{
    const wxString dir = GetProjectDir();
    std::set<wxString> known(scannedFiles.begin(), scannedFiles.end());
    std::vector<ProjectFile*> adopted;
    bool core = false;
    for (ProjectFile* model : staged.projectFiles) {
        const wxString path = model->m_path;
        // Page and helper models are built again below from the scan, so
        // every index of them stays whole.
        const bool fits = !dir.empty() && path.StartsWith(dir) && IsRegularFile(path) && !IsExcludedFile(path) &&
                          !IsExcludedDir(wxFileName(path).GetPath()) && !FindProjectFile(path);
        if (fits && known.insert(path).second)
            scannedFiles.Add(path);
        if (fits && IsPageOrHelperModel(model)) {
            core = true;
            delete model;
        } else if (fits) {
            adopted.push_back(model);
        } else {
            const wxString prefix = path + ":";
            for (auto it = staged.testCases.begin(); it != staged.testCases.end();)
                it = it->second.StartsWith(prefix) ? staged.testCases.erase(it) : std::next(it);
            delete model;
        }
    }
    std::set<wxString> names;
    for (ProjectFile* model : adopted)
        for (const wxString& name : TestNamesOf(*model))
            names.insert(name);
    staged.projectFiles = adopted;
    staged.pageClasses.clear();
    staged.helperFunctions.clear();
    staged.helperFiles.Clear();
    AppendModelSet(staged);
    ReindexProjectFiles();
    // Appended last, the adopted models took every name they share.
    SettleSharedTestNames(names);
    if (core)
        CacheCoreProjectFiles();
}

void Project::SettleSharedTestNames(const std::set<wxString>& names)
{
    if (names.empty())
        return;
    std::map<wxString, const ProjectFile*> holders;
    for (const ProjectFile* model : projectFiles) {
        const auto* tests = dynamic_cast<const TestFile*>(model);
        if (!tests)
            continue;
        const auto take = [&](const wxString& name) {
            const ProjectFile*& held = holders[name];
            if (!held || !(model->m_path < held->m_path))
                held = model;
        };
        if (tests->m_testMap.size() < names.size()) {
            for (const auto& entry : tests->m_testMap)
                if (names.count(entry.first))
                    take(entry.first);
        } else {
            for (const wxString& name : names)
                if (tests->m_testMap.count(name))
                    take(name);
        }
    }
    for (const auto& [name, model] : holders)
        testCases[name] = dynamic_cast<const TestFile*>(model)->m_testMap.at(name);
}

std::vector<wxString> Project::TestNamesAt(const wxString& path)
{
    ProjectFile* model = FindProjectFile(path);
    return model ? TestNamesOf(*model) : std::vector<wxString>();
}

void Project::RestoreTestNames(const std::vector<wxString>& names, const ProjectFile* except)
{
    // Deferred, the model excepted is a removed one or holds its names
    // again by then: the batch's end looks them up in every model.
    if (CoreRefreshBatch::DeferTestNames(this, names))
        return;
    std::set<wxString> missing;
    for (const wxString& name : names)
        if (!testCases.count(name))
            missing.insert(name);
    if (missing.empty())
        return;
    // The last model in the list that holds a name gives its location.
    // Each model is searched by the smaller side: a batch's end brings
    // thousands of names, a model holds a handful.
    for (ProjectFile* other : projectFiles) {
        const auto* tests = other == except ? nullptr : dynamic_cast<const TestFile*>(other);
        if (!tests)
            continue;
        if (tests->m_testMap.size() < missing.size()) {
            for (const auto& [name, location] : tests->m_testMap)
                if (missing.count(name))
                    testCases[name] = location;
            continue;
        }
        for (const wxString& name : missing) {
            const auto found = tests->m_testMap.find(name);
            if (found != tests->m_testMap.end())
                testCases[name] = found->second;
        }
    }
}

std::vector<wxString> Project::TestNamesOf(ProjectFile& model)
{
    std::vector<wxString> names;
    if (const auto* tests = dynamic_cast<const TestFile*>(&model))
        for (const auto& entry : tests->m_testMap)
            names.push_back(entry.first);
    return names;
}

void Project::PublishModel(ProjectFile& model, const std::vector<wxString>& previousTests)
{
    if (dynamic_cast<const RubyHelperFile*>(&model) || dynamic_cast<const JavaScriptHelperFile*>(&model) ||
        dynamic_cast<const PythonHelperFile*>(&model))
        PublishHelperFunctions(model, helperFunctions);
    if (auto* tests = dynamic_cast<TestFile*>(&model)) {
        // Only the model's earlier tests can carry its path: erasing them by
        // name keeps this linear in the size of the file.
        const wxString prefix = model.m_path + ":";
        for (const wxString& name : previousTests) {
            const auto it = testCases.find(name);
            if (it != testCases.end() && it->second.StartsWith(prefix))
                testCases.erase(it);
        }
        RestoreTestNames(previousTests, &model);
        tests->GetTestCases(testCases);
    }
    CacheIndexes indexes{projectFiles, m_fileIndex, m_classIndex, m_stepFiles,
                         m_cacheRevision, m_indexRevision, m_indexedCount};
    const bool kept = indexes.Whole(projectFiles.size()) && indexes.PositionOf(&model) < projectFiles.size();
    if (kept)
        indexes.Reparsed(&model);
    indexes.Changed(kept);
}

ProjectFile* Project::FindProjectFile(const wxString& path)
{
    RefreshCacheIndexes();
    auto it = m_fileIndex.find(path);
    if (it != m_fileIndex.end() && it->second < projectFiles.size() && projectFiles[it->second]->m_path == path)
        return projectFiles[it->second];
    if (it == m_fileIndex.end())
        return nullptr;
    // The list was changed behind the index: build it again once.
    ReindexProjectFiles();
    RefreshCacheIndexes();
    it = m_fileIndex.find(path);
    return it == m_fileIndex.end() ? nullptr : projectFiles[it->second];
}

const std::map<wxString, ProjectFile*>& Project::GetClassFileMap()
{
    RefreshCacheIndexes();
    return m_classIndex;
}

const std::vector<AutoCompleteItem>& Project::GetPageClassGroups()
{
    if (pageClassItems.empty())
        for (const auto& entry : pageClasses)
            pageClassItems.emplace_back(ToUtf8(entry.first));
    return pageClassItems;
}

const AutoCompleteItem* Project::FindHelperFunction(const wxString& name) const
{
    const std::string wanted = ToUtf8(name);
    for (const AutoCompleteItem& item : helperFunctions)
        if (item.displayText == wanted)
            return &item;
    return nullptr;
}

ProjectFile* Project::FindModelFile(const wxString& className)
{
    auto it = modelClasses.find(className);
    return it == modelClasses.end() ? nullptr : FindProjectFile(it->second.path);
}

bool Project::HasModelsFolder()
{
    return wxDirExists(GetProjectDir() + wxFILE_SEP_PATH + "models");
}

wxString Project::DetermineModelClassByObjectInContext(const wxString& objectName, const wxString& language) const
{
    if (objectName.empty() || language.empty())
        return wxString();
    if (language == "Ruby")
        std::cout << "DetermineModelClassByObjectInContext for " << ToUtf8(objectName) << " for Ruby" << std::endl;
    return ToCamelCase(objectName);
}

SourceLocation Project::FindStepDefinition(const wxString& line)
{
    SourceLocation result;
    const wxString text = wxString(line).Trim(false).Trim(true);
    static const char* const keywords[] = {"Given", "When", "And", "Then", "But"};
    if (std::none_of(std::begin(keywords), std::end(keywords),
                     [&](const char* keyword) { return text.StartsWith(keyword); }))
        return result;
    const size_t blank = text.find_first_of(" \t");
    const wxString step = blank == wxString::npos ? wxString() : wxString(text.Mid(blank + 1)).Trim(false);
    RefreshCacheIndexes();
    // One budget for the whole look-up: runaway patterns in many step files
    // cost it once, not once each.
    // Its time is our own work: a slower (sanitized) build gets as many
    // times more.
    const BoundedRegex::LookupBudget budget(4 * BoundedRegex::kDefaultStepBudget,
                                            std::chrono::milliseconds(400) * kBuildSlowdown);
    for (const CucumberStepFile* model : m_stepFiles) {
        result = model->FindStep(step);
        if (!result.path.empty())
            break;
    }
    return result;
}
