/*
 * Merges settings edited in memory with a file changed elsewhere, and writes settings into the
 * file's existing bytes or as a new XML document. The merge compares three snapshots: a setting
 * goes to the side that changed it since the base, and one changed differently on both sides is a
 * conflict. The byte writer compares the file's fields with the wanted ones and collects edits at
 * positions scanned from the original text, applying them together at the end so those positions
 * stay valid meanwhile. Both halves read a missing text as empty and an empty pages folder as
 * "pages".
 */
#include "models/ProjectFileMerge.h"

#include "helpers/text/Utf8.h"
#include "helpers/formats/XmlSpans.h"

#include <tinyxml2.h>

#include <algorithm>
#include <optional>
#include <set>

using namespace tinyxml2;

namespace {

// Written before the environments in a new file. A key added here or to kTrailing is merged
// through ProjectTextSettings, but EditProjectFileBytes walks kElementOrder, so it must be listed
// there too or a change to it is not written into an existing file.
const std::vector<std::string> kLeading = {"name", "app_type", "default_browser", "test_framework",
                                           "syntax_framework"};
const std::vector<std::string> kTrailing = {"exclude_dirs", "exclude_files", "spec_template", "page_template"};
// Where a missing element goes: after the last of those before it.
const std::vector<std::string> kElementOrder = {"name",         "app_type",      "default_browser",
                                                "test_framework", "syntax_framework", "environments",
                                                "exclude_dirs", "exclude_files", "spec_template",
                                                "page_template", "integration"};

// A key that is absent reads as an empty string, so a missing element and an empty one compare
// equal and neither counts as a change.
wxString TextOf(const ProjectFileFields& fields, const std::string& key)
{
    const auto found = fields.texts.find(key);
    return found == fields.texts.end() ? wxString() : found->second;
}

// An empty folder stands for the default "pages". Comparing through this keeps an entry without
// pages_dir equal to one that spells the default out.
wxString PagesOf(const ProjectEnvironment& env)
{
    return env.pagesDir.empty() ? wxString("pages") : env.pagesDir;
}

// An environment as the file keeps it, apart from which ones are default.
bool SameEntry(const ProjectEnvironment& a, const ProjectEnvironment& b)
{
    return a.name == b.name && a.baseUrl == b.baseUrl && PagesOf(a) == PagesOf(b);
}

// Order counts here, and so does the default flag, unlike in SameEntry: the same entries in
// another sequence are a difference.
bool SameList(const std::vector<ProjectEnvironment>& a, const std::vector<ProjectEnvironment>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!SameEntry(a[i], b[i]) || a[i].isDefault != b[i].isDefault)
            return false;
    return true;
}

// Matching by name needs this, because Named returns the first hit and a second entry of the same
// name would be overlooked.
bool UniqueNames(const std::vector<ProjectEnvironment>& envs)
{
    std::set<wxString> seen;
    for (const ProjectEnvironment& env : envs)
        if (!seen.insert(env.name).second)
            return false;
    return true;
}

// The pointer leads into the list passed in, so it holds while that list is unchanged; null means
// the name is absent.
const ProjectEnvironment* Named(const std::vector<ProjectEnvironment>& envs, const wxString& name)
{
    for (const ProjectEnvironment& env : envs)
        if (env.name == name)
            return &env;
    return nullptr;
}

// The set sorts the names, so two lists with the same defaults in another order give the same
// string. With "qa" and "dev" flagged the result is "dev, qa"; with none flagged it is empty.
wxString DefaultsOf(const std::vector<ProjectEnvironment>& envs)
{
    std::set<wxString> names;
    for (const ProjectEnvironment& env : envs)
        if (env.isDefault)
            names.insert(env.name);
    wxString out;
    for (const wxString& name : names)
        out += (out.empty() ? "" : ", ") + name;
    return out;
}

