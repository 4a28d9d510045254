/*
 * Sorts a path into a language, a role and an icon key by splitting off its last component and
 * comparing the name and extension with fixed lists. The extension predicates are the base, and
 * the role predicates add a look at the name or the folder. GetFileKind asks the role predicates
 * in a fixed order, so the first match decides, and its result is a key for the map from
 * GetFileIconMap. Extensions are compared in lower case, names as written except for the debugging
 * ones. No state is kept between calls.
 */
#include "helpers/files/FileKinds.h"

#include <initializer_list>
#include <wx/filefn.h>
#include <wx/filename.h>

const char* const kFallbackFileIcon = "source_text.png";

namespace {

// The parts of a path's last component the predicates look at, split the
// way wxFileName does (".project" is a name without extension).
struct PathParts {
    wxString name;     // last component without dot and extension
    wxString ext;      // lower-cased, without the dot
    wxString fullName; // last component
};

// wxFileName's own splitter without building a wxFileName, whose folder
// list costs more than the rest: the predicates run for every file of a
// project being cached.
PathParts Split(const wxString& path)
{
    wxString name, ext;
    bool hasExt = false;
    wxFileName::SplitPath(path, nullptr, nullptr, &name, &ext, &hasExt);
    // fullName takes the extension as written; the ext field alone is lower-cased. hasExt keeps
    // the final dot of "notes.", whose extension is empty, so the full name still matches the
    // path.
    return PathParts{name, ext.Lower(), hasExt ? name + wxFILE_SEP_EXT + ext : name};
}

// The names compared are ASCII literals: compared as they stand, they need
// no conversion through the locale per call.
bool EqualsAscii(const wxString& text, const char* ascii)
{
    size_t i = 0;
    // The end of the literal is tested first: for "rbw" against "rb" the loop stops at i = 2
    // instead of reading past the terminator.
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it, ++i)
        if (ascii[i] == '\0' || *it != static_cast<wxUniChar>(static_cast<unsigned char>(ascii[i])))
            return false;
    // The text has run out, so the literal must end here too: "rb" against "rbw" finds 'w' and is
    // no match.
    return ascii[i] == '\0';
}

// The list must be in lower case and without dots, because Split lower-cases the extension:
// "Main.RB" matches "rb", but an entry "RB" would match nothing.
bool ExtIn(const wxString& path, std::initializer_list<const char*> exts)
{
    if (path.empty())
        return false;
    const wxString ext = Split(path).ext;
    for (const char* e : exts)
        if (EqualsAscii(ext, e))
            return true;
    return false;
}

// Case-sensitive, and a part may stand anywhere in the name. Only the last extension is cut off,
// so "login.test.js" is searched as "login.test" and ".test" can be found.
bool NameContainsAny(const wxString& path, std::initializer_list<const char*> parts)
{
    const wxString name = Split(path).name;
    for (const char* p : parts)
        if (name.Contains(wxString::FromAscii(p)))
            return true;
    return false;
}

// Stricter than NameContainsAny: "api_helper.js" ends with "_helper", "api_helper_v2.js" does not.
bool NameEndsWith(const wxString& path, const char* suffix)
{
    return Split(path).name.EndsWith(wxString::FromAscii(suffix));
}

} // namespace

bool IsRubyFile(const wxString& path)
{
    if (path.empty())
        return false;
    // "Rakefile" has no extension to go by, so its full name is compared, in exactly this case.
    return ExtIn(path, {"rb", "rbw", "rake"}) || Split(path).fullName == "Rakefile";
}

bool IsPythonFile(const wxString& path) { return ExtIn(path, {"py", "py3"}); }
bool IsJavaScriptFile(const wxString& path) { return ExtIn(path, {"js"}); }
bool IsTypeScriptFile(const wxString& path) { return ExtIn(path, {"ts"}); }
bool IsSqlFile(const wxString& path) { return ExtIn(path, {"sql"}); }
bool IsXmlFile(const wxString& path) { return ExtIn(path, {"xml"}); }
bool IsHtmlFile(const wxString& path) { return ExtIn(path, {"html", "htm", "xhtml"}); }
bool IsJsonFile(const wxString& path) { return ExtIn(path, {"json"}); }
bool IsFeatureFile(const wxString& path) { return ExtIn(path, {"feature"}); }

bool IsRSpecFile(const wxString& path)
{
    return IsRubyFile(path) && NameContainsAny(path, {"_spec"});
}

bool IsRakeFile(const wxString& path)
{
    return IsRubyFile(path) && (Split(path).ext == "rake" || NameContainsAny(path, {"Rakefile"}));
}

bool IsRubyHelperFile(const wxString& path)
{
    // IsRubyFile also accepts .rbw, .rake and Rakefile; the extension test narrows that to .rb.
    return IsRubyFile(path) && Split(path).ext == "rb" && NameContainsAny(path, {"_helper"});
}

bool IsRubyPageFile(const wxString& path)
{
    return IsRubyFile(path) && NameContainsAny(path, {"_page", "_window", "_dialog", "_panel"});
}

