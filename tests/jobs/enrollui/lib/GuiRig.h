#pragma once
// The GUI object as the registration program sets it up, and a hand for the dialogs it opens.

#include <windows.h>

#include <functional>
#include <string>
#include <thread>

#include "JobEnrollUI.h"
#include "enrollui/base/JobPage.h"
#include "jobstore/JobCommon.h"
#include "jobstoretest/Com.h"

namespace guitest {

using jobstoretest::Bstr;
using jobstoretest::ComPtr;
using jobstoretest::Variant;

/// A registered job store (10 jobs, "QX-410", current user, emptied) and an initialised GUI object.
class GuiRig {
public:
    GuiRig();
    ComPtr<IJobs> jobs;
    ComPtr<IJobEnrollGUI> gui;

    /// Writes job `number` with a function and a title.
    void PutJob(long number, long function, const wchar_t* title);
    ComPtr<IJob> Job(long number);
    long Number(long job, const wchar_t* name);
    std::wstring Text(long job, const wchar_t* name);
};

/// The job editor as its pages' dialogs see it, over one job of the rig, for opening those
/// dialogs on their own.
class EditorOf final : public enrollui::CJobEditorServices {
public:
    EditorOf(GuiRig& rig, long job) : m_job(rig.Job(job)) { m_settings.SetJobs(rig.jobs.Get()); }
    IJob& Job() override { return *m_job.Get(); }
    enrollui::CGuiSettings& Settings() override { return m_settings; }
    HWND EditorWindow() const override { return nullptr; }
    bool IsBinaryDriverSetting() override { return false; }
    bool IsPageTypeDetection() override { return false; }

private:
    ComPtr<IJob> m_job;
    enrollui::CGuiSettings m_settings;
};

/// Runs `act` on a thread of its own with the first visible top-level window of this process whose
/// caption is `caption`, once it appears (within 10 s). Join it after the modal call returned.
class DialogHand {
public:
    DialogHand(std::wstring caption, std::function<void(HWND)> act);
    ~DialogHand();
    bool Found() const { return m_found; }

private:
    std::thread m_thread;
    bool m_found = false;
};

/// The visible descendant of `root` with control id `id`; null when there is none.
HWND FindControl(HWND root, int id);
std::wstring WindowText(HWND window);
void SetText(HWND root, int id, const wchar_t* text);
/// A click as the dialog sees it: WM_COMMAND BN_CLICKED to the control's parent.
void Click(HWND root, int id);
/// The same click, handled before it returns: for a step that what follows depends on.
void ClickNow(HWND root, int id);
void SelectCombo(HWND root, int id, int index);
/// The window that has the keyboard focus on `window`'s thread.
HWND FocusOf(HWND window);
/// Waits until `done` holds or 5 s have passed.
/// Polls `done` every 50 ms for at most `milliseconds`.
bool WaitFor(const std::function<bool()>& done, int milliseconds = 5000);

}  // namespace guitest
