#pragma once
// The values of one job. A job holds one set of values per function and shows the set of its
// current "function id"; "title" and "driver" are shared by all sets, and only the current set is
// read and written.

#include <map>
#include <memory>
#include <string>

#include "JobsStore.h"
#include "jobstore/OcrLanguage.h"

namespace jobstore {

class CJobStore;

/// What tells the function sets apart.
struct FunctionSetKind {
    const char* key;      ///< "pc", "mail", ...
    const char* setName;  ///< "ScanToPC", ...
    std::int32_t functionId;
    bool saveValues;
    bool mailValues;
    bool printerValues;
    bool appPath;
};

class CJobFunctionSet {
public:
    CJobFunctionSet(const FunctionSetKind& kind, CJobStore& owner) : m_kind(kind), m_owner(owner) {}
    CJobFunctionSet(const CJobFunctionSet&) = delete;
    CJobFunctionSet& operator=(const CJobFunctionSet&) = delete;

    void BuildValues();
    const char* GetSetName() const { return m_kind.setName; }
    std::int32_t FunctionId() const { return m_kind.functionId; }
    ValueMap& Values() { return m_values; }

private:
    void AddOwn(std::unique_ptr<CRegValue> value);
    void AddShared(std::unique_ptr<CRegValue> value);
    void AddSaveValues();

    const FunctionSetKind& m_kind;
    CJobStore& m_owner;
    std::vector<std::unique_ptr<CRegValue>> m_owned;
    ValueMap m_values;
};

class CJobStore {
public:
    explicit CJobStore(std::shared_ptr<CJobsStore> context) : m_context(std::move(context)) {}
    CJobStore(const CJobStore&) = delete;
    CJobStore& operator=(const CJobStore&) = delete;

    /// Makes the six function sets; E_OUTOFMEMORY leaves the job without them.
    HRESULT BuildFunctionSets();
    HRESULT Read();
    HRESULT Write();
    HRESULT GetValue(const std::string& name, VARIANT* target);
    HRESULT PutValue(const std::string& name, const VARIANT& source);
    /// Deletes the job key with all its subkeys; an absent key is no failure.
    HRESULT DeleteFromRegistry();

    std::int32_t m_jobNumber = 0;
    CJobsStore& Context() { return *m_context; }
    /// The shared values "title" and "driver", owned here.
    std::map<std::string, std::unique_ptr<CRegValue>>& SharedValues() { return m_shared; }

private:
    void SelectFunctionSet(std::int32_t functionId);
    /// Reads the job's values from the key `path`, which holds its current values.
    HRESULT ReadFrom(const std::string& path);
    HRESULT RemoveSubkeys(const std::string& path);

    std::map<std::string, std::unique_ptr<CRegValue>> m_shared;
    std::shared_ptr<CJobsStore> m_context;
    CJobFunctionSet* m_current = nullptr;
    std::map<std::string, std::unique_ptr<CJobFunctionSet>> m_sets;
};

/// The default OCR language of the user's language.
std::int32_t OcrLanguageFromUserLanguage();

}  // namespace jobstore
