// The job-store client asks the real job store, loaded from its library, which function the job
// on a job button has; a real QX-410 driver turns that into its start and stop keys.

#include <windows.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include "Rig.h"
#include "jobstore/JobCommon.h"
#include "model/JobStoreClient.h"

namespace {

constexpr std::int32_t kScanToPc = 0, kScanToMail = 1, kScannerStart = 5, kScannerStop = 6;

/// The store as the job editor leaves it, written through the store's own objects.
class JobStore {
public:
    JobStore() {
        m_library = ::LoadLibraryA("JobCommon.dll");
        using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
        auto get = reinterpret_cast<GetClassObject>(
            reinterpret_cast<void*>(::GetProcAddress(m_library, "DllGetClassObject")));
        IClassFactory* factory = nullptr;
        if (!get || FAILED(get(CLSID_Jobs, IID_IClassFactory, reinterpret_cast<void**>(&factory))))
            return;
        factory->CreateInstance(nullptr, IID_IJobs, reinterpret_cast<void**>(&m_jobs));
        factory->Release();
        if (!m_jobs) return;
        m_jobs->put_NumOfJob(10);
        m_jobs->put_reg_parent_key(CURRENT_USER);
        BSTR name = ::SysAllocString(L"QX-410");
        m_jobs->put_scanner_name(name);
        ::SysFreeString(name);
        m_jobs->AllDelete();
    }
    ~JobStore() {
        if (m_jobs) m_jobs->Release();
        if (m_library) ::FreeLibrary(m_library);
    }
    bool Ready() const { return m_jobs != nullptr; }

    void StoreJob(long number, long function) {
        IJob* job = nullptr;
        m_jobs->get_Job(number, &job);
        ASSERT_NE(job, nullptr);
        VARIANT value;
        value.vt = VT_I4;
        value.lVal = function;
        BSTR name = ::SysAllocString(L"function id");
        job->put_data(name, value);
        ::SysFreeString(name);
        EXPECT_EQ(job->write(), S_OK);
        job->Release();
    }
    /// The job number on a button.
    void Assign(int button, long number) {
        const wchar_t* names[] = {L"RegistedJobNo0", L"RegistedJobNo1", L"RegistedJobNo2"};
        VARIANT value;
        value.vt = VT_I4;
        value.lVal = number;
        BSTR name = ::SysAllocString(names[button - 1]);
        EXPECT_EQ(m_jobs->put_data(name, value), S_OK);
        ::SysFreeString(name);
        EXPECT_EQ(m_jobs->write(), S_OK);
    }

private:
    HMODULE m_library = nullptr;
    IJobs* m_jobs = nullptr;
};

class StoreButtons : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(store.Ready()); }
    JobStore store;
};

TEST_F(StoreButtons, AButtonAnswersTheFunctionOfItsJob) {
    store.StoreJob(1, kScanToMail);
    store.StoreJob(2, kScannerStart);
    store.StoreJob(3, kScannerStop);
    store.Assign(1, 2);
    store.Assign(2, 1);
    store.Assign(3, 3);
    EXPECT_EQ(model::JobStoreClient::GetButtonFunction(1), kScannerStart);
    EXPECT_EQ(model::JobStoreClient::GetButtonFunction(2), kScanToMail);
    EXPECT_EQ(model::JobStoreClient::GetButtonFunction(3), kScannerStop);
    // Any other number reads the job of number 1.
    EXPECT_EQ(model::JobStoreClient::GetButtonFunction(7), kScanToMail);
}

TEST_F(StoreButtons, WhatTheStoreCannotTellGivesTheButtonsDefault) {
    store.StoreJob(1, kScanToMail);
    store.Assign(1, 4);  // jobs that are not stored
    store.Assign(2, 8);
    store.Assign(3, 9);
    EXPECT_EQ(model::JobStoreClient::GetButtonFunction(1), kScannerStart);
    EXPECT_EQ(model::JobStoreClient::GetButtonFunction(2), kScannerStop);
    EXPECT_EQ(model::JobStoreClient::GetButtonFunction(3), kScanToPc);
}

/// The model driver as it ships, asking the store itself.
class StoreDriver : public rig::RecordingDriver {
public:
    std::int32_t GetButtonFunction(std::int32_t button) override {
        return mirva::MirvaDriverC::GetButtonFunction(button);
    }
};

TEST_F(StoreButtons, ButtonThreeWithAStopJobIsTheStopKeyOfTheDriver) {
    store.StoreJob(5, kScannerStop);
    store.Assign(3, 5);
    StoreDriver driver;
    driver.Init(0);
    mirva::SetModelCapabilities(*driver.pM);
    driver.PrepareTags();
    driver.m_bStarted = true;
    driver.replies.push_back({0x04, 0, 0, 0, 0, 0, 0, 0});  // button 3 pressed
    model::PanelKeyState record;
    driver.GetReadPanel(&record);
    EXPECT_EQ(record.stopKey, 1);
    EXPECT_EQ(record.startKey, 0);
    EXPECT_TRUE(driver.pM->m_bStopKey || driver.pM->m_bStopKeyPending);
    driver.Term();
}

}  // namespace
