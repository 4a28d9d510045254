#pragma once
// A project "shop" whose runner is a stub shell script in bin/, and the real
// main window open on it: the ground of the tests that flood, report and end
// runs in every shape. Each test writes its stub's body; "$P" in it is the
// project, "$R" the report the run asks for.
#include "MainFrame.h"
#include "executors/ExecutionProcess.h"
#include "executors/RunLock.h"
#include "helpers/text/Utf8.h"
#include "models/ProjectTemplates.h"
#include "settings/AppConfig.h"
#include "support/GuiTestSupport.h"
#include "support/MainWindowFixture.h"
#include "support/ModalBoxRecorder.h"
#include "support/StderrCapture.h"
#include "support/ResidentMemory.h"
#include "support/TestSupport.h"
#include "executors/TestExecution.h"
#include "views/controls/WrappedHtmlWindow.h"
#include "views/panes/RunPanel.h"

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/notebook.h>

#include <malloc.h>

#include <sys/stat.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// The run shown in the tab has ended and its end has been handled.
inline bool Ended(RunPanel* tab)
{
    return tab && tab->GetExecution() && tab->GetExecution()->m_process &&
           tab->GetExecution()->m_process->HasEnded() && tab->GetExecution()->m_process->GetRunEnd().ended;
}

// The tab's notebook of pages (Summary, Test Output) and, inside Test
// Output, that of its views (Styled, Raw).
inline wxNotebook* OutputPagesOf(RunPanel* tab)
{
    return dynamic_cast<wxNotebook*>(tab->GetStyledView()->GetParent()->GetParent());
}

inline wxNotebook* ViewsOf(RunPanel* tab)
{
    return dynamic_cast<wxNotebook*>(tab->GetStyledView()->GetParent());
}

// The bytes the program holds once freed memory went back to the system.
inline long long TrimmedHeldBytes()
{
    malloc_trim(0);
    return HeldBytes();
}

class StubRunnerFixture : public ::testing::Test {
protected:
    // `files`: the project files made, 400 comment lines each; `reportLine`:
    // the stub's shell line that sets R.
    StubRunnerFixture(std::vector<std::string> files, std::string reportLine)
        : m_files(std::move(files)), m_reportLine(std::move(reportLine))
    {
    }

    // A project of `syntax` whose runner is bin/<runner> with `body`.
    void Open(const char* syntax, const std::string& runner, const std::string& body)
    {
        MakeDirs(m_dir.file("bin"));
        m_project = m_dir.file("shop");
        for (const char* folder : {"spec", "tests", "test", "features"})
            MakeDirs(m_project + "/" + folder);
        ASSERT_TRUE(CreateNewProject("Shop", FromUtf8(m_project + "/shop.tpr"), "Selenium", syntax,
                                     "http://127.0.0.1:9/", 1, false, false));
        std::string text;
        for (int n = 1; n <= 400; ++n)
            text += "# line " + std::to_string(n) + "\n";
        for (const std::string& file : m_files)
            WriteBytes(m_project + "/" + file, text);
        WriteStub(runner, body);
        m_window = std::make_unique<MainWindowFixture>([this] {
            AppConfig config;
            config.Load();
            config.testExecutionPath = FromUtf8(m_dir.file("bin") + ":/usr/bin:/bin");
            config.openRecentProjectFilesOnLoadingProject = false;
            config.verifyFrameworkOnLoadProject = false;
            config.validateSyntaxBeforeExecution = false;
            config.confirmOnExit = false;
            config.Save();
        });
        frame()->OpenProject(FromUtf8(m_project + "/shop.tpr"));
        ASSERT_NE(frame()->GetProject(), nullptr);
    }
    void WriteStub(const std::string& runner, const std::string& body)
    {
        const std::string stub = m_dir.file("bin/" + runner);
        WriteBytes(stub, "#!/bin/sh\nP='" + m_project + "'\n" + m_reportLine + "\n" + body);
        chmod(stub.c_str(), 0700);
    }
    // Releases stubs that wait for "release", ends what still runs and waits
    // for the ends' workers.
    void TearDown() override
    {
        WriteBytes(m_dir.file("release"), "");
        if (m_window && frame()) {
            for (size_t n = frame()->GetRunNotebook()->GetPageCount(); n-- > 0;)
                if (auto* tab = dynamic_cast<RunPanel*>(frame()->GetRunNotebook()->GetPage(n)))
                    if (tab->IsExecuting())
                        tab->KillExecution();
            PumpEventsUntil([this] { return !frame()->GetRunLock().IsBusy(); }, 5000);
            PumpEvents(100);
        }
        m_window.reset();
        ExecutionProcess::WaitForEndWorkers();
    }
    MainFrame* frame() const { return m_window->frame(); }

    // Starts the run of `target` (a file, or a folder's specs) and returns
    // its tab.
    RunPanel* Run(const std::string& target, bool folder = false)
    {
        const size_t tabs = frame()->GetRunNotebook()->GetPageCount();
        if (folder)
            frame()->RunAllSpecsInFolder(FromUtf8(m_project + "/" + target));
        else
            frame()->RunTestFile(FromUtf8(m_project + "/" + target));
        if (!PumpEventsUntil([&] { return frame()->GetRunNotebook()->GetPageCount() > tabs; }, 10000))
            return nullptr;
        return frame()->GetCurrentRun();
    }

    TempDir m_dir;
    std::string m_project;
    ModalBoxRecorder m_boxes;
    StdoutCapture m_out;
    std::unique_ptr<MainWindowFixture> m_window;

private:
    std::vector<std::string> m_files;
    std::string m_reportLine;
};

} // namespace testsupport
