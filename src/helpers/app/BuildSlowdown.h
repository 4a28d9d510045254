#pragma once
// Room helpers/app: the program's own name, logs, crash log and interface language.
// How many times slower this build runs the program's own code than a
// normal build. A sanitized build (AddressSanitizer and UBSan, without
// optimisation) measured about twenty times slower. Only a budget that
// covers our own work is scaled by it (a rewrite's whole check, the trace
// helpers' wait for the window's answer); a limit on one other program's
// run is not, as that program runs at its own speed.
#if defined(SOLVANTA_SANITIZED)
constexpr int kBuildSlowdown = 20;
#else
constexpr int kBuildSlowdown = 1;
#endif