bool IsJavaScriptPageFile(const wxString& path)
{
    return IsJavaScriptFile(path) && NameContainsAny(path, {"_page"});
}

bool IsPythonPageFile(const wxString& path)
{
    return IsPythonFile(path) && NameContainsAny(path, {"_page"});
}

bool IsPageFile(const wxString& path)
{
    return IsRubyPageFile(path) || IsJavaScriptPageFile(path) || IsPythonPageFile(path);
}

bool IsPythonTestFile(const wxString& path)
{
    return IsPythonFile(path) && NameContainsAny(path, {"_test", "_spec"});
}

bool IsJavaScriptTestFile(const wxString& path)
{
    return IsJavaScriptFile(path) && NameContainsAny(path, {"_test", ".test", "_spec", ".spec"});
}

bool IsTypeScriptTestFile(const wxString& path)
{
    return IsTypeScriptFile(path) && NameContainsAny(path, {"_test", ".test", "_spec", ".spec"});
}

bool IsTestFile(const wxString& path)
{
    return IsRSpecFile(path) || IsPythonTestFile(path) || IsJavaScriptTestFile(path) ||
           IsFeatureFile(path) || IsTypeScriptTestFile(path);
}

bool IsDebuggingSpecFile(const wxString& path)
{
    if (path.empty())
        return false;
    // The whole name must match, in any case, so "my_debugging_spec.rb" is an ordinary spec.
    return Split(path).fullName.Lower() == "debugging_spec.rb";
}

bool IsDebuggingTestFile(const wxString& path)
{
    if (path.empty())
        return false;
    const wxString full = Split(path).fullName.Lower();
    return full == "debugging_test.py" || full == "debugging_spec.rb" || full == "debugging_spec.js";
}

bool IsRubyModelFile(const wxString& path)
{
    if (!IsRubyFile(path))
        return false;
    const wxString folder = wxFileName(path).GetPath();
    // Only the immediate folder counts: "/p/models/user.rb" passes, "/p/models/admin/user.rb" does
    // not. The separator in the suffix keeps out a folder such as "/p/datamodels". The folder must
    // exist on disk, so the answer for the same path can change.
    return wxDirExists(folder) && folder.EndsWith(wxString(wxFILE_SEP_PATH) + "models");
}

bool IsStepDefinitionFile(const wxString& path)
{
    if (path.empty() || Split(path).ext != "rb")
        return false;
    // Both separators are spelled out because the path is searched as given, without being
    // normalised first.
    return path.Contains("features/step_definitions") || path.Contains("features\\step_definitions");
}

bool IsJavaScriptHelperFile(const wxString& path)
{
    return IsJavaScriptFile(path) && NameEndsWith(path, "_helper");
}

bool IsPythonHelperFile(const wxString& path)
{
    return IsPythonFile(path) && NameEndsWith(path, "_helper");
}

// An .erb file is handled by a second call with the name less that extension and without its
// folder: "list.js.erb" becomes "list.js" and gives ".js", "list.erb" becomes "list" and gives
// ".". The argument gets shorter each time, so the recursion ends.
wxString GetFileKind(const wxString& path)
{
    const PathParts parts = Split(path);
    if (parts.name == "Rakefile" || parts.name == "Gemfile" || parts.name == "Capfile")
        return ".rb";
    // A leading dot does not start an extension, so these two would otherwise end up with the kind
    // ".".
    if (parts.name == ".classpath" || parts.name == ".project")
        return ".xml";

    wxString kind = "." + parts.ext;
    // This changes the key but not the path. The role predicates below look at the path again and
    // do not accept "ru", so "config.ru" stays ".rb" even after entering the Ruby branch.
    if (kind == ".ru")
        kind = ".rb";
    else if (kind == ".xhtml" || kind == ".rhtml")
        kind = ".html";
    else if (kind == ".config" || kind == ".tmproj" || kind == ".tpr" || kind == ".tws" || kind == ".ncx")
        kind = ".xml";

    // Tests are asked for before pages, so "login_page_spec.rb" is ".test" and not ".page";
    // changing the order changes the icons. A .rake file does not enter this branch and keeps its
    // own key.
    if (kind == ".rb") {
        if (IsRSpecFile(path))
            return IsDebuggingSpecFile(path) ? ".debugging" : ".test";
        if (IsRubyPageFile(path))
            return ".page";
        // Model classes keep the plain Ruby kind whatever their name says.
        if (IsRubyModelFile(path))
            return ".rb";
        if (IsRubyHelperFile(path))
            return ".helper";
    } else if (kind == ".py") {
        if (IsPythonTestFile(path))
            return IsDebuggingTestFile(path) ? ".debugging" : ".test";
        if (IsPythonPageFile(path))
            return ".page";
        if (IsPythonHelperFile(path))
            return ".helper";
    } else if (kind == ".js") {
        if (IsJavaScriptTestFile(path))
            return IsDebuggingTestFile(path) ? ".debugging" : ".test";
        if (IsJavaScriptPageFile(path))
            return ".page";
        if (IsJavaScriptHelperFile(path))
            return ".helper";
    } else if (kind == ".ts") {
        if (IsTypeScriptTestFile(path))
            return IsDebuggingTestFile(path) ? ".debugging" : ".test";
    } else if (kind == ".erb") {
        // A template takes the kind of what it renders: index.html.erb is HTML.
        return GetFileKind(parts.name);
    }
    return kind;
}