// Text for a conflict report. Null is how MergeByName passes an environment that one side no
// longer has.
wxString Describe(const ProjectEnvironment* env)
{
    if (!env)
        return "(removed)";
    wxString out = env->baseUrl;
    if (PagesOf(*env) != "pages")
        out += ", pages " + PagesOf(*env);
    return out;
}

wxString DescribeList(const std::vector<ProjectEnvironment>& envs)
{
    wxString out;
    for (const ProjectEnvironment& env : envs)
        out += (out.empty() ? "" : "; ") + env.name + " " + env.baseUrl;
    return out.empty() ? wxString("(none)") : out;
}

// Which side a setting takes: -1 the file's, 1 mine, 0 a conflict.
template <typename Same>
int Side(bool mineChanged, bool diskChanged, Same same)
{
    // With no change here the file's value stands, whether or not the file changed. For a base of
    // "A", mine "A" and disk "B" give -1, mine "B" and disk "A" give 1, both "B" give 1, and mine
    // "B" with disk "C" gives 0.
    if (!mineChanged)
        return -1;
    if (!diskChanged || same())
        return 1;
    return 0;
}

// Holds one merge. The inputs are kept by reference and must outlive it, and Run is meant for a
// single call, since a second one would append the same conflicts again.
class Merger {
public:
    Merger(const ProjectFileFields& base, const ProjectFileFields& mine, const ProjectFileFields& disk,
           ProjectConflictChoice choice)
        : m_base(base), m_mine(mine), m_disk(disk), m_choice(choice)
    {
    }

    ProjectFieldMerge Run()
    {
        // Starting from the file's fields means only settings won by this side need copying, and
        // texts outside ProjectTextSettings, such as "jira.password", come through as the file has
        // them.
        m_result.merged = m_disk;
        for (const std::string& key : ProjectTextSettings()) {
            const wxString b = TextOf(m_base, key), m = TextOf(m_mine, key), d = TextOf(m_disk, key);
            if (Take(Side(m != b, d != b, [&] { return m == d; }), key, m, d))
                m_result.merged.texts[key] = m;
        }
        // Merging by name needs unique names on all three sides. A duplicate on one of them makes
        // the whole list a single setting, won or lost as a unit.
        if (UniqueNames(m_base.environments) && UniqueNames(m_mine.environments) &&
            UniqueNames(m_disk.environments))
            MergeByName();
        else if (Take(Side(!SameList(m_mine.environments, m_base.environments),
                           !SameList(m_disk.environments, m_base.environments),
                           [&] { return SameList(m_mine.environments, m_disk.environments); }),
                      "environments", DescribeList(m_mine.environments), DescribeList(m_disk.environments)))
            m_result.merged.environments = m_mine.environments;
        return m_result;
    }

private:
    // True when mine is taken; a conflict is noted (and settled by the choice).
    bool Take(int side, const wxString& setting, const wxString& mine, const wxString& theirs)
    {
        // A side of 1 takes mine and -1 the file's, with nothing reported.
        if (side != 0)
            return side > 0;
        m_result.conflicts.push_back({setting, mine, theirs});
        // Ask behaves like KeepTheirs at this point: the conflict is listed and the merged fields
        // hold the file's value for that setting.
        return m_choice == ProjectConflictChoice::KeepMine;
    }

