#pragma once
// Setting up the job store and the GUI library object as the registration program has them.

#include <windows.h>
#include <wrl/client.h>

#include "JobEnrollUI.h"
#include "jobstore/JobCommon.h"

namespace enroll {

using Microsoft::WRL::ComPtr;

/// What the program's settings hand the GUI object.
struct ProgramSettings {
    static constexpr wchar_t kScannerName[] = L"QX-410";
    static constexpr long kJobCount = 10;
    static constexpr wchar_t kRunnerFile[] = L"QX410Job.exe";
    static constexpr wchar_t kSourceName[] = L"Velmo QX-410 TWAIN";
    static constexpr wchar_t kRunnerMutex[] = L"QX410-JOBRUNNER";
    static constexpr wchar_t kDefaultSettingsFile[] = L"JobKitDefault.dat";
};

/// Creates a class, registering its library first when the class is not registered yet; the
/// library is looked for as the maker's shared libraries are, never in the current folder.
/// Answers the HRESULT.
HRESULT CreateRegistered(REFCLSID clsid, const wchar_t* library, REFIID iid, void** out);

/// The job store for this scanner: 10 jobs, "QX-410", below the current user.
HRESULT MakeJobs(ComPtr<IJobs>& out);
/// The GUI object with the program's properties, initialised with `jobs`.
HRESULT MakeGui(IJobs* jobs, ComPtr<IJobEnrollGUI>& out);
/// Writes the model's default jobs through its plug-in and reads the store again.
void RecreateDefaultJobs(IJobs* jobs);

}  // namespace enroll
