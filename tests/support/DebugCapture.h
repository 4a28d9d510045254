#pragma once
// Collects the models' diagnostic lines for the life of the object.
#include <string>
#include <vector>

#include "helpers/app/DebugLog.h"

namespace testsupport {

class DebugCapture {
public:
    DebugCapture() : m_previous(SetModelDebugSink([this](const std::string& l) { m_lines.push_back(l); })) {}
    ~DebugCapture() { SetModelDebugSink(m_previous); }
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;

    const std::vector<std::string>& lines() const { return m_lines; }
    // The captured lines that begin with `prefix`.
    std::vector<std::string> starting(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const auto& l : m_lines)
            if (l.compare(0, prefix.size(), prefix) == 0)
                out.push_back(l);
        return out;
    }

private:
    std::vector<std::string> m_lines;
    ModelDebugSink m_previous;
};

} // namespace testsupport