    // Decides entry by entry which side wins, then which side's set of defaults wins, and last
    // builds the list. A removed environment takes part as a null pointer, so additions and
    // removals go through the same Side rules as edits.
    void MergeByName()
    {
        const auto& base = m_base.environments;
        const auto& mine = m_mine.environments;
        const auto& disk = m_disk.environments;
        // Union of the names, the file's first, then those found only here, then those left only
        // in the base. Conflicts are reported in this sequence.
        std::vector<wxString> names;
        for (const auto* list : {&disk, &mine, &base})
            for (const ProjectEnvironment& env : *list)
                if (std::find(names.begin(), names.end(), env.name) == names.end())
                    names.push_back(env.name);
        // The pointer comparison covers two nulls, so an environment absent from both sides counts
        // as the same; null against an entry is a difference.
        const auto same = [](const ProjectEnvironment* a, const ProjectEnvironment* b) {
            return a == b || (a && b && SameEntry(*a, *b));
        };
        // The pointers lead into the three input lists, which stay untouched during the merge. A
        // null winner means the environment is dropped. If the file lost "qa" and it is unedited
        // here, the file's null wins; if it was edited here, that is a conflict.
        std::map<wxString, const ProjectEnvironment*> winner;
        for (const wxString& name : names) {
            const ProjectEnvironment* b = Named(base, name);
            const ProjectEnvironment* m = Named(mine, name);
            const ProjectEnvironment* d = Named(disk, name);
            const bool takeMine = Take(Side(!same(m, b), !same(d, b), [&] { return same(m, d); }),
                                       "environment \"" + name + "\"", Describe(m), Describe(d));
            winner[name] = takeMine ? m : d;
        }
        // The flags are merged apart from the entries as one setting, so changing the default on
        // one side does not clash with a changed address on the other.
        const wxString b = DefaultsOf(base), m = DefaultsOf(mine), d = DefaultsOf(disk);
        const bool mineDefaults =
            Take(Side(m != b, d != b, [&] { return m == d; }), "default environment", m, d);
        const std::vector<ProjectEnvironment>& defaults = mineDefaults ? mine : disk;

        // The file's order; what only this side has goes after the one it follows here.
        std::vector<ProjectEnvironment> merged;
        // Each name in the file is a key of the map already, so the lookup adds nothing. The
        // winner may be this side's version, but it takes the file's position.
        for (const ProjectEnvironment& env : disk)
            if (winner[env.name])
                merged.push_back(*winner[env.name]);
        for (size_t i = 0; i < mine.size(); ++i) {
            // Skips environments that were dropped and those already placed from the file's list.
            if (!winner[mine[i].name] || Named(merged, mine[i].name))
                continue;
            size_t at = 0;
            // Walks back to the nearest earlier neighbour that made it into the result. With mine
            // A, X, B and the file A, B, C, X finds A at 0 and goes in at 1, giving A, X, B, C.
            // With no such neighbour it goes to the front. New entries in a row keep their order,
            // since the earlier one is already in place.
            for (size_t j = i; j-- > 0;) {
                const auto found = std::find_if(merged.begin(), merged.end(),
                                                [&](const ProjectEnvironment& e) { return e.name == mine[j].name; });
                if (found != merged.end()) {
                    at = static_cast<size_t>(found - merged.begin()) + 1;
                    break;
                }
            }
            merged.insert(merged.begin() + static_cast<long>(at), *winner[mine[i].name]);
        }
        // The copied flags come from whichever side won the entry, so they are overwritten from
        // the side that won the defaults. An entry that side does not have ends up not default.
        for (ProjectEnvironment& env : merged) {
            const ProjectEnvironment* chosen = Named(defaults, env.name);
            env.isDefault = chosen && chosen->isDefault;
        }
        m_result.merged.environments = merged;
    }

    const ProjectFileFields& m_base;
    const ProjectFileFields& m_mine;
    const ProjectFileFields& m_disk;
    ProjectConflictChoice m_choice;
    ProjectFieldMerge m_result;
};

// ---- Writing onto the file's bytes ----

class FileEditor {
public:
    // Keeps references to the bytes and the spans, so both must outlive the editor. The spans must
    // come from these same bytes, as their offsets are used directly.
    FileEditor(const std::string& bytes, const XmlSpans& spans)
        : m_bytes(bytes), m_spans(spans), m_eol(LineEndOf(bytes))
    {
    }

    // Offsets refer to the original bytes, not to the result of earlier edits. The order of
    // pushing matters for insertions at one position.
    std::vector<ByteEdit> edits;

    // The index is not checked. Callers must rule out the -1 that a failed child lookup gives
    // before coming here.
    const XmlElementSpan& At(int index) const { return m_spans.elements[static_cast<size_t>(index)]; }

