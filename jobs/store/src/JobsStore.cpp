#include "JobsStore.h"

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
    const std::string path = CommonKeyPath();
    for (auto& [name, value] : m_common) {
        const HRESULT hr = value->ReadFromRegistry(m_root, path);
        if (FAILED(hr) && !IsNotFound(static_cast<Status>(hr))) return hr;
    }
    return S_OK;
}

HRESULT CJobsStore::WriteCommonValues() {
    const std::string path = CommonKeyPath();
    for (auto& [name, value] : m_common) {
        if (HRESULT hr = value->WriteToRegistry(m_root, path); FAILED(hr)) return hr;
    }
    return S_OK;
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
