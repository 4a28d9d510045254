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
    Innermost() = m_outer;
    if (!m_wanted || !m_project)
        return;
    // A batch around this one for the same project runs it at its own end.
    if (!Defer(m_project))
        m_project->CacheCoreProjectFiles();
}

bool CoreRefreshBatch::Defer(const Project* project)
{
    for (CoreRefreshBatch* batch = Innermost(); batch; batch = batch->m_outer)
        if (batch->m_project == project && project) {
            batch->m_wanted = true;
            return true;
        }
    return false;
}