    // Escapes the value for element content and gives its line breaks the file's own form, so a
    // multi-line value does not mix endings in a CRLF file.
    std::string Text(const wxString& value) const
    {
        std::string text = EscapeXmlText(ToUtf8(value));
        if (m_eol == "\r\n") {
            std::string crlf;
            for (const char c : text)
                crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
            text = crlf;
        }
        return text;
    }

    // The element's content becomes the value; its tag and attributes stay.
    void SetContent(int index, const wxString& value)
    {
        const XmlElementSpan& el = At(index);
        std::string text = Text(value);
        // Twelve is the length of the opening and closing CDATA marks together. The only "]]>"
        // must be the one at the end, which rules out several sections in a row, and a new value
        // containing "]]>" falls back to escaped text because it would end the section early.
        const std::string old = m_bytes.substr(el.openEnd, el.closeBegin - el.openEnd);
        // Kept as a CDATA section when it was one.
        if (old.rfind("<![CDATA[", 0) == 0 && old.size() >= 12 && old.compare(old.size() - 3, 3, "]]>") == 0 &&
            old.find("]]>") == old.size() - 3 && ToUtf8(value).find("]]>") == std::string::npos) {
            text = "<![CDATA[" + ToUtf8(value) + "]]>";
        }
        // A self-closing element has no content range, so the end of its tag is replaced: <name/>
        // with the value x becomes <name>x</name>.
        if (el.empty)
            edits.push_back({el.tagEnd, el.end, ">" + text + "</" + el.name + ">"});
        else
            edits.push_back({el.openEnd, el.closeBegin, text});
    }

    // An existing attribute has just the text between its quotes replaced, escaped for the quote
    // character it uses. A missing one is added at the end of the tag, in the quote style of the
    // last attribute or with double quotes if there is none.
    void SetAttribute(int index, const std::string& name, const wxString& value)
    {
        const XmlElementSpan& el = At(index);
        if (const XmlAttributeSpan* a = el.Attribute(name)) {
            edits.push_back({a->valueBegin, a->valueEnd, EscapeXmlAttribute(ToUtf8(value), a->quote)});
            return;
        }
        const char quote = el.attributes.empty() ? '"' : el.attributes.back().quote;
        edits.push_back({el.tagEnd, el.tagEnd,
                         " " + name + "=" + quote + EscapeXmlAttribute(ToUtf8(value), quote) + quote});
    }

    // Removes the element, with its line when it has one of its own.
    void Remove(int index)
    {
        const XmlElementSpan& el = At(index);
        const XmlLineLayout layout = LineLayoutOf(m_bytes, el.begin);
        edits.push_back({layout.ownLine ? layout.lineStart : el.begin, el.end, std::string()});
    }

    // Inserts `markup` (one element) after the child `after` of `parent`,
    // or as its first child when `after` is -1, in the layout of its siblings.
    void InsertChild(int parent, int after, const std::string& markup)
    {
        const XmlElementSpan& p = At(parent);
        const std::vector<int>& children = p.children;
        // The new element goes directly behind its sibling. It gets a line break and the sibling's
        // indent when that sibling starts a line, otherwise it follows on the same line.
        if (after >= 0) {
            const XmlLineLayout layout = LineLayoutOf(m_bytes, At(after).begin);
            edits.push_back({At(after).end, At(after).end, (layout.ownLine ? m_eol + layout.indent : "") + markup});
            return;
        }
        if (!children.empty()) {
            const XmlLineLayout layout = LineLayoutOf(m_bytes, At(children.front()).begin);
            // At the start of the content, so a removal of the first child cannot swallow it.
            edits.push_back({p.openEnd, p.openEnd, (layout.ownLine ? m_eol + layout.indent : "") + markup});
            return;
        }
        // No child yet: one indented step below the parent when it has a line of its own.
        const XmlLineLayout layout = LineLayoutOf(m_bytes, p.begin);
        const std::string inner =
            layout.ownLine ? m_eol + layout.indent + Unit() + markup + m_eol + layout.indent : markup;
        // Without child elements there may still be text or a comment. Blank content is replaced
        // along with its whitespace, while other content is kept and the markup is added just
        // before the closing tag.
        const std::string old = p.empty ? std::string() : m_bytes.substr(p.openEnd, p.closeBegin - p.openEnd);
        const bool blank = old.find_first_not_of(" \t\r\n") == std::string::npos;
        if (p.empty)
            edits.push_back({p.tagEnd, p.end, ">" + inner + "</" + p.name + ">"});
        else if (blank)
            edits.push_back({p.openEnd, p.closeBegin, inner});
        else
            edits.push_back({p.closeBegin, p.closeBegin, markup});
    }