std::map<std::string, std::string> GetFileIconMap()
{
    std::map<std::string, std::string> icons;
    // Plain assignment: if a kind were listed twice, the later icon would win.
    const auto add = [&icons](std::initializer_list<const char*> kinds, const char* icon) {
        for (const char* k : kinds)
            icons[k] = icon;
    };
    add({".test"}, "source_test.png");
    add({".page"}, "source_page.png");
    add({".helper"}, "source_helper.png");
    add({".debugging"}, "source_selected.png");
    // GetFileKind gives "." for a file without extension, which has no entry here; the fallback
    // icon is the same picture.
    add({".txt", ".log", ""}, "source_text.png");
    // ".rpr": project files of the format before ".tpr".
    add({".xml", ".xsd", ".xsl", ".plist", ".tpr", ".rpr"}, "source_xml.png");
    add({".html", ".htm"}, "source_html.png");
    add({".css"}, "source_css.png");
    add({".rake", ".rb"}, "source_ruby.png");
    add({".sql"}, "source_sql.png");
    add({".csv", ".xls", ".xlsx"}, "document_excel.png");
    add({".java"}, "source_java.png");
    add({".c", ".cpp"}, "source_c.png");
    add({".ccc"}, "source_cpp.png");
    add({".php"}, "source_php.png");
    add({".h"}, "source_h.png");
    add({".bat"}, "source_batch.png");
    add({".js"}, "source_javascript.png");
    add({".pl"}, "source_perl.png");
    add({".au3"}, "source_autoit3.png");
    add({".py"}, "source_python.png");
    add({".yaml", ".yml"}, "source_yaml.png");
    add({".nsi"}, "source_nsis.png");
    add({".vbs"}, "source_vbscript.png");
    add({".sh"}, "source_shellscript.png");
    add({".gif", ".png", ".jpg", ".jpeg"}, "source_image.png");
    add({".feature"}, "source_cucumber.png");
    add({".json"}, "source_json.png");
    return icons;
}

wxString GetLineCommentPrefix(const wxString& path)
{
    // Asks the language predicates and not GetFileKind, whose role keys hide the language:
    // "login_spec.rb" has the kind ".test" but still needs "#".
    if (IsRubyFile(path) || IsPythonFile(path))
        return "#";
    if (IsJavaScriptFile(path))
        return "//";
    return wxString();
}

wxString GetRelativePath(const wxString& folder, const wxString& path)
{
    wxString result = path;
    // The folder must come without a trailing separator, since one is added here: "/p" turns
    // "/p/a/b.rb" into "a/b.rb", while "/p/" would search for "/p//" and leave the path as it was.
    result.Replace(folder + wxFILE_SEP_PATH, wxString(), true);
    return result;
}

wxString NormalizeFilePath(const wxString& path)
{
    // A final "." or ".." names a folder too, though the file-name split
    // takes it for a file name: resolve it like the others.
    const wxString last = path.AfterLast('/');
    // AfterLast returns the whole string when there is no separator, so a bare "." or ".." is
    // caught as well.
    if (last == "." || last == "..") {
        // DirName takes every component as a folder, which lets the last one be resolved:
        // "/p/a/.." gives "/p", without a trailing separator.
        wxFileName folder = wxFileName::DirName(path);
        folder.Normalize(wxPATH_NORM_TILDE | wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
        return folder.GetPath();
    }
    wxFileName fn(path);
    // A relative path is completed from the current working directory, so the result depends on
    // it.
    fn.Normalize(wxPATH_NORM_TILDE | wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    return fn.GetFullPath();
}

bool IsPathAtOrBelow(const wxString& path, const wxString& folder)
{
    wxString base = folder;
    // Stops at one character so that the root folder "/" is not trimmed to nothing.
    while (base.length() > 1 && base.EndsWith("/"))
        base.RemoveLast();
    // Every string starts with an empty one, so without this test any absolute path would count as
    // below an empty folder.
    if (base.empty())
        return false;
    if (path == base)
        return true;
    // The path is longer than base here, as equality was handled above, so the index is valid. For
    // base "/p/lib", "/p/library" has 'r' at index 6 and fails. After trimming, base ends with "/"
    // only for the root, where the next character is already part of a name. The comparison is
    // textual, so both paths should be normalised alike.
    return path.StartsWith(base) && (base.EndsWith("/") || path[base.length()] == '/');
}

wxArrayString GetLanguageNames()
{
    wxArrayString names;
    // The order is part of the result and not alphabetical ("YAML" comes before "XML"), so sorting
    // the list would change it.
    for (const char* n : {"Cucumber", "HTML", "JSON", "JavaScript", "Python", "RSpec", "Ruby", "SQL",
                          "YAML", "XML", "Plain Text"})
        names.Add(n);
    return names;
}
