#include "JobsStore.h"

#include <algorithm>

#include "WinRegistry.h"
#include "jobstore/StagedKey.h"
#include "jobstore/StoredValue.h"

namespace jobstore {

CJobsStore::CJobsStore() { ResetCommonValues(); }

std::string CJobsStore::JobTreePath() const { return kMakerKey + m_scannerName + "-JobKit"; }

std::string CJobsStore::JobKeyPath(std::int32_t jobNumber) const {
    return JobTreePath() + "\\" + JobKeyName(jobNumber);
}

std::string CJobsStore::CommonKeyPath() const { return JobTreePath() + "\\Jobs"; }

void CJobsStore::ResetCommonValues() {
    std::vector<std::unique_ptr<CRegValue>> values;
    const auto number = [&](std::string name, VARTYPE type, std::int32_t initial) {
        values.push_back(std::make_unique<CRegNumberValue>(std::move(name), type, initial));
    };
    const auto string = [&](std::string name) {
        values.push_back(std::make_unique<CRegStringValue>(std::move(name)));
    };
    number("dwIPAddress", VT_I4, 0);
    string("SMTPServerName");
    number("SMTP_ID", VT_I2, 0);
    number("MailSize", VT_I4, 5);
    number("MonitorOpen", VT_I2, 1);
    string("username");
    values.push_back(std::make_unique<CRegInvertedStringValue>("password"));
    number("Single_PDF", VT_I2, 0);
    number("jpeg_CmpDlg", VT_I2, 0);
    number("LastJobNum", VT_I4, 1);
    for (int i = 0; i < 5; ++i) {
        const std::string index = std::to_string(i);
        number("DisplayWarning" + index, VT_I2, 0);
        string("MonitorPath" + index);
        number("WarningSize" + index, VT_I4, 0);
    }
    for (int i = 0; i < 5; ++i) number("RegistedJobNo" + std::to_string(i), VT_I4, 0);

    ValueMap common;
    for (const auto& value : values) common[value->Name()] = value.get();
    m_owned = std::move(values);
    m_common = std::move(common);
}

HRESULT CJobsStore::ReadCommonValues() {
    const auto read = [&](const std::string& path) {
        for (auto& [name, value] : m_common) {
            const HRESULT hr = value->ReadFromRegistry(m_root, path);
            if (FAILED(hr) && !IsNotFound(static_cast<Status>(hr))) return hr;
        }
        return S_OK;
    };
    return ReadCurrentValues(StoreRegistry(), m_root, CommonKeyPath(), read, HResultOf(kBusy));
}

// The common values take their new place in one change, as a job's do. Values of the key that are
// none of ours stay as they were.
HRESULT CJobsStore::WriteCommonValues() {
    Registry& registry = StoreRegistry();
    const std::string path = CommonKeyPath();
    HRESULT failed = S_OK;
    const Status status =
        ReplaceValues(registry, m_root, path, [&](const std::string& staging) -> Status {
            std::vector<RegistryValue> present;
            const Status listed = registry.EnumValues(m_root, path, present);
            if (listed != kOk && !IsNotFound(listed)) return listed;
            for (const RegistryValue& other : present) {
                const bool ours = std::any_of(m_common.begin(), m_common.end(), [&](auto& entry) {
                    return entry.second->StoresAs(other.name);
                });
                if (ours) continue;
                if (Status status =
                        registry.SetValue(m_root, staging, other.name, other.type, other.data))
                    return status;
            }
            for (auto& [name, value] : m_common) {
                failed = value->WriteToRegistry(m_root, staging);
                if (FAILED(failed)) return static_cast<Status>(failed);
            }
            return kOk;
        });
    if (FAILED(failed)) return failed;
    return HResultOf(status);
}

HRESULT CJobsStore::GetCommonValue(const std::string& name, VARIANT* target) {
    auto it = m_common.find(name);
    return it == m_common.end() ? kUnknownValueName : it->second->GetVariant(target);
}

HRESULT CJobsStore::PutCommonValue(const std::string& name, const VARIANT& source) {
    auto it = m_common.find(name);
    return it == m_common.end() ? kUnknownValueName : it->second->PutVariant(source);
}

}  // namespace jobstore