    // One step of indentation as the file uses it.
    std::string Unit() const
    {
        const XmlElementSpan& root = At(0);
        if (!root.children.empty()) {
            const XmlLineLayout child = LineLayoutOf(m_bytes, At(root.children.front()).begin);
            const XmlLineLayout self = LineLayoutOf(m_bytes, root.begin);
            if (child.ownLine && child.indent.size() > self.indent.size())
                return child.indent.substr(self.indent.size());
        }
        return "    ";
    }

    // The indentation a new child of `parent` gets, or none when the file keeps it on one line.
    std::optional<std::string> ChildIndent(int parent) const
    {
        const XmlElementSpan& p = At(parent);
        if (!p.children.empty()) {
            const XmlLineLayout layout = LineLayoutOf(m_bytes, At(p.children.front()).begin);
            if (layout.ownLine)
                return layout.indent;
            return std::nullopt;
        }
        const XmlLineLayout layout = LineLayoutOf(m_bytes, p.begin);
        if (!layout.ownLine)
            return std::nullopt;
        return layout.indent + Unit();
    }

    const std::string& Eol() const { return m_eol; }

private:
    const std::string& m_bytes;
    const XmlSpans& m_spans;
    std::string m_eol;
};

// The text is inserted as it is, so the caller escapes it first; this also lets ready markup be
// wrapped, as is done for the tracker.
std::string Element(const std::string& name, const std::string& text)
{
    return "<" + name + ">" + text + "</" + name + ">";
}

// A new environment entry; `indent` lays its children out on lines of their own.
std::string EntryMarkup(const FileEditor& editor, const ProjectEnvironment& env,
                        const std::optional<std::string>& indent)
{
    std::string out = "<entry name=\"" + EscapeXmlAttribute(ToUtf8(env.name), '"') + "\" default=\"" +
                      (env.isDefault ? "true" : "false") + "\">";
    // With an indent of four spaces and a unit of four, the children start at eight and the
    // closing tag at four. Without an indent the prefix is empty and the entry is written on one
    // line.
    const std::string child = indent ? editor.Eol() + *indent + editor.Unit() : std::string();
    out += child + Element("base_url", editor.Text(env.baseUrl));
    if (PagesOf(env) != "pages")
        out += child + Element("pages_dir", editor.Text(env.pagesDir));
    out += (indent ? editor.Eol() + *indent : std::string()) + "</entry>";
    return out;
}

// The child of `parent` named `name` gets the value (inserted after the
// last child when missing).
void SetChildText(FileEditor& editor, int parent, const XmlSpans& spans, const std::string& name,
                  const wxString& value)
{
    const int child = spans.Child(parent, name);
    if (child >= 0) {
        editor.SetContent(child, value);
        return;
    }
    const auto& children = spans.elements[static_cast<size_t>(parent)].children;
    editor.InsertChild(parent, children.empty() ? -1 : children.back(), Element(name, editor.Text(value)));
}

