/*
 * Gives a test a fresh jobs object whose store is an in-memory registry instead of the system's.
 * SetUp installs the registry before it creates the object, and TearDown undoes both in reverse.
 * Tests then read and write job data through the COM interfaces and can check the stored names in
 * the registry itself.
 */
#pragma once
// A jobs object of the static job store library over an in-memory registry.

#include <gtest/gtest.h>

#include "JobsObject.h"
#include "WinRegistry.h"
#include "jobstoretest/Com.h"
#include "jobstoretest/MemoryRegistry.h"

namespace jobstoretest {

inline constexpr const char* kTree = "SOFTWARE\\Velmo Electronics Inc.\\QX-410-JobKit";

// Pads the number to two digits: job 3 gives Job03 and job 12 gives Job12 below kTree.
inline std::string JobPath(int job) {
    return std::string(kTree) + "\\" + (job < 10 ? "Job0" : "Job") + std::to_string(job);
}

class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        jobstore::SetStoreRegistry(&registry);
        jobs = MakeJobs();
    }
    void TearDown() override {
        // The object goes first, so whatever its release does to the store still meets the
        // in-memory registry.
        jobs.Reset();
        jobstore::SetStoreRegistry(nullptr);
    }

    static ComPtr<IJobs> MakeJobs() {
        ComPtr<IJobs> made;
        EXPECT_EQ(qx::com::CreateObject<jobstore::CJobs>(nullptr, IID_IJobs, &made), S_OK);
        made->put_NumOfJob(10);
        Bstr name(L"QX-410");
        made->put_scanner_name(name);
        return made;
    }

    ComPtr<IJob> GetJob(long number, HRESULT expected = S_OK) {
        ComPtr<IJob> job;
        EXPECT_EQ(jobs->get_Job(number, &job), expected) << number;
        return job;
    }

    static void Put(IJob* job, const wchar_t* name, Variant value, HRESULT expected = S_OK) {
        Bstr key(name);
        EXPECT_EQ(job->put_data(key, *value), expected) << testsupport_narrow(name);
    }
    static long Number(IJob* job, const wchar_t* name) {
        Bstr key(name);
        Variant got;
        EXPECT_EQ(job->get_data(key, &got), S_OK);
        // A number may come back as VT_I2 or as a 32-bit type; reading the matching union member
        // keeps a short's sign.
        return got.Raw().vt == VT_I2 ? got.Raw().iVal : got.Raw().lVal;
    }
    static std::wstring Text(IJob* job, const wchar_t* name) {
        Bstr key(name);
        Variant got;
        EXPECT_EQ(job->get_data(key, &got), S_OK);
        return got.Raw().vt == VT_BSTR ? got.Raw().bstrVal : L"?";
    }

    std::vector<std::string> StoredNames(int job) {
        std::vector<jobstore::RegistryValue> values;
        registry.EnumValues(jobstore::Root::CurrentUser, JobPath(job), values);
        std::vector<std::string> names;
        for (const auto& value : values) names.push_back(value.name);
        // Enumeration gives creation order, so sorting makes comparisons independent of the order
        // of writes.
        std::sort(names.begin(), names.end());
        return names;
    }

    static std::string testsupport_narrow(const wchar_t* text) {
        std::string out;
        for (; *text; ++text) out += static_cast<char>(*text);
        return out;
    }

    MemoryRegistry registry;
    ComPtr<IJobs> jobs;
};

}  // namespace jobstoretest
