#pragma once
// The plug-in's view of the job store: one Jobs object set up for this model, and calls that raise
// a failing HRESULT as a JobsFailure, which the exports turn into a message box.

#include <oaidl.h>
#include <wrl/client.h>

#include <string>

#include "jobstore/JobCommon.h"

namespace plugin {

using Microsoft::WRL::ComPtr;

struct JobsFailure {
    HRESULT result;
};

/// The model's store settings.
inline constexpr long kNumOfJob = 10;
inline constexpr const wchar_t* kScannerName = L"QX-410";

class JobsSession {
public:
    /// Creates Jobs through COM (registered in-process server, handler or local server).
    JobsSession();

    IJobs* operator->() const { return m_jobs.Get(); }

    /// The job of that number and the result of its read (S_OK or the absent-key code).
    ComPtr<IJob> Job(long number, HRESULT* result = nullptr) const;
    long CommonNumber(const wchar_t* name) const;
    void PutCommon(const wchar_t* name, long value) const;
    void PutCommon(const wchar_t* name, const wchar_t* text) const;
    void Read() const;
    void Write() const;

private:
    ComPtr<IJobs> m_jobs;
};

/// Raises a failure as JobsFailure.
void Check(HRESULT result);

void PutNumber(IJob* job, const wchar_t* name, long value);
void PutVariant(IJob* job, const wchar_t* name, VARIANT& value);
long GetNumber(IJob* job, const wchar_t* name);

/// Shows the system's text for `result` in a box without owner.
void ShowFailure(HRESULT result);

}  // namespace plugin
