#pragma once
// How many project exports still have their converter running (tests wait
// for it).
int CountRunningProjectExports();
