#pragma once
// What the main-window tests set up behind the window's back: an open
// project without the whole project load.
#include "MainFrame.h"
#include "models/Project.h"

#include <memory>

struct MainFrameTestAccess {
    static void SetProject(MainFrame& frame, std::unique_ptr<Project> project)
    {
        frame.m_project = std::move(project);
    }
};
