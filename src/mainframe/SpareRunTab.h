#pragma once
// A run tab built ahead of its run, so that a run start only shows it.
class MainFrame;
class wxNotebook;

// Builds a hidden spare run tab in `notebook` `delayMs` from now (once the
// event loop runs), unless one is there; AddRunTab takes it.
void BuildSpareRunTabLater(wxNotebook* notebook, MainFrame* frame, int delayMs);
