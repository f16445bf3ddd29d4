// The job store's stored inputs: the job values in the user's registry and the backup file,
// cut short and mutated. Reading every job afterwards, and restoring a spoilt backup, gives an
// error or the defaults, never a crash; a good backup then brings every job back.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "Rig.h"
#include "Stored.h"
#include "jobstore/JobCommon.h"
#include "jobstoretest/Com.h"

namespace systemtest {
namespace {

using jobstoretest::Bstr;
using jobstoretest::ComPtr;
using jobstoretest::Variant;

constexpr char kStoreKey[] = "SOFTWARE\\Velmo Electronics Inc.\\QX-410-JobKit";
constexpr long kJobs = 10;
constexpr int kCaseSeconds = 60;

using GetClassObject = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);

class Store {
public:
    Store() : m_module(::LoadLibraryW(L"JobCommon.dll")) {}
    ~Store() {
        m_jobs.Reset();
        if (m_module) ::FreeLibrary(m_module);
    }
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    /// A new Jobs object, as each client program makes its own.
    IJobs* Jobs() {
        m_jobs.Reset();
        const auto get = reinterpret_cast<GetClassObject>(
            reinterpret_cast<void*>(::GetProcAddress(m_module, "DllGetClassObject")));
        ComPtr<IClassFactory> factory;
        if (!get || FAILED(get(CLSID_Jobs, IID_IClassFactory, &factory)) ||
            FAILED(factory->CreateInstance(nullptr, IID_IJobs, &m_jobs)))
            return nullptr;
        m_jobs->put_NumOfJob(kJobs);
        Bstr name(L"QX-410");
        m_jobs->put_scanner_name(name);
        return m_jobs.Get();
    }

private:
    HMODULE m_module;
    ComPtr<IJobs> m_jobs;
};

std::wstring Wide(const std::string& text) { return {text.begin(), text.end()}; }

/// Everything a client reads of the store: each job's title, function and every named value.
/// Answers how many jobs had a title.
int ReadEverything(IJobs* jobs, const std::vector<RegistryValue>& names) {
    int titled = 0;
    jobs->read();
    for (long n = 1; n <= kJobs; ++n) {
        Bstr title;
        FUNCTION_ID function{};
        if (SUCCEEDED(jobs->GetTitleAndFunctionID(n, &title, &function)) && !title.Text().empty())
            ++titled;
        ComPtr<IJob> job;
        if (FAILED(jobs->get_Job(n, &job)) || !job) continue;
        job->read();
        for (const RegistryValue& v : names) {
            Bstr name(Wide(v.name).c_str());
            Variant value;
            job->get_data(name, &value);
        }
    }
    long blank = 0;
    jobs->get_BlankJob(1, &blank);
    return titled;
}

void StoreJobs(IJobs* jobs) {
    for (long n = 1; n <= 3; ++n) {
        ComPtr<IJob> job;
        ASSERT_TRUE(SUCCEEDED(jobs->get_Job(n, &job)));  // an absent job has its own success
        Bstr fid(L"function id"), title(L"title"), password(L"password");
        job->put_data(fid, *Variant::I4(n - 1));
        job->put_data(title, *Variant::Text((L"job " + std::to_wstring(n)).c_str()));
        job->put_data(password, *Variant::Text(L"hidden"));
        ASSERT_EQ(job->write(), S_OK);
    }
    ASSERT_EQ(jobs->write(), S_OK);
}

TEST(NothingLost, SpoiltJobValuesAndBackupsGiveAnErrorOrTheDefault) {
    Store store;
    IJobs* jobs = store.Jobs();
    ASSERT_NE(jobs, nullptr);
    StoreJobs(jobs);
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    const std::string backup = std::string(temp) + "system-jobs.reg";
    Bstr backupPath(Wide(backup).c_str());
    ASSERT_EQ(jobs->backup(backupPath), S_OK);
    const Bytes original = ReadAll(backup);

    std::vector<RegistryValue> values;
    ReadValues(kStoreKey, values);
    ASSERT_FALSE(values.empty());
    ASSERT_EQ(ReadEverything(store.Jobs(), values), 3);

    for (const std::string& key : KeysOf(values)) {
        for (const ValueMutation& m : ValueMutations()) {
            const std::string what = key + ": every value " + m.name;
            SCOPED_TRACE(what);
            Watchdog dog(what, kCaseSeconds);
            Spoil(values, key, m);
            ReadEverything(store.Jobs(), values);
            Mend(values, key);
        }
    }

    const std::string spoilt = std::string(temp) + "system-jobs-spoilt.reg";
    Bstr spoiltPath(Wide(spoilt).c_str());
    for (const Mutation& m : Mutations(original)) {
        const std::string what = "backup: " + m.name;
        SCOPED_TRACE(what);
        Watchdog dog(what, kCaseSeconds);
        WriteAll(spoilt, m.bytes);
        IJobs* restoring = store.Jobs();
        restoring->restore(spoiltPath);
        ReadEverything(store.Jobs(), values);
        // A good backup over an emptied store brings every job back.
        ASSERT_EQ(store.Jobs()->AllDelete(), S_OK);
        ASSERT_EQ(store.Jobs()->restore(backupPath), S_OK);
        EXPECT_EQ(ReadEverything(store.Jobs(), values), 3);
    }
}

}  // namespace
}  // namespace systemtest
