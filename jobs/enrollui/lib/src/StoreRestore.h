#pragma once
// The administrator's restore of the whole job store from a backup file.

#include <string>

#include <jobstore/JobCommon.h>

namespace enrollui {

/// Makes the store hold what the backup at `path` holds. A failure raises a ComError with the
/// store's code and puts back the store as it was.
void RestoreJobStore(IJobs& jobs, const std::string& path);

}  // namespace enrollui
