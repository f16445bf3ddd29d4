#pragma once
// The settings that decide where a jobs object's store lies, and its common values. A jobs object
// and every job it hands out share one CJobsStore, so that a client may release them in any order.

#include <map>
#include <memory>
#include <string>

#include "Values.h"

namespace jobstore {

/// A map of value objects ordered by the bytes of their names.
using ValueMap = std::map<std::string, CRegValue*>;

class CJobsStore {
public:
    CJobsStore();

    std::int32_t m_numOfJob = 1;
    std::string m_scannerName = "QXScanner";
    Root m_root = Root::CurrentUser;

    /// "SOFTWARE\Velmo Electronics Inc.\" + scanner name + "-JobKit".
    std::string JobTreePath() const;
    std::string JobKeyPath(std::int32_t jobNumber) const;
    std::string CommonKeyPath() const;

    HRESULT ReadCommonValues();
    HRESULT WriteCommonValues();
    HRESULT GetCommonValue(const std::string& name, VARIANT* target);
    HRESULT PutCommonValue(const std::string& name, const VARIANT& source);
    /// The common values in memory back at their defaults.
    void ResetCommonValues();

private:
    std::vector<std::unique_ptr<CRegValue>> m_owned;
    ValueMap m_common;
};

inline constexpr const char* kMakerKey = "SOFTWARE\\Velmo Electronics Inc.\\";

}  // namespace jobstore
