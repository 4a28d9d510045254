#pragma once
// Sets an environment variable for one scope and puts the old value back.
#include <wx/utils.h>

namespace testsupport {

class EnvVarOverride {
public:
    EnvVarOverride(const wxString& name, const wxString& value) : m_name(name)
    {
        m_had = wxGetEnv(name, &m_old);
        wxSetEnv(name, value);
    }
    ~EnvVarOverride()
    {
        if (m_had)
            wxSetEnv(m_name, m_old);
        else
            wxUnsetEnv(m_name);
    }

private:
    wxString m_name;
    wxString m_old;
    bool m_had = false;
};

// Removes an environment variable for one scope and puts the old value back.
class EnvVarRemoval {
public:
    explicit EnvVarRemoval(const wxString& name) : m_name(name)
    {
        m_had = wxGetEnv(name, &m_old);
        wxUnsetEnv(name);
    }
    ~EnvVarRemoval()
    {
        if (m_had)
            wxSetEnv(m_name, m_old);
    }
    EnvVarRemoval(const EnvVarRemoval&) = delete;
    EnvVarRemoval& operator=(const EnvVarRemoval&) = delete;

private:
    wxString m_name;
    wxString m_old;
    bool m_had = false;
};

} // namespace testsupport
