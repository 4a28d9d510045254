/*
 * Loads snippet lists from the bundles' JSON files and keeps them in one map shared by the whole
 * process. LoadSnippets asks the map first and reads the file only when the list there is empty.
 * Each entry is written back as JSON text and parsed again by the Snippet constructor, so one bad
 * entry costs only itself. Callers get copies, and expanding a snippet does not change the cached
 * one.
 */
#include "language/SnippetCache.h"

#include "helpers/app/DebugLog.h"
#include "helpers/files/Folders.h"
#include "helpers/files/IOUtils.h"
#include "helpers/formats/JsonNesting.h"
#include "helpers/text/Utf8.h"

#include <nlohmann/json.hpp>
#include <wx/filename.h>

#include <iostream>

namespace {

// Writing an entry back as text recurses once per nesting level, so files
// nested deeper than any snippet needs are refused before parsing.
constexpr int kMaxSnippetNesting = 64;

} // namespace

// "rspec" and "ruby" give "rspec-ruby"; with an empty language the framework alone is the key.
wxString SnippetCache::Key(const wxString& framework, const wxString& language)
{
    return language.empty() ? framework : framework + "-" + language;
}

std::map<wxString, std::vector<Snippet>>& SnippetCache::Entries()
{
    static std::map<wxString, std::vector<Snippet>> entries;
    return entries;
}

std::vector<Snippet> GetCachedSnippets(const wxString& framework, const wxString& language)
{
    return SnippetCache::Entries()[SnippetCache::Key(framework, language)];
}

std::vector<Snippet> LoadSnippets(const wxString& framework, const wxString& language)
{
    ModelDebugPrint("Load Snippet: " + ToUtf8(framework) + " > " + ToUtf8(language));
    std::vector<Snippet> snippets = GetCachedSnippets(framework, language);
    // An empty list does not count as loaded, so a file that gave no snippets is read again on the
    // next call.
    if (!snippets.empty())
        return snippets;

    const wxString sep = wxFileName::GetPathSeparator();
    wxString path = GetResourcesFolder() + sep + "Bundles" + sep + framework + sep;
    if (!language.empty())
        path += language + sep;
    path += "snippets.json";
    ModelDebugPrint("Parsing Bundle snippets " + ToUtf8(path));

    const std::string bytes = ToUtf8(ReadFileContent(path));
    // Content of 20 bytes or fewer is not parsed and leaves the list empty, without a message of
    // its own.
    if (bytes.size() > 20) {
        nlohmann::json document;
        try {
            // Thrown inside the try so that too deep a file is reported and given up like one that
            // does not parse.
            if (JsonNestsDeeperThan(bytes, kMaxSnippetNesting))
                throw std::runtime_error("nested deeper than " + std::to_string(kMaxSnippetNesting) + " levels");
            document = nlohmann::json::parse(bytes);
        } catch (const std::exception& e) {
            ModelDebugPrint("\n\nBundle[" + ToUtf8(framework) + "] Parse Error: " + e.what());
            return {};
        }
        // Object members come sorted by name; an array keeps its order. A
        // single value of another kind holds no entries.
        if (document.is_object() || document.is_array()) {
            size_t index = 0;
            for (const auto& item : document.items()) {
                // Names the entry in the message below: the member's name in an object, the
                // position counted from 0 in an array.
                const std::string entryName = document.is_object() ? item.key() : std::to_string(index);
                ++index;
                try {
                    // When the constructor throws, nothing is appended and the snippets already
                    // read stay.
                    snippets.emplace_back(FromUtf8(item.value().dump()));
                } catch (const std::exception& e) {
                    std::cerr << "Skipped snippet \"" << entryName << "\" of " << ToUtf8(path) << ": " << e.what()
                              << std::endl;
                }
            }
        } else {
            std::cerr << "No snippet entries in " << ToUtf8(path) << ": the file holds neither an object nor an array"
                      << std::endl;
        }
        ModelDebugPrint("Bundle[" + ToUtf8(framework) + "-" + ToUtf8(language) +
                        "] parse snippets OK: " + std::to_string(snippets.size()));
    }
    SnippetCache::Entries()[SnippetCache::Key(framework, language)] = snippets;
    return snippets;
}
