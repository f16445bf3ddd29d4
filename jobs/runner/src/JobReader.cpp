/*
 * Collects into one JobRecord what a run needs from the job store. ReadButtonJob configures its
 * own Jobs object, loads the common values, turns the button into a job number and then reads that
 * job; ReadCommonValues fills the mail limit and the warning slots on the way. Required values go
 * through Get or Check, which throw StoreFailure with a text for the stage, while optional ones
 * leave the record's default when the store does not give them. Value and Name release what they
 * hold when an exception passes, too.
 */
#include "JobReader.h"

#include <oaidl.h>
#include <oleauto.h>
#include <wrl/client.h>

#include <string>

#include "common/Format.h"
#include "jobstore/JobCommon.h"

namespace runner {
namespace {

using Microsoft::WRL::ComPtr;

// This count and the scanner name below have to agree with the constants in JobsSession.h, since
// both programs configure the store with them.
constexpr long kNumOfJob = 10;
constexpr const wchar_t* kScannerName = L"QX-410";

void Check(HRESULT result, const char* what) {
    if (FAILED(result)) throw StoreFailure{result, what};
}

class Name {
public:
    explicit Name(const wchar_t* text) : m_text(::SysAllocString(text)) {}
    explicit Name(const std::wstring& text) : m_text(::SysAllocString(text.c_str())) {}
    ~Name() { ::SysFreeString(m_text); }
    Name(const Name&) = delete;
    Name& operator=(const Name&) = delete;
    operator BSTR() const { return m_text; }

private:
    BSTR m_text;
};

/// A VARIANT cleared when it goes.
struct Value {
    VARIANT v;
    Value() { ::VariantInit(&v); }
    ~Value() { ::VariantClear(&v); }
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;
};

long AsNumber(VARIANT& value, const char* what) {
    Value converted;
    Check(::VariantChangeType(&converted.v, &value, 0, VT_I4), what);
    return converted.v.lVal;
}

std::string AsText(const VARIANT& value) {
    if (value.vt != VT_BSTR || !value.bstrVal) return {};
    // The measured length includes the terminator: "abc" gives 4 in a single-byte code page, so
    // text gets 3 characters and the second call's closing zero falls on the string's own
    // terminator. A failed conversion gives 0 and so an empty text.
    const int length =
        ::WideCharToMultiByte(CP_ACP, 0, value.bstrVal, -1, nullptr, 0, nullptr, nullptr);
    std::string text(length > 0 ? length - 1 : 0, '\0');
    if (length > 1)
        ::WideCharToMultiByte(CP_ACP, 0, value.bstrVal, -1, text.data(), length, nullptr, nullptr);
    return text;
}

std::vector<std::uint8_t> AsBytes(const VARIANT& value) {
    std::vector<std::uint8_t> bytes;
    if (!(value.vt & VT_ARRAY) || !value.parray) return bytes;
    void* data = nullptr;
    if (FAILED(::SafeArrayAccessData(value.parray, &data))) return bytes;
    // Takes one byte for each element of the first dimension, which fits the one-dimensional VT_I1
    // array that WriteDefaultJobs puts under "driver".
    const ULONG count = value.parray->rgsabound[0].cElements;
    bytes.assign(static_cast<const std::uint8_t*>(data),
                 static_cast<const std::uint8_t*>(data) + count);
    ::SafeArrayUnaccessData(value.parray);
    return bytes;
}

template <typename Object>
void Get(Object* object, const wchar_t* name, Value& out, const char* what) {
    Check(object->get_data(Name(name), &out.v), what);
}

}  // namespace

/// The mail limit and the folder-warning slots; the sizes are stored in megabytes. A value the
/// store does not hold keeps its default.
void ReadCommonValues(IJobs* jobs, JobRecord& record) {
    constexpr std::uint64_t kMegabyte = 1048576;
    auto number = [&](const std::wstring& name, long& out) {
        Value value;
        // A value that cannot be fetched answers false and leaves out alone; one that is there but
        // has no number form throws from AsNumber.
        if (FAILED(jobs->get_data(Name(name), &value.v))) return false;
        out = AsNumber(value.v, "reading the common values");
        return true;
    };
    long megabytes = 0;
    // A MailSize of 5 becomes 5242880 bytes; 0 or less leaves the limit at the record's 0.
    if (number(L"MailSize", megabytes) && megabytes > 0)
        record.mailLimitBytes = megabytes * kMegabyte;
    for (int slot = 0; slot < 5; ++slot) {
        FolderWarning& warning = record.warnings[slot];
        long display = 0;
        if (number(L"DisplayWarning" + std::to_wstring(slot), display))
            warning.display = display != 0;
        Value path;
        if (SUCCEEDED(jobs->get_data(Name(L"MonitorPath" + std::to_wstring(slot)), &path.v)))
            warning.path = AsText(path.v);
        long size = 0;
        if (number(L"WarningSize" + std::to_wstring(slot), size) && size > 0)
            warning.bytes = static_cast<std::uint64_t>(size) * kMegabyte;
    }
}

JobRecord ReadButtonJob(int button) {
    ComPtr<IUnknown> unknown;
    Check(::CoCreateInstance(CLSID_Jobs, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &unknown),
          "creating the job store");
    ComPtr<IJobs> jobs;
    Check(unknown.As(&jobs), "creating the job store");
    Check(jobs->put_NumOfJob(kNumOfJob), "setting up the job store");
    Check(jobs->put_scanner_name(Name(kScannerName)), "setting up the job store");
    Check(jobs->put_reg_parent_key(CURRENT_USER), "setting up the job store");
    Check(jobs->read(), "reading the common values");

    JobRecord record;
    {
        Value number;
        // The stored names count from 0, so button 1 reads RegistedJobNo0 and button 3 reads
        // RegistedJobNo2.
        const std::wstring name = L"RegistedJobNo" + std::to_wstring(button - 1);
        Check(jobs->get_data(Name(name), &number.v), "reading the button's job");
        record.number = AsNumber(number.v, "reading the button's job");
    }
    {
        Value monitor;
        Get(jobs.Get(), L"MonitorOpen", monitor, "reading the common values");
        record.monitorOpen = AsNumber(monitor.v, "reading the common values") != 0;
    }
    ReadCommonValues(jobs.Get(), record);
    // A button without a job has the number 0 and ends here, before the store is asked for a job
    // outside its range.
    if (record.number < 1 || record.number > kNumOfJob)
        throw StoreFailure{HRESULT_FROM_WIN32(ERROR_NOT_FOUND), "finding the button's job"};

    ComPtr<IJob> job;
    const HRESULT found = jobs->get_Job(record.number, &job);
    Check(found, "reading the job");
    // The store reports an absent job with a success code, which Check lets through, so the low
    // word is compared. What is thrown is a true failure code, from which the caller can get the
    // system's text.
    if ((found & 0xFFFF) == ERROR_FILE_NOT_FOUND)
        throw StoreFailure{HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), "reading the job"};
    Value function, title, driver, path, file, type, picture;
    Get(job.Get(), L"function id", function, "reading the job");
    // The low 16 bits count, with their sign: a stored 65535 becomes -1, which RefusedDelivery
    // then answers from its default case.
    record.function =
        static_cast<int>(static_cast<std::int16_t>(AsNumber(function.v, "reading the job")));
    Get(job.Get(), L"title", title, "reading the job");
    record.title = AsText(title.v);
    Get(job.Get(), L"driver", driver, "reading the job");
    record.driver = AsBytes(driver.v);
    // From here on the values are optional: a job without them keeps empty texts, the PDF type and
    // mypicture off.
    if (SUCCEEDED(job->get_data(Name(L"save_path"), &path.v))) record.savePath = AsText(path.v);
    if (SUCCEEDED(job->get_data(Name(L"filename"), &file.v))) record.fileName = AsText(file.v);
    if (SUCCEEDED(job->get_data(Name(L"filetype"), &type.v)))
        record.fileType = static_cast<int>(AsNumber(type.v, "reading the job"));
    if (SUCCEEDED(job->get_data(Name(L"mypicture"), &picture.v)))
        record.myPicture = AsNumber(picture.v, "reading the job") != 0;
    return record;
}

}  // namespace runner
