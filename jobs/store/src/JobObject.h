#pragma once
// The COM class Job: one job of a jobs object, or, made through its class factory, an unattached
// job of which only the help methods work.

#include <memory>

#include "JobStore.h"
#include "common/com/Dispatch.h"
#include "jobstore/JobCommon.h"

namespace jobstore {

class CJob final : public qx::com::DualObject<CJob, IJob> {
public:
    explicit CJob(IUnknown* outer) : DualObject(outer) {}
    HRESULT Initialize() { return S_OK; }

    /// A new job attached to `context`, holding one reference; the caller releases it.
    static HRESULT CreateAttached(const std::shared_ptr<CJobsStore>& context, CJob** out);
    /// Gives the job its store for `context`; a job that has one keeps it.
    HRESULT Attach(const std::shared_ptr<CJobsStore>& context);
    CJobStore* Store() { return m_store.get(); }

    HRESULT STDMETHODCALLTYPE get_data(BSTR value_name, VARIANT* pVal) override;
    HRESULT STDMETHODCALLTYPE put_data(BSTR value_name, VARIANT newVal) override;
    HRESULT STDMETHODCALLTYPE read() override;
    HRESULT STDMETHODCALLTYPE write() override;
    HRESULT STDMETHODCALLTYPE get_JobNo(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_JobNo(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE HelpOfFunctionIDEnum(FUNCTION_ID fid, BSTR* pVal) override;
    HRESULT STDMETHODCALLTYPE HelpOfFileTypeIDEnum(FILETYPE_ID fid, BSTR* pVal) override;
    HRESULT STDMETHODCALLTYPE HelpOfOCRLanguageIDEnum(OCRLANGUAGE_ID oid, BSTR* pVal) override;
    HRESULT STDMETHODCALLTYPE HelpOfSMTPIDEnum(SMTP_ID sid, BSTR* pVal) override;
    HRESULT STDMETHODCALLTYPE HelpOfPrintSizeIDEnum(PRINTSIZE_ID pid, BSTR* pVal) override;

private:
    std::unique_ptr<CJobStore> m_store;
};

}  // namespace jobstore
