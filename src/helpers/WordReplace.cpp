/*
 * Renames one identifier within a single line of Ruby source and tells by name which files may be
 * searched. The line is walked byte by byte with a stack of code and string frames, so quoted text
 * stays as it is while code inside "#{...}" is still renamed. The wxString overload wraps the same
 * scanner in a UTF-8 round trip. No state passes from one line to the next.
 */
#include "helpers/WordReplace.h"

#include "helpers/FileKinds.h"
#include "helpers/Utf8.h"

#include <wx/filename.h>

#include <vector>

namespace {

bool IsTokenByte(unsigned char c)
{
    // Bytes from 0x80 up count as part of a word, so a multi-byte UTF-8 letter beside the name
    // makes it a different token.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c >= 0x80;
}

// In such a line quotes and braces have no meaning, so names in it are renamed even between
// quotes. A blank line gives false.
bool IsCommentOnly(const std::string& line)
{
    for (char c : line) {
        if (c == ' ' || c == '\t')
            continue;
        return c == '#';
    }
    return false;
}

enum class Context { Code, DoubleQuoted, SingleQuoted };

struct Frame {
    Context context;
    // Lets a hash literal inside "#{...}" close its own brace without ending the interpolation.
    int braces = 0; // open "{" of this code frame
};

} // namespace

std::string ReplaceWordInLine(const std::string& line, const std::string& oldName, const std::string& newName,
                              const WordRule& rule)
{
    std::string word = oldName;
    std::string replacement = newName;
    // Both names may come with or without the sigil: with '@', "@foo" and "foo" both become "foo".
    if (rule.sigil) {
        if (!word.empty() && word[0] == rule.sigil)
            word.erase(0, 1);
        // The sigil stays in the line.
        if (!replacement.empty() && replacement[0] == rule.sigil)
            replacement.erase(0, 1);
    }
    if (word.empty())
        return line;

    const bool plain = IsCommentOnly(line);
    std::vector<Frame> frames{{Context::Code, 0}};
    std::string out;
    out.reserve(line.size() + 16);
    size_t i = 0;
    const size_t n = line.size();
    while (i < n) {
        const char c = line[i];
        Frame& frame = frames.back();
        if (frame.context == Context::DoubleQuoted || frame.context == Context::SingleQuoted) {
            const char quote = frame.context == Context::DoubleQuoted ? '"' : '\'';
            // An escaped byte is copied with its backslash, so \" does not close the string and
            // \#{ does not open code.
            if (c == '\\' && i + 1 < n) {
                out.append(line, i, 2);
                i += 2;
                continue;
            }
            if (c == quote) {
                frames.pop_back();
            } else if (frame.context == Context::DoubleQuoted && c == '#' && i + 1 < n && line[i + 1] == '{') {
                out += "#{";
                i += 2;
                // Adding a frame may move the vector's storage, so `frame` must not be touched
                // after this.
                frames.push_back({Context::Code, 0});
                continue;
            }
            out += c;
            ++i;
            continue;
        }
        // Code.
        if (!plain) {
            if (c == '#') {
                out.append(line, i, std::string::npos); // a comment after code
                break;
            }
            if (c == '"' || c == '\'') {
                frames.push_back({c == '"' ? Context::DoubleQuoted : Context::SingleQuoted, 0});
                out += c;
                ++i;
                continue;
            }
            if (c == '{') {
                ++frame.braces;
            } else if (c == '}') {
                // With no brace open here, this one ends the interpolation and the string frame
                // below resumes. In the outermost frame it is an ordinary character.
                if (frame.braces == 0 && frames.size() > 1) {
                    frames.pop_back(); // the end of "#{...}"
                    out += c;
                    ++i;
                    continue;
                }
                if (frame.braces > 0)
                    --frame.braces;
            }
        }
        if (!IsTokenByte(static_cast<unsigned char>(c))) {
            out += c;
            ++i;
            continue;
        }
        // The whole token is taken before comparing, so "foo" never matches inside "foobar".
        size_t end = i;
        while (end < n && IsTokenByte(static_cast<unsigned char>(line[end])))
            ++end;
        const char before = i > 0 ? line[i - 1] : '\0';
        const char beforeThat = i > 1 ? line[i - 2] : '\0';
        bool renamed = line.compare(i, end - i, word) == 0 && end - i == word.size();
        if (renamed) {
            // With '@', "@foo" is renamed but "@@foo" is not, being a class variable. Without a
            // sigil, "@foo" and "$foo" are other variables, and for a local variable "x.foo" and
            // ":foo" are left too.
            if (rule.sigil)
                renamed = before == rule.sigil && !(rule.sigil == '@' && beforeThat == '@');
            else if (before == '@' || before == '$')
                renamed = false;
            else if (rule.localVariable && (before == '.' || before == ':'))
                renamed = false;
        }
        if (renamed)
            out += replacement;
        else
            out.append(line, i, end - i);
        i = end;
    }
    return out;
}

wxString ReplaceWordInLine(const wxString& line, const wxString& oldName, const wxString& newName,
                           const WordRule& rule)
{
    const std::string narrow = ToUtf8(line);
    // A line that does not survive the conversion unchanged is returned untouched, since rewriting
    // it would alter more than the name.
    if (FromUtf8(narrow) != line)
        return line;
    return FromUtf8(ReplaceWordInLine(narrow, ToUtf8(oldName), ToUtf8(newName), rule));
}

wxString GetNormalizedFileName(const wxString& path)
{
    wxFileName name(path);
    name.Normalize(wxPATH_NORM_TILDE | wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    return name.GetFullName();
}

bool IsToolSupportFile(const wxString& path)
{
    // Only the last path component is compared, with case, so the folder does not matter.
    const wxString name = GetNormalizedFileName(path);
    return name == "brenmoor_utils.rb" || name == "kelvorant_rspec_formatter.rb" || name == "kelvorant.rake";
}

bool IsSearchableRubyFile(const wxString& path)
{
    return IsRubyFile(path) && !IsToolSupportFile(path);
}
