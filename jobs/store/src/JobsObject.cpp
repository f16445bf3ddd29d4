#include "JobsObject.h"

#include <utility>

#include "JobObject.h"
#include "WinRegistry.h"
#include "common/Boundary.h"
#include "jobstore/StagedKey.h"
#include "jobstore/StoredValue.h"

namespace jobstore {
namespace {

template <typename F>
HRESULT Guard(F&& work) {
    return qx::AtBoundary<HRESULT>(E_UNEXPECTED, work, E_OUTOFMEMORY);
}

// A job for the length of one method.
class TemporaryJob {
public:
    explicit TemporaryJob(const std::shared_ptr<CJobsStore>& context) {
        m_result = CJob::CreateAttached(context, &m_job);
    }
    ~TemporaryJob() {
        if (m_job) m_job->Release();
    }
    TemporaryJob(const TemporaryJob&) = delete;
    TemporaryJob& operator=(const TemporaryJob&) = delete;

    HRESULT Result() const { return m_result; }
    CJob* operator->() const { return m_job; }
    CJobStore& Store() const { return *m_job->Store(); }
    CJob* Release() { return std::exchange(m_job, nullptr); }

private:
    CJob* m_job = nullptr;
    HRESULT m_result;
};

std::string WithoutTrailingSlash(std::string path) {
    if (!path.empty() && path.back() == '\\') path.pop_back();
    return path;
}

}  // namespace

HRESULT CJobs::Initialize() {
    return Guard([&] {
        m_store = std::make_shared<CJobsStore>();
        return S_OK;
    });
}

HRESULT CJobs::get_Job(LONG JobNo, IJob** pVal) {
    if (!pVal) return E_INVALIDARG;
    *pVal = nullptr;
    return Guard([&] {
        TemporaryJob job(m_store);
        if (FAILED(job.Result())) return job.Result();
        job.Store().m_jobNumber = JobNo;
        const HRESULT read = job.Store().Read();
        const bool absent = FAILED(read) && IsNotFound(static_cast<Status>(read));
        if (FAILED(read) && !absent) return read;
        if (HRESULT hr = job->QueryInterface(IID_IJob, reinterpret_cast<void**>(pVal)); FAILED(hr))
            return hr;
        if (JobNo > m_store->m_numOfJob) m_store->m_numOfJob = JobNo;
        return absent ? kJobKeyAbsent : S_OK;
    });
}

HRESULT CJobs::get_scanner_name(BSTR* pVal) {
    if (!pVal) return E_INVALIDARG;
    return Guard([&] {
        *pVal = BstrFromAnsi(m_store->m_scannerName);
        return *pVal ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT CJobs::put_scanner_name(BSTR newVal) {
    return Guard([&] {
        m_store->m_scannerName = AnsiFromBstr(newVal);
        return S_OK;
    });
}

HRESULT CJobs::put_reg_parent_key(HKEYID newVal) {
    if (newVal == CURRENT_USER) m_store->m_root = Root::CurrentUser;
    if (newVal == LOCAL_MACHINE) m_store->m_root = Root::LocalMachine;
    return S_OK;
}

HRESULT CJobs::backup(BSTR path) {
    return HResultOf(qx::AtBoundary<Status>(
        kNotEnoughMemory, [&] { return BackupJobTree(*m_store, AnsiFromBstr(path)); }));
}

// The restored store is what the file holds: the common values go back to their defaults, as an
// emptied store's would, and the client's read then gives them what the registry holds. A restore
// that fails leaves them as they were.
HRESULT CJobs::restore(BSTR path) {
    return HResultOf(qx::AtBoundary<Status>(kNotEnoughMemory, [&] {
        const Status status = RestoreFile(AnsiFromBstr(path));
        if (status == kOk) m_store->ResetCommonValues();
        return status;
    }));
}

HRESULT CJobs::get_NumOfJob(LONG* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = m_store->m_numOfJob;
    return S_OK;
}

HRESULT CJobs::put_NumOfJob(LONG newVal) {
    m_store->m_numOfJob = newVal;
    return S_OK;
}

HRESULT CJobs::DeleteJobFromRegistry(LONG JobNo) {
    return Guard([&] {
        TemporaryJob job(m_store);
        if (FAILED(job.Result())) return job.Result();
        job.Store().m_jobNumber = JobNo;
        return job.Store().DeleteFromRegistry();
    });
}

HRESULT CJobs::get_data(BSTR value_name, VARIANT* pVal) {
    return Guard([&] { return m_store->GetCommonValue(AnsiFromBstr(value_name), pVal); });
}

HRESULT CJobs::put_data(BSTR value_name, VARIANT newVal) {
    return Guard([&] { return m_store->PutCommonValue(AnsiFromBstr(value_name), newVal); });
}

HRESULT CJobs::read() {
    return Guard([&] { return m_store->ReadCommonValues(); });
}

HRESULT CJobs::write() {
    return Guard([&] { return m_store->WriteCommonValues(); });
}

HRESULT CJobs::Copy(LONG SrcJobNo, LONG DstJobNo, BSTR NewJobTitle) {
    return Guard([&] {
        TemporaryJob job(m_store);
        if (FAILED(job.Result())) return job.Result();
        job.Store().m_jobNumber = SrcJobNo;
        const HRESULT read = job.Store().Read();
        if (FAILED(read) && !IsNotFound(static_cast<Status>(read))) return read;
        job.Store().m_jobNumber = DstJobNo;
        VARIANT title;
        title.vt = VT_BSTR;
        title.bstrVal = NewJobTitle;
        if (HRESULT hr = job.Store().PutValue("title", title); FAILED(hr)) return hr;
        return job.Store().Write();
    });
}

HRESULT CJobs::get_BlankJob(LONG StartJobNo, LONG* pVal) {
    const std::int32_t slots = m_store->m_numOfJob;
    if (!pVal || StartJobNo < 1 || StartJobNo > slots) return E_INVALIDARG;
    *pVal = 1;
    if (slots == 1) return S_OK;
    return Guard([&] {
        Registry& registry = StoreRegistry();
        std::int32_t number = StartJobNo;
        for (;;) {
            std::int32_t functionId = 0;
            const Root root = m_store->m_root;
            const Status status = ReadCurrentValues(
                registry, root, m_store->JobKeyPath(number),
                [&](const std::string& path) {
                    return ReadNumber(KeyLocation{registry, root, path}, "function id", functionId);
                },
                kBusy);
            if (IsNotFound(status)) {
                *pVal = number;
                return S_OK;
            }
            if (status != kOk) return HResultOf(status);
            if (++number > slots) {
                if (StartJobNo == 1) break;
                number = 1;
            }
            if (number == StartJobNo) break;
        }
        return S_OK;
    });
}

HRESULT CJobs::AllDelete() {
    return Guard([&] {
        Registry& registry = StoreRegistry();
        if (registry.KeyExists(m_store->m_root, WithoutTrailingSlash(kMakerKey)) != kOk)
            return S_OK;
        if (Status status = DeleteStagedTree(registry, m_store->m_root, m_store->JobTreePath()))
            return HResultOf(status);
        m_store->ResetCommonValues();
        return S_OK;
    });
}

HRESULT CJobs::GetTitleAndFunctionID(LONG JobNo, BSTR* pVal1, FUNCTION_ID* fid) {
    return Guard([&] {
        std::string text;
        std::int32_t function = NONE;
        const auto read = [&](const std::string& path) {
            CRegStringValue title("title");
            CRegNumberValue functionId("function id", VT_I2, NONE);
            const HRESULT hr = title.ReadFromRegistry(m_store->m_root, path);
            if (FAILED(hr)) return hr;
            functionId.ReadFromRegistry(m_store->m_root, path);
            text = title.Text();
            function = functionId.Value();
            return hr;
        };
        if (HRESULT hr = ReadCurrentValues(StoreRegistry(), m_store->m_root,
                                           m_store->JobKeyPath(JobNo), read, HResultOf(kBusy));
            FAILED(hr))
            return hr;
        if (pVal1) {
            *pVal1 = BstrFromAnsi(text);
            if (!*pVal1) return E_OUTOFMEMORY;
        }
        if (fid) *fid = static_cast<FUNCTION_ID>(function);
        return S_OK;
    });
}

}  // namespace jobstore