// Where a missing element of the root goes: after the last known one before it.
int Predecessor(const XmlSpans& spans, const std::string& name)
{
    // Searches backwards from the name. If "spec_template" and "exclude_files" are both missing,
    // the new element goes after "exclude_dirs". The result -1 makes InsertChild put it first.
    const auto at = std::find(kElementOrder.begin(), kElementOrder.end(), name);
    for (auto it = at; it != kElementOrder.begin();) {
        --it;
        const int found = spans.Child(0, *it);
        if (found >= 0)
            return found;
    }
    return -1;
}

// Turns the file's list into the wanted one while touching as little as it can. Wanted entries are
// paired with existing ones, paired entries are edited in place, unpaired ones are written as new
// markup, and existing entries left over are removed.
void EditEnvironments(FileEditor& editor, const XmlSpans& spans, const ProjectFileFields& disk,
                      const std::vector<ProjectEnvironment>& wanted)
{
    // Without the element there is nothing to pair, so the whole block is composed and inserted in
    // one edit.
    int envs = spans.Child(0, "environments");
    if (envs < 0) {
        const std::optional<std::string> indent = editor.ChildIndent(0);
        const std::string inner = indent ? *indent + editor.Unit() : std::string();
        std::string markup = "<environments>";
        for (const ProjectEnvironment& env : wanted)
            markup += (indent ? editor.Eol() + inner : std::string()) +
                      EntryMarkup(editor, env, indent ? std::optional<std::string>(inner) : std::nullopt);
        markup += (indent && !wanted.empty() ? editor.Eol() + *indent : std::string()) + "</environments>";
        if (wanted.empty())
            markup = "<environments/>";
        editor.InsertChild(0, Predecessor(spans, "environments"), markup);
        return;
    }
    // The entries as they are read: from the first "entry" on.
    std::vector<int> entries;
    // The elements must line up with disk.environments index by index, because had[j] is later
    // edited through entries[j]. Children before the first "entry" are left out for that reason.
    const auto& children = spans.elements[static_cast<size_t>(envs)].children;
    bool started = false;
    for (const int child : children) {
        started = started || spans.elements[static_cast<size_t>(child)].name == "entry";
        if (started)
            entries.push_back(child);
    }
    const std::vector<ProjectEnvironment>& had = disk.environments;
    // By name, a renamed environment finds no partner, so its old entry is removed and a new one
    // written. With duplicate names the pairing is by position, and a rename becomes an attribute
    // edit.
    const bool byName = UniqueNames(had) && UniqueNames(wanted);
    std::vector<int> match(wanted.size(), -1); // wanted -> index into had
    for (size_t i = 0; i < wanted.size(); ++i) {
        if (byName) {
            for (size_t j = 0; j < had.size(); ++j)
                if (had[j].name == wanted[i].name)
                    match[i] = static_cast<int>(j);
        } else if (i < had.size()) {
            match[i] = static_cast<int>(i);
        }
    }
    // The entries kept must stay in the file's order; else every entry is written anew.
    int last = -1;
    bool inOrder = true;
    for (const int m : match) {
        if (m < 0)
            continue;
        // Edits in place cannot move an element. Going from A, B to B, A gives the matches 1, 0,
        // which do not rise, so the pairings are dropped and the old entries replaced by new
        // markup.
        inOrder = inOrder && m > last;
        last = m;
    }
    if (!inOrder)
        std::fill(match.begin(), match.end(), -1);

    const std::optional<std::string> indent = editor.ChildIndent(envs);
    std::vector<bool> kept(had.size(), false);
    int previous = -1; // the element of the last entry kept
    std::string pending; // new entries that go after `previous`
    // Consecutive new entries are gathered into one insertion behind the last kept element, or at
    // the front while previous is -1. It must run before previous moves on, and once more after
    // the loop for entries at the end.
    const auto flush = [&] {
        if (!pending.empty())
            editor.InsertChild(envs, previous, pending);
        pending.clear();
    };
    for (size_t i = 0; i < wanted.size(); ++i) {
        const ProjectEnvironment& want = wanted[i];
        if (match[i] < 0) {
            // InsertChild lays out the start of the inserted markup, so the entries after the
            // first bring their own line break and indent.
            if (!pending.empty() && indent)
                pending += editor.Eol() + *indent;
            pending += EntryMarkup(editor, want, indent);
            continue;
        }
        flush();
        const size_t j = static_cast<size_t>(match[i]);
        kept[j] = true;
        const int element = entries[j];
        const ProjectEnvironment& was = had[j];
        // Can differ only when pairing by position, since pairing by name implies equal names.
        if (was.name != want.name)
            editor.SetAttribute(element, "name", want.name);
        if (was.isDefault != want.isDefault)
            editor.SetAttribute(element, "default", want.isDefault ? "true" : "false");
        if (was.baseUrl != want.baseUrl)
            SetChildText(editor, element, spans, "base_url", want.baseUrl);
        // Going back to the default removes pages_dir instead of writing "pages" into it, which
        // matches EntryMarkup leaving it out for new entries.
        if (PagesOf(was) != PagesOf(want)) {
            const int pages = spans.Child(element, "pages_dir");
            if (PagesOf(want) == "pages" && pages >= 0)
                editor.Remove(pages);
            else
                SetChildText(editor, element, spans, "pages_dir", want.pagesDir);
        }
        previous = element;
    }
    flush();
    // What was not paired is gone from the wanted list. After a change of order this covers the
    // whole former list.
    for (size_t j = 0; j < had.size() && j < entries.size(); ++j)
        if (!kept[j])
            editor.Remove(entries[j]);
}

} // namespace

