#include "models/Project.h"

#include "helpers/formats/HtmlEscape.h"
#include "helpers/search/TextSearch.h"
#include "models/ProjectFile.h"

namespace {

struct MarkerKind {
    const char* marker;
    const char* anchor;
    int width;
    const char* colour;
};

// In the order a line is tested and the page lists them.
const MarkerKind kKinds[] = {
    {"FIXME", "fixme", 95, "#A00000"},
    {"TODO", "todo", 95, "#CF830D"},
    {"CHANGED", "changed", 100, "#008000"},
    {"NOTE", "notes", 96, "#0090C8"},
};
constexpr size_t kKindCount = sizeof(kKinds) / sizeof(kKinds[0]);

struct Entry {
    wxString path;
    int line;
    wxString text;
};

} // namespace

wxString Project::BuildTodoListHtml() const
{
    std::vector<Entry> entries[kKindCount];
    // The loop walks a copy of the pointer list; the models themselves are shared, not copied.
    const std::vector<ProjectFile*> models = projectFiles;
    for (const ProjectFile* model : models) {
        if (!IsSmallTextFile(model->m_path))
            continue;
        for (size_t i = 0; i < model->m_lines.size(); ++i) {
            const wxString& line = model->m_lines[i];
            for (size_t k = 0; k < kKindCount; ++k) {
                if (line.Contains(kKinds[k].marker)) {
                    entries[k].push_back({model->m_path, static_cast<int>(i) + 1, line});
                    break;
                }
            }
        }
    }

    wxString html = "<table><tr>\n";
    for (size_t k = 0; k < kKindCount; ++k)
        html += wxString::Format("<td width='%d' bgcolor='%s' align='center'><a href='#%s'><font color='white'>%s"
                                 "</font></a><font color='white'>: %zu</font></td>\n",
                                 kKinds[k].width, kKinds[k].colour, kKinds[k].anchor, kKinds[k].marker,
                                 entries[k].size());
    html += "</tr></table>\n";
    for (size_t k = 0; k < kKindCount; ++k) {
        html += wxString::Format("<p><a name='%s'></a><b><font color=''>%s</font></b></p>\n", kKinds[k].anchor,
                                 kKinds[k].marker);
        html += "<ol>\n";
        for (const Entry& entry : entries[k]) {
            const wxString number = wxString::Format("%d", entry.line);
            html += "<li><a href='solvanta://" + EscapeHtml(entry.path) + ":" + number + "'>" +
                    EscapeHtml(entry.path.AfterLast('/')) + "</a>\n";
            html += "(<font color='#999'>" + number + "</font>): <font color='" + kKinds[k].colour + "'>" +
                    EscapeHtml(entry.text) + "</font></li>";
        }
        html += "</ol>\n";
    }
    return html;
}
