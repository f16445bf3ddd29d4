// The driver's questions to the job store. The store's library is loaded for each question and its
// Jobs class object is taken straight from the library, so nothing has to be registered and COM
// need not be initialised on the asking thread.

#include "model/JobStoreClient.h"

#include <windows.h>
#include <oleauto.h>
#include <wrl/client.h>

#include "common/SharedFiles.h"
#include "jobstore/JobCommon.h"

namespace model {
namespace {

using Microsoft::WRL::ComPtr;

constexpr long kJobSlots = 10;
constexpr std::int32_t kNoStore = 0;
constexpr std::int32_t kNoClassObject = 6;  // SCANNER_STOP
// The store answers a job that it does not hold with this code in the low word of a success.
constexpr unsigned kJobNotStored = 2;

/// A BSTR for one call.
struct Text {
    BSTR value;
    explicit Text(const wchar_t* text) : value(::SysAllocString(text)) {}
    ~Text() { ::SysFreeString(value); }
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
};

/// A failed call of the store or a value that is not a number.
struct StoreFailure {};

void Check(HRESULT result) {
    if (FAILED(result)) throw StoreFailure{};
}

long AsLong(VARIANT& value) {
    VARIANT number;
    ::VariantInit(&number);
    const HRESULT changed = ::VariantChangeType(&number, &value, 0, VT_I4);
    ::VariantClear(&value);
    Check(changed);
    return number.lVal;
}

/// What a button does when the store cannot tell.
std::int32_t DefaultOf(std::int32_t button) {
    switch (button) {
    case 2:
        return 6;  // SCANNER_STOP
    case 3:
        return 0;  // SCAN_TO_PC
    default:
        return 5;  // SCANNER_START
    }
}

const wchar_t* ButtonValueName(std::int32_t button) {
    switch (button) {
    case 1:
        return L"RegistedJobNo0";
    case 2:
        return L"RegistedJobNo1";
    case 3:
        return L"RegistedJobNo2";
    default:
        return nullptr;
    }
}

std::int32_t AskStore(IClassFactory* factory, std::int32_t button) {
    ComPtr<IJobs> jobs;
    Check(factory->CreateInstance(nullptr, IID_PPV_ARGS(&jobs)));
    Check(jobs->put_NumOfJob(kJobSlots));
    Check(jobs->put_reg_parent_key(CURRENT_USER));
    Text scanner(L"QX-410");
    Check(jobs->put_scanner_name(scanner.value));
    Check(jobs->read());

    long jobNumber = 1;
    if (const wchar_t* name = ButtonValueName(button)) {
        Text valueName(name);
        VARIANT value;
        ::VariantInit(&value);
        Check(jobs->get_data(valueName.value, &value));
        jobNumber = AsLong(value);
    }

    ComPtr<IJob> job;
    const HRESULT got = jobs->get_Job(jobNumber, &job);
    Check(got);
    if ((static_cast<unsigned>(got) & 0xFFFF) == kJobNotStored) throw StoreFailure{};
    if (!job) throw StoreFailure{};

    Text functionId(L"function id");
    VARIANT value;
    ::VariantInit(&value);
    Check(job->get_data(functionId.value, &value));
    return static_cast<std::int32_t>(AsLong(value));
}

}  // namespace

std::int32_t JobStoreClient::GetButtonFunction(std::int32_t button) {
    HMODULE library = vlm::LoadSharedLibrary("JobCommon.dll", nullptr, 0);
    if (!library) return kNoStore;
    using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    auto getClassObject = reinterpret_cast<GetClassObject>(
        reinterpret_cast<void*>(::GetProcAddress(library, "DllGetClassObject")));
    std::int32_t result = kNoClassObject;
    if (getClassObject) {
        try {
            ComPtr<IClassFactory> factory;
            Check(getClassObject(CLSID_Jobs, IID_PPV_ARGS(&factory)));
            result = AskStore(factory.Get(), button);
        } catch (const StoreFailure&) {
            result = DefaultOf(button);
        }
    }
    ::FreeLibrary(library);
    return result;
}

}  // namespace model
