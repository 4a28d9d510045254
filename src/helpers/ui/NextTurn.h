#pragma once
// Work split over turns of the event loop, so that no turn holds the window
// long. Work queued with CallAfter is no later turn: the loop runs every
// call queued (also those queued meanwhile) in one pass, with no input,
// timer or paint between them.
#include <functional>

class wxWindow;

// Runs `work` once the event loop has taken a turn (what is due, input and
// timers, runs first), unless `owner` is gone by then.
void CallOnNextTurn(wxWindow* owner, std::function<void()> work);
