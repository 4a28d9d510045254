#pragma once
// The process-wide answer of the update service: asked once, kept after the
// first successful check until the program ends.
#include "helpers/net/NetworkUtils.h"

#include <string>

namespace updatecheck {

// The kept result, or a new one from `address` when there is none yet.
// Throws what CheckUpdates throws; nothing is kept then.
const UpdateCheckResult& GetOrCheck(const std::string& address);

// Tests: forget the kept result, and ask `address` instead of the
// configured one (empty: the configured one again).
void ResetForTests(const std::string& address = std::string());
const std::string& AddressOverride();

} // namespace updatecheck
