#pragma once
// An asynchronous child process whose standard output and error are read
// while it runs, by a timer: a child that writes more than a pipe holds
// never blocks. What is kept in memory is bounded: the last bytes of each
// stream (its tail); a stream that outgrows its tail is kept whole in a
// file of its own when the owner named a folder for it, else only its tail
// stays. Each timer pass reads a bounded amount, so a child that floods its
// output never holds the event loop. Works with the event loop of the GUI
// and of a console program alike.
#include <wx/process.h>
#include <wx/timer.h>

#include <cstdint>
#include <string>
#include <vector>

// What was kept of one of the child's streams.
struct CapturedStream {
    std::string tail;    // the last bytes the child wrote (all of them when `total` equals its size)
    uint64_t total = 0;  // how many bytes the child wrote
    wxString file;       // when the stream outgrew its tail: the file holding all of it (empty when none could be written)
    int fd = -1;         // the open file while the child writes
    bool fileFailed = false;

    bool IsWhole() const { return tail.size() == total; }
};

class CapturedProcess : public wxProcess {
public:
    // Bytes of each stream kept in memory by default.
    static constexpr size_t kDefaultTailBytes = 1024 * 1024;

    CapturedProcess();
    ~CapturedProcess() override;

    // A stream that outgrows `tailBytes` is written whole to a new file in
    // `folder` (mode 0600, named "result-file-output-XXXXXX.log"), which the
    // owner removes. Called before Launch.
    void SpoolTo(const wxString& folder, size_t tailBytes = kDefaultTailBytes);

    // Starts the argument vector (passed as UTF-8, argv[0] looked up by the
    // child's PATH) with `flags` (wxEXEC_ASYNC is added) and starts draining.
    // Returns the child's pid, or 0 or less when the start failed; the object
    // is then never called back, and GetStartError says why.
    long Launch(const std::vector<wxString>& argv, int flags, const wxExecuteEnv* env);
    const std::string& GetStartError() const { return m_startError; }

    // Reads what is left (FinishDraining) and calls OnEnded. A subclass that
    // overrides it calls FinishDraining first.
    void OnTerminate(int pid, int status) override;

    // The tails: the whole output of a child that wrote no more than the tail.
    const std::string& GetOutputBytes() const { return m_output.tail; }
    const std::string& GetErrorBytes() const { return m_error.tail; }
    const CapturedStream& GetOutput() const { return m_output; }
    const CapturedStream& GetErrors() const { return m_error; }

protected:
    // The child has ended and what is kept of its output is there.
    virtual void OnEnded(int /*pid*/, int /*status*/) {}
    // A stream's file was made (before anything is written to it).
    virtual void OnSpoolFileMade(const wxString& /*path*/) {}
    // Stops draining and reads what the child wrote before it ended.
    void FinishDraining();
    // Frees the tails once nobody needs them; the files stay.
    void ReleaseCapturedBytes();

private:
    void OnDrainTimer(wxTimerEvent& event);
    // Reads up to `budget` bytes of each stream; true when a stream had more.
    bool Drain(size_t budget);
    void Keep(CapturedStream& stream, const char* bytes, size_t count);

    wxTimer m_drainTimer;
    CapturedStream m_output;
    CapturedStream m_error;
    wxString m_spoolFolder;
    std::string m_startError;
    size_t m_tailBytes = kDefaultTailBytes;
    bool m_terminated = false;
};
