#include "JobStore.h"

#include <algorithm>

#include "WinRegistry.h"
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
    const std::string path = m_context->JobKeyPath(m_jobNumber);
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
    const Status status = registry.DeleteTree(root, m_context->JobKeyPath(m_jobNumber));
    return IsNotFound(status) ? S_OK : HResultOf(status);
}

// The key ends up holding exactly the current function's values. The new values are written over
// the old ones before what is left of the old job is removed, so that a process ended in between
// leaves a job in the key, never none. What the key held before is kept aside and put back when a
// write fails.
HRESULT CJobStore::Write() {
    if (!m_current) return E_UNEXPECTED;
    Registry& registry = StoreRegistry();
    const Root root = m_context->m_root;
    const std::string path = m_context->JobKeyPath(m_jobNumber);
    std::vector<RegistryValue> before;
    const bool existed = registry.EnumValues(root, path, before) == kOk;
    for (auto& [name, value] : m_current->Values()) {
        const HRESULT hr = value->WriteToRegistry(root, path);
        if (SUCCEEDED(hr)) continue;
        if (existed) {
            PutBack(before);
        } else {
            registry.DeleteTree(root, path);
        }
        return hr;
    }
    return RemoveStaleValues();
}

void CJobStore::PutBack(const std::vector<RegistryValue>& before) {
    Registry& registry = StoreRegistry();
    const Root root = m_context->m_root;
    const std::string path = m_context->JobKeyPath(m_jobNumber);
    for (const auto& old : before) registry.SetValue(root, path, old.name, old.type, old.data);
    std::vector<RegistryValue> now;
    registry.EnumValues(root, path, now);
    for (const auto& value : now) {
        const bool wasThere = std::any_of(before.begin(), before.end(), [&](const auto& old) {
            return SameValueName(old.name, value.name);
        });
        if (!wasThere) registry.DeleteValue(root, path, value.name);
    }
}

// Values of other functions, pieces no value of the set stores and subkeys of the key.
HRESULT CJobStore::RemoveStaleValues() {
    Registry& registry = StoreRegistry();
    const Root root = m_context->m_root;
    const std::string path = m_context->JobKeyPath(m_jobNumber);
    std::vector<RegistryValue> stored;
    if (Status status = registry.EnumValues(root, path, stored)) return HResultOf(status);
    for (const auto& value : stored) {
        const ValueMap& current = m_current->Values();
        const bool ours = std::any_of(current.begin(), current.end(), [&](const auto& entry) {
            return entry.second->StoresAs(value.name);
        });
        if (ours) continue;
        const Status status = registry.DeleteValue(root, path, value.name);
        if (status != kOk && !IsNotFound(status)) return HResultOf(status);
    }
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
