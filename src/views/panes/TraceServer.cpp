/*
 * Both overrides ignore their argument; a null connection is how wxTCPServer refuses a client.
 */
#include "views/panes/TraceServer.h"

#include <iostream>

bool TraceServer::Create(const wxString&)
{
    return true;
}

wxConnectionBase* TraceServer::OnAcceptConnection(const wxString&)
{
    std::cout << "CALling TraceServer" << std::endl;
    return nullptr;
}
