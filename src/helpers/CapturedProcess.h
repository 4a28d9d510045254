#pragma once
// An asynchronous child process whose standard output and error are read
// into buffers while it runs, by a timer: a child that writes more than a
// pipe holds never blocks, and every byte it wrote is there when it ends.
// Works with the event loop of the GUI and of a console program alike.
#include <wx/process.h>
#include <wx/timer.h>

#include <string>
#include <vector>

class CapturedProcess : public wxProcess {
public:
    CapturedProcess();
    ~CapturedProcess() override;

    // Starts the argument vector (passed as UTF-8, argv[0] looked up by the
    // child's PATH) with `flags` (wxEXEC_ASYNC is added) and starts draining.
    // Returns the child's pid, or 0 or less when the start failed; the toolkit
    // then never calls the object back.
    long Launch(const std::vector<wxString>& argv, int flags, const wxExecuteEnv* env);

    // Reads what is left (FinishDraining) and calls OnEnded. A subclass that
    // overrides it calls FinishDraining first.
    void OnTerminate(int pid, int status) override;

    const std::string& GetOutputBytes() const { return m_output; }
    const std::string& GetErrorBytes() const { return m_error; }

protected:
    // The child has ended and its whole output is in the buffers.
    virtual void OnEnded(int /*pid*/, int /*status*/) {}
    // Stops draining and reads what the child wrote before it ended.
    void FinishDraining();

private:
    void OnDrainTimer(wxTimerEvent& event);
    void Drain();

    wxTimer m_drainTimer;
    std::string m_output;
    std::string m_error;
    bool m_terminated = false;
};
