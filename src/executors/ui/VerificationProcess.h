#pragma once
// The child process of a run whose output is only wanted once it has ended:
// the output is collected while the child runs (so a child writing more than
// a pipe holds never blocks) and printed through the owner when it ends. The
// object deletes itself after that.
#include "helpers/process/CapturedProcess.h"

#include <string>
#include <vector>

class MainFrameServices;

class VerificationProcess : public CapturedProcess {
public:
    explicit VerificationProcess(MainFrameServices* owner);

    // Starts the argument vector asynchronously with the child's output
    // redirected. On failure prints "Process launch error" and the result on
    // standard error, prints why through the owner, deletes the object and returns the (negative or zero)
    // result; otherwise the child's pid.
    static long Start(MainFrameServices* owner, const std::vector<wxString>& argv,
                      const wxExecuteEnv* env = nullptr);

    // Every line of the bytes followed by "\n" (a last line without a line
    // end gets one); no extra empty line.
    static wxString CollectLines(const std::string& bytes);

protected:
    void OnEnded(int pid, int status) override;

private:
    MainFrameServices* m_owner;
};
