/*
 * Living batches form a stack linked through m_outer, with Innermost() as its top. The Defer
 * functions note work in the nearest batch of the given project. When a batch ends, its destructor
 * passes the notes to an outer batch of the same project, or else carries them out.
 */
#include "models/CoreRefreshBatch.h"

#include "models/Project.h"

namespace {

CoreRefreshBatch*& Innermost()
{
    static CoreRefreshBatch* innermost = nullptr;
    return innermost;
}

} // namespace

CoreRefreshBatch::CoreRefreshBatch(Project* project) : m_project(project), m_outer(Innermost())
{
    Innermost() = this;
}

CoreRefreshBatch::~CoreRefreshBatch()
{
    // Unlinked first, so that Of() below cannot find this batch and work asked for during the
    // flush is not deferred into it. This needs batches to end in reverse order of their making.
    Innermost() = m_outer;
    if (!m_project)
        return;
    // A batch around this one for the same project does it all at its end.
    if (CoreRefreshBatch* outer = Of(m_project)) {
        outer->m_wanted = outer->m_wanted || m_wanted;
        outer->m_forget = outer->m_forget || m_forget;
        outer->m_testNames.insert(m_testNames.begin(), m_testNames.end());
        return;
    }
    // The gone models leave first: the names they held are looked up in
    // the models that stay.
    if (m_forget && m_project->ForgetFilesGoneInBatch())
        m_wanted = true;
    if (!m_testNames.empty()) {
        const std::vector<wxString> names(m_testNames.begin(), m_testNames.end());
        m_testNames.clear();
        m_project->RestoreTestNames(names, nullptr);
    }
    // Comes last because forgetting files above can itself set m_wanted.
    if (m_wanted)
        m_project->CacheCoreProjectFiles();
}

CoreRefreshBatch* CoreRefreshBatch::Of(const Project* project)
{
    // A null project matches nothing, even when a batch was made with a null one.
    for (CoreRefreshBatch* batch = Innermost(); batch && project; batch = batch->m_outer)
        if (batch->m_project == project)
            return batch;
    return nullptr;
}

bool CoreRefreshBatch::Defer(const Project* project)
{
    CoreRefreshBatch* batch = Of(project);
    if (batch)
        batch->m_wanted = true;
    return batch != nullptr;
}

bool CoreRefreshBatch::DeferTestNames(const Project* project, const std::vector<wxString>& names)
{
    CoreRefreshBatch* batch = Of(project);
    if (batch)
        batch->m_testNames.insert(names.begin(), names.end());
    return batch != nullptr;
}

bool CoreRefreshBatch::DeferForgetting(const Project* project)
{
    CoreRefreshBatch* batch = Of(project);
    if (batch)
        batch->m_forget = true;
    return batch != nullptr;
}
