#pragma once
// What the refactoring checks on new projects share: the loopback form page
// their tests fill and shell quoting.
#include "helpers/files/IOUtils.h"
#include "helpers/text/Utf8.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

#include <cstdlib>
#include <string>

namespace testsupport {

// "/" is a page with the text field "username"; anything else is missing.
inline HttpReply FormPage(const std::string& path)
{
    HttpReply reply;
    reply.headers.push_back({"Content-Type", "text/html; charset=utf-8"});
    if (path == "/")
        reply.body = "<!DOCTYPE html>\n<html><head><title>Form</title></head>"
                     "<body><input id=\"username\" type=\"text\"></body></html>\n";
    else
        reply.status = 404;
    return reply;
}

inline std::string Quote(const std::string& text)
{
    return ToUtf8(QuoteShellArgument(FromUtf8(text)));
}

} // namespace testsupport