const std::vector<std::string>& ProjectTextSettings()
{
    // Built once on the first call, so the returned reference stays valid for later callers. The
    // password is left out on purpose of both the merge and the comparison: neither looks at
    // "jira.password".
    static const std::vector<std::string> all = [] {
        std::vector<std::string> keys = kLeading;
        keys.insert(keys.end(), kTrailing.begin(), kTrailing.end());
        keys.push_back("jira.url");
        keys.push_back("jira.username");
        return keys;
    }();
    return all;
}

// Environments count as one name however many entries differ, and a change of their order is
// enough to list them.
std::vector<std::string> DifferingProjectFields(const ProjectFileFields& a, const ProjectFileFields& b)
{
    std::vector<std::string> names;
    for (const std::string& key : ProjectTextSettings())
        if (TextOf(a, key) != TextOf(b, key))
            names.push_back(key);
    if (!SameList(a.environments, b.environments))
        names.push_back("environments");
    return names;
}

ProjectFieldMerge MergeProjectFields(const ProjectFileFields& base, const ProjectFileFields& mine,
                                     const ProjectFileFields& disk, ProjectConflictChoice choice)
{
    return Merger(base, mine, disk, choice).Run();
}

// On a failed scan it returns before out is assigned, so the caller's string keeps its value. The
// disk fields must be what these bytes read as, because an edit is made only where disk and wanted
// differ.
bool EditProjectFileBytes(const std::string& bytes, const ProjectFileFields& disk, const ProjectFileFields& wanted,
                          std::string& out, std::string* why)
{
    XmlSpans spans;
    if (!ScanXmlSpans(bytes, spans, why))
        return false;
    FileEditor editor(bytes, spans);
    // In file order, so that elements inserted at one place come in that order.
    for (const std::string& key : kElementOrder) {
        // Lists need pairing and layout of their own, and the tracker's settings are attributes,
        // so both are handled outside the plain text path.
        if (key == "environments") {
            if (!SameList(disk.environments, wanted.environments))
                EditEnvironments(editor, spans, disk, wanted.environments);
            continue;
        }
        if (key == "integration" || TextOf(disk, key) == TextOf(wanted, key))
            continue;
        // The lookup sees the original file, not elements added in this run. If exclude_dirs and
        // exclude_files are both missing, both are inserted after the same predecessor, and the
        // order of this loop puts them in sequence.
        const int element = spans.Child(0, key);
        if (element >= 0)
            editor.SetContent(element, TextOf(wanted, key));
        else
            editor.InsertChild(0, Predecessor(spans, key), Element(key, editor.Text(TextOf(wanted, key))));
    }

    const bool trackerEdited = TextOf(disk, "jira.url") != TextOf(wanted, "jira.url") ||
                               TextOf(disk, "jira.username") != TextOf(wanted, "jira.username");
    // The file is shared through version control: a password still in it goes.
    const bool passwordInFile = !TextOf(disk, "jira.password").empty();
    const int integration = spans.Child(0, "integration");
    const int jira = spans.Child(integration, "jira");
    if (jira >= 0) {
        for (const char* key : {"url", "username"})
            if (TextOf(disk, std::string("jira.") + key) != TextOf(wanted, std::string("jira.") + key))
                editor.SetAttribute(jira, key, TextOf(wanted, std::string("jira.") + key));
        // Happens even when no setting differs, so a file with a password comes out changed
        // although nothing was edited.
        if (passwordInFile)
            editor.SetAttribute(jira, "password", wxString());
    } else if (trackerEdited) {
        // With no tracker element yet, both attributes are written, not just the edited one, with
        // an empty password. An existing integration element gets it as first child; otherwise the
        // two are created together.
        const std::string markup = "<jira url=\"" + EscapeXmlAttribute(ToUtf8(TextOf(wanted, "jira.url")), '"') +
                                   "\" username=\"" +
                                   EscapeXmlAttribute(ToUtf8(TextOf(wanted, "jira.username")), '"') +
                                   "\" password=\"\"/>";
        if (integration >= 0)
            editor.InsertChild(integration, -1, markup);
        else
            editor.InsertChild(0, Predecessor(spans, "integration"), Element("integration", markup));
    }
    out = ApplyByteEdits(bytes, editor.edits);
    return true;
}

