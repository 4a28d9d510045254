#pragma once
// An inter-process server class that opens nothing and refuses every
// connection: messages of running tests arrive through the application's
// own socket server instead.
#include <wx/sckipc.h>

class TraceServer : public wxTCPServer {
public:
    ~TraceServer() override = default;
    // True, without listening anywhere.
    bool Create(const wxString& serviceName) override;
    // Prints "CALling TraceServer" on standard output and refuses.
    wxConnectionBase* OnAcceptConnection(const wxString& topic) override;
};
