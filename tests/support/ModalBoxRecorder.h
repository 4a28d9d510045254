#pragma once
// Answers every modal dialog while it lives, without showing it, and records
// the message boxes among them. Tests never leave a box open.
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include <vector>

namespace testsupport {

class ModalBoxRecorder : public wxModalDialogHook {
public:
    struct Box {
        wxString message;
        wxString caption;
        long style = 0;
    };

    explicit ModalBoxRecorder(int answer = wxID_OK) : m_answer(answer) { Register(); }
    ~ModalBoxRecorder() override { Unregister(); }

    const std::vector<Box>& boxes() const { return m_boxes; }

protected:
    int Enter(wxDialog* dialog) override
    {
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog))
            m_boxes.push_back({box->GetMessage(), box->GetTitle(), box->GetMessageDialogStyle()});
        else
            m_boxes.push_back({wxString(), dialog->GetTitle(), 0});
        return m_answer;
    }
    void Exit(wxDialog*) override {}

private:
    int m_answer;
    std::vector<Box> m_boxes;
};

} // namespace testsupport
