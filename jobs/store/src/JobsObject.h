#pragma once
// The COM class Jobs: the entry object of the job store.

#include <memory>

#include "JobsStore.h"
#include "common/com/Dispatch.h"
#include "jobstore/JobCommon.h"

namespace jobstore {

class CJobs final : public qx::com::DualObject<CJobs, IJobs> {
public:
    explicit CJobs(IUnknown* outer) : DualObject(outer) {}
    HRESULT Initialize();

    HRESULT STDMETHODCALLTYPE get_Job(LONG JobNo, IJob** pVal) override;
    HRESULT STDMETHODCALLTYPE get_scanner_name(BSTR* pVal) override;
    HRESULT STDMETHODCALLTYPE put_scanner_name(BSTR newVal) override;
    HRESULT STDMETHODCALLTYPE put_reg_parent_key(HKEYID newVal) override;
    HRESULT STDMETHODCALLTYPE backup(BSTR path) override;
    HRESULT STDMETHODCALLTYPE restore(BSTR path) override;
    HRESULT STDMETHODCALLTYPE get_NumOfJob(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_NumOfJob(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE DeleteJobFromRegistry(LONG JobNo) override;
    HRESULT STDMETHODCALLTYPE get_data(BSTR value_name, VARIANT* pVal) override;
    HRESULT STDMETHODCALLTYPE put_data(BSTR value_name, VARIANT newVal) override;
    HRESULT STDMETHODCALLTYPE read() override;
    HRESULT STDMETHODCALLTYPE write() override;
    HRESULT STDMETHODCALLTYPE Copy(LONG SrcJobNo, LONG DstJobNo, BSTR NewJobTitle) override;
    HRESULT STDMETHODCALLTYPE get_BlankJob(LONG StartJobNo, LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE AllDelete() override;
    HRESULT STDMETHODCALLTYPE GetTitleAndFunctionID(LONG JobNo, BSTR* pVal1,
                                                    FUNCTION_ID* fid) override;

private:
    std::shared_ptr<CJobsStore> m_store;
};

/// The success code of IJobs::Job for a job whose key is absent.
inline constexpr HRESULT kJobKeyAbsent = 0x00070002;

/// Backup and restore of the job tree (Backup.cpp). Both answer a Win32-style code.
Status BackupJobTree(const CJobsStore& store, const std::string& file);
Status RestoreFile(const std::string& file);

/// What writes a backup's bytes: the system's WriteFile unless a test has put a disk that fills up
/// in its place; null returns to the system's. Not thread-safe.
using FileWriteFn = BOOL(WINAPI*)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
void SetBackupFileWriter(FileWriteFn write);

}  // namespace jobstore
