#include "JobStore.h"

#include "WinRegistry.h"
#include "jobstore/StagedKey.h"
#include "jobstore/StoredValue.h"

namespace jobstore {
namespace {

//                                 key        set name        id  save   mail   print  app
const FunctionSetKind kSets[] = {{"pc", "ScanToPC", 0, true, false, false, false},
                                 {"mail", "ScanToMail", 1, true, true, false, false},
                                 {"print", "ScanToPrint", 2, false, false, true, false},
                                 {"app", "ScanToApp", 3, true, false, false, true},
                                 {"mailer", "ScanToMailer", 4, true, false, false, false},
                                 {"no scan", "No Scan", 8, false, false, false, false}};

const char* SetKeyOf(std::int32_t functionId) {
    switch (functionId) {
    case 1:
        return "mail";
    case 2:
        return "print";
    case 3:
        return "app";
    case 4:
        return "mailer";
    case 5:
    case 6:
    case 7:
    case 8:
        return "no scan";
    default:
        return "pc";
    }
}

}  // namespace

HRESULT CJobStore::BuildFunctionSets() {
    try {
        std::map<std::string, std::unique_ptr<CJobFunctionSet>> sets;
        for (const auto& kind : kSets)
            sets[kind.key] = std::make_unique<CJobFunctionSet>(kind, *this);
        for (auto& [key, set] : sets) set->BuildValues();
        m_sets = std::move(sets);
        return S_OK;
    } catch (const std::bad_alloc&) {
        m_sets.clear();
        m_shared.clear();
        return E_OUTOFMEMORY;
    }
}

void CJobStore::SelectFunctionSet(std::int32_t functionId) {
    m_current = m_sets.at(SetKeyOf(functionId)).get();
}

HRESULT CJobStore::Read() {
    const Root root = m_context->m_root;
    return ReadCurrentValues(
        StoreRegistry(), root, m_context->JobKeyPath(m_jobNumber),
        [&](const std::string& path) { return ReadFrom(path); }, HResultOf(kBusy));
}

HRESULT CJobStore::ReadFrom(const std::string& path) {
    const Root root = m_context->m_root;
    std::int32_t functionId = 0;
    if (ReadNumber(KeyLocation{StoreRegistry(), root, path}, "function id", functionId) != kOk)
        functionId = 0;
    SelectFunctionSet(functionId);
    ValueMap& values = m_current->Values();
    if (HRESULT hr = values.at("function id")->ReadFromRegistry(root, path); FAILED(hr)) return hr;
    for (auto& [name, value] : values) {
        const HRESULT hr = value->ReadFromRegistry(root, path);
        if (FAILED(hr) && !IsNotFound(static_cast<Status>(hr))) return hr;
    }
    return S_OK;
}

HRESULT CJobStore::DeleteFromRegistry() {
    Registry& registry = StoreRegistry();
    const Root root = m_context->m_root;
    if (registry.KeyExists(root, m_context->JobTreePath()) != kOk) return S_OK;
    return HResultOf(DeleteStagedTree(registry, root, m_context->JobKeyPath(m_jobNumber)));
}

// The key ends up holding exactly the current function's values. They are written beside the old
// ones and take their place in one change, so that a process ended at any moment leaves the old job
// or the new one, whole; a failed write leaves the old job.
HRESULT CJobStore::Write() {
    if (!m_current) return E_UNEXPECTED;
    Registry& registry = StoreRegistry();
    const Root root = m_context->m_root;
    const std::string path = m_context->JobKeyPath(m_jobNumber);
    HRESULT failed = S_OK;
    const Status status =
        ReplaceValues(registry, root, path, [&](const std::string& staging) -> Status {
            for (auto& [name, value] : m_current->Values()) {
                failed = value->WriteToRegistry(root, staging);
                if (FAILED(failed)) return static_cast<Status>(failed);
            }
            return kOk;
        });
    if (FAILED(failed)) return failed;
    if (status != kOk) return HResultOf(status);
    return RemoveSubkeys(path);
}

// A job key holds no subkeys; nothing reads them, so they may go after the values changed.
HRESULT CJobStore::RemoveSubkeys(const std::string& path) {
    Registry& registry = StoreRegistry();
    const Root root = m_context->m_root;
    std::vector<std::string> subkeys;
    if (Status status = registry.EnumSubkeys(root, path, subkeys)) return HResultOf(status);
    for (const auto& subkey : subkeys) {
        const Status status = registry.DeleteTree(root, path + "\\" + subkey);
        if (status != kOk && !IsNotFound(status)) return HResultOf(status);
    }
    return S_OK;
}

HRESULT CJobStore::GetValue(const std::string& name, VARIANT* target) {
    if (!m_current) return E_UNEXPECTED;
    auto it = m_current->Values().find(name);
    return it == m_current->Values().end() ? kUnknownValueName : it->second->GetVariant(target);
}

HRESULT CJobStore::PutValue(const std::string& name, const VARIANT& source) {
    if (!m_current) return E_UNEXPECTED;
    if (name == "function id") {
        if (source.vt != VT_I2 && source.vt != VT_I4) return E_INVALIDARG;
        const std::int32_t whole = source.vt == VT_I2 ? source.iVal : source.lVal;
        SelectFunctionSet(static_cast<std::int16_t>(whole & 0xFFFF));
    }
    auto it = m_current->Values().find(name);
    return it == m_current->Values().end() ? kUnknownValueName : it->second->PutVariant(source);
}

}  // namespace jobstore
