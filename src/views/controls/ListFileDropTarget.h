#pragma once
// Files dropped on the window that owns this target open in editors; a file
// already open has its tab selected.
#include <wx/dnd.h>

class MainFrameServices;

class ListFileDropTarget : public wxFileDropTarget {
public:
    explicit ListFileDropTarget(MainFrameServices* mainFrame);

    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files) override;

private:
    MainFrameServices* m_mainFrame;
};
