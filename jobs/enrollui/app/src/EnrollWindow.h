#pragma once
// The registration program's main window: the job list, and the commands that open the GUI
// library's dialogs for the selected job.

#include <windows.h>

#include "JobEnrollUI.h"
#include "jobstore/JobCommon.h"

namespace enroll {

constexpr wchar_t kWindowClass[] = L"QX-410 JobEnroll Window Class";

enum Command : WORD {
    kEditJob = 101,
    kCopyJob = 102,
    kDefaultJobs = 103,
    kAbout = 104,
    kHelp = 105,
    kExit = 106,
    kAdministrator = 32785,
};

/// Posted by the model plug-in after it wrote the default jobs.
constexpr UINT kJobsChanged = 0x800A;

class CEnrollWindow {
public:
    CEnrollWindow(IJobs* jobs, IJobEnrollGUI* gui) : m_jobs(jobs), m_gui(gui) {}
    /// Registers the class and creates the window; null on failure.
    HWND Create(HINSTANCE instance, int show);
    HWND Window() const { return m_window; }
    /// Fills the list from the job store as it stands in memory.
    void RefreshJobs();

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l);
    LRESULT Handle(UINT message, WPARAM w, LPARAM l);
    void CreateControls();
    void LayOut();
    void OnCommand(WORD id);
    long SelectedJob() const;
    void ShowFailure(HRESULT hr);

    IJobs* m_jobs;
    IJobEnrollGUI* m_gui;
    HWND m_window = nullptr;
    HWND m_list = nullptr;
};

}  // namespace enroll
