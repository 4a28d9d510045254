/*
 * Counts open brackets in one pass over the raw bytes, without recursion, and stops at the first
 * one past the limit.
 */
#include "helpers/JsonNesting.h"

bool JsonNestsDeeperThan(const std::string& bytes, int limit)
{
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (inString) {
            // The escaped byte is skipped, so \" does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}
