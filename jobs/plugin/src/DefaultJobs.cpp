/*
 * Seeds the job store with three jobs and their button assignments, and answers which function a
 * button triggers. EnsureDefaultJobs is the guarded entry: it writes when the store holds no job
 * at all, and picks the full or the partial variant by whether the common key is present. Both
 * variants begin with WriteDefaultJobs and finish by writing the common values through the
 * caller's JobsSession. FunctionOfButton follows a button to its job number and from there to the
 * job's function id, so the caller reads the common values into the session first.
 */
#include "DefaultJobs.h"

#include <cstring>

#include "common/UniqueHandle.h"
#include "jobstore/OcrLanguage.h"

namespace plugin {
namespace {

constexpr const wchar_t* kRegistrationWindowClass = L"QX-410 JobEnroll Window Class";
constexpr UINT kJobsChangedMessage = 0x800A;
constexpr const wchar_t* kCommonKey = L"Software\\Velmo Electronics Inc.\\QX-410-JobKit\\Jobs";
// Button n uses entry n - 1. ReadButtonJob builds the same names from its button number, so the
// spelling has to stay equal in both places.
constexpr const wchar_t* kButtonValues[] = {L"RegistedJobNo0", L"RegistedJobNo1",
                                            L"RegistedJobNo2"};

bool CommonKeyExists() {
    qx::UniqueKey key;
    return ::RegOpenKeyExW(HKEY_CURRENT_USER, kCommonKey, 0, KEY_READ, key.Put()) == ERROR_SUCCESS;
}

// The bytes of a resource as a one-dimensional VT_I1 array; VT_EMPTY when there is none, which the
// job refuses.
class ByteArrayVariant {
public:
    // An early return leaves m_value at VT_EMPTY, which the destructor can clear as well. The
    // resource memory belongs to the module and needs no release; the array is a copy that m_value
    // owns.
    ByteArrayVariant(HMODULE module, LPCWSTR name, LPCWSTR type) {
        ::VariantInit(&m_value);
        HRSRC found = ::FindResourceW(module, name, type);
        HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
        const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
        if (!bytes) return;
        const DWORD size = ::SizeofResource(module, found);
        SAFEARRAY* array = ::SafeArrayCreateVector(VT_I1, 0, size);
        if (!array) return;
        std::memcpy(array->pvData, bytes, size);
        m_value.vt = VT_ARRAY | VT_I1;
        m_value.parray = array;
    }
    ~ByteArrayVariant() { ::VariantClear(&m_value); }
    ByteArrayVariant(const ByteArrayVariant&) = delete;
    ByteArrayVariant& operator=(const ByteArrayVariant&) = delete;
    VARIANT& Value() { return m_value; }

private:
    VARIANT m_value;
};

// Jobs 1 and 2 are the scanner's start and stop keys, job 3 saves to the PC as PDF. One job object
// writes all three, so that what is not put keeps job 1's values.
void WriteDefaultJobs(const JobsSession& jobs, HMODULE module) {
    ComPtr<IJob> job = jobs.Job(1);
    PutNumber(job.Get(), L"function id", SCANNER_START);
    Check(job->write());
    Check(job->put_JobNo(2));
    PutNumber(job.Get(), L"function id", SCANNER_STOP);
    Check(job->write());
    Check(job->put_JobNo(3));
    PutNumber(job.Get(), L"function id", SCAN_TO_PC);
    PutNumber(job.Get(), L"filetype", PDF);
    PutNumber(job.Get(), L"pdf_AddOCR", 1);
    PutNumber(job.Get(), L"pdf_CompRate", 1);
    PutNumber(job.Get(), L"pdf_OCRLangID",
              jobstore::OcrLanguageFromLanguageId(::GetUserDefaultLangID()));
    PutNumber(job.Get(), L"mypicture", 1);
    ByteArrayVariant driver(module, MAKEINTRESOURCEW(kDefaultScanSettings),
                            L"InitialDriverSettings_2");
    PutVariant(job.Get(), L"driver", driver.Value());
    Check(job->write());
}

void PutButtons(const JobsSession& jobs) {
    // i = 0 puts 1 into RegistedJobNo0, so buttons 1, 2 and 3 get jobs 1, 2 and 3.
    for (int i = 0; i < 3; ++i) jobs.PutCommon(kButtonValues[i], i + 1);
}

}  // namespace

void WriteFullDefaults(const JobsSession& jobs, HMODULE module) {
    WriteDefaultJobs(jobs, module);
    jobs.PutCommon(L"dwIPAddress", 0L);
    jobs.PutCommon(L"SMTPServerName", L"");
    jobs.PutCommon(L"SMTP_ID", 0L);
    jobs.PutCommon(L"MailSize", 5L);
    jobs.PutCommon(L"MonitorOpen", 1L);
    jobs.PutCommon(L"username", L"");
    jobs.PutCommon(L"password", L"");
    PutButtons(jobs);
    jobs.Write();
    for (int i = 0; i < 5; ++i) {
        const std::wstring index = std::to_wstring(i);
        jobs.PutCommon((L"DisplayWarning" + index).c_str(), 0L);
        jobs.PutCommon((L"MonitorPath" + index).c_str(), L"");
        jobs.PutCommon((L"WarningSize" + index).c_str(), 0L);
        jobs.Write();
    }
}

void WritePartialDefaults(const JobsSession& jobs, HMODULE module) {
    WriteDefaultJobs(jobs, module);
    // Loads the stored common values into the session, so that the Write below gives them back
    // unchanged beside the three buttons.
    jobs.Read();
    PutButtons(jobs);
    jobs.Write();
}

void EnsureDefaultJobs(const JobsSession& jobs, HMODULE module) {
    for (long number = 1; number <= kNumOfJob; ++number) {
        HRESULT result = S_OK;
        jobs.Job(number, &result);
        // One existing job is enough: if just job 7 is there, the loop ends at 7 and nothing is
        // written. An absent job comes back as a success code other than S_OK; a real failure is
        // thrown inside Job.
        if (result == S_OK) return;
    }
    if (CommonKeyExists()) {
        WritePartialDefaults(jobs, module);
    } else {
        WriteFullDefaults(jobs, module);
    }
    // Posted, not sent, so this call does not wait for the other program to react.
    if (HWND window = ::FindWindowW(kRegistrationWindowClass, nullptr))
        ::PostMessageW(window, kJobsChangedMessage, 0, 0);
}

int FunctionOfButton(const JobsSession& jobs, int button) {
    if (button < 1 || button > 3) return NONE;
    const long number = jobs.CommonNumber(kButtonValues[button - 1]);
    if (number == 0) return NONE;
    HRESULT result = S_OK;
    ComPtr<IJob> job = jobs.Job(number, &result);
    // Check inside Job lets the absent-key code pass because it is not a failure HRESULT, so a
    // button that names a missing job has to be raised here.
    if ((result & 0xFFFF) == ERROR_FILE_NOT_FOUND) throw JobsFailure{result};
    return static_cast<int>(GetNumber(job.Get(), L"function id"));
}

}  // namespace plugin