// Writes the texts even when they are empty, in the same sequence as kElementOrder, so a later
// edit finds its elements in place. The document owns the nodes it creates, so none are freed
// here.
std::string NewProjectFileBytes(const ProjectFileFields& fields)
{
    XMLDocument doc;
    XMLElement* root = doc.NewElement("project");
    doc.InsertEndChild(root);
    const auto append = [&doc](XMLElement* parent, const char* name, const wxString& value) {
        XMLElement* el = doc.NewElement(name);
        el->SetText(ToUtf8(value).c_str());
        parent->InsertEndChild(el);
    };
    for (const std::string& key : kLeading)
        append(root, key.c_str(), TextOf(fields, key));
    XMLElement* envs = doc.NewElement("environments");
    root->InsertEndChild(envs);
    for (const ProjectEnvironment& env : fields.environments) {
        XMLElement* entry = doc.NewElement("entry");
        entry->SetAttribute("name", ToUtf8(env.name).c_str());
        entry->SetAttribute("default", env.isDefault ? "true" : "false");
        append(entry, "base_url", env.baseUrl);
        if (PagesOf(env) != "pages")
            append(entry, "pages_dir", env.pagesDir);
        envs->InsertEndChild(entry);
    }
    for (const std::string& key : kTrailing)
        append(root, key.c_str(), TextOf(fields, key));
    XMLElement* integration = doc.NewElement("integration");
    root->InsertEndChild(integration);
    XMLElement* jira = doc.NewElement("jira");
    jira->SetAttribute("url", ToUtf8(TextOf(fields, "jira.url")).c_str());
    jira->SetAttribute("username", ToUtf8(TextOf(fields, "jira.username")).c_str());
    // The project file is shared through version control: never the secret.
    jira->SetAttribute("password", "");
    integration->InsertEndChild(jira);
    XMLPrinter printer;
    doc.Print(&printer);
    // CStrSize counts the terminating null, which must not end up in the file.
    return std::string(printer.CStr(), static_cast<size_t>(printer.CStrSize() - 1));
}
