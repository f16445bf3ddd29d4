#include "StoreRestore.h"

#include "common/Format.h"
#include "enrollui/base/Errors.h"
#include "enrollui/base/JobValues.h"
#include "enrollui/base/Services.h"

namespace enrollui {
namespace {

bool IsAbsent(HRESULT hr) { return (hr & 0xFFFF) == ERROR_FILE_NOT_FOUND; }

}  // namespace

// The store is deleted before the import; a copy taken first puts it back when the import fails.
// The copy holds the passwords, so it is deleted unless putting it back failed too.
void RestoreJobStore(IJobs& jobs, const std::string& path) {
    const std::string copy =
        TempFolderPath(qx::Format("JobKitRestore%lu.reg", ::GetCurrentProcessId()));
    CBstr copyFile(copy);
    bool haveCopy = false;
    if (const HRESULT hr = jobs.backup(copyFile.Get()); SUCCEEDED(hr)) {
        haveCopy = true;
    } else if (!IsAbsent(hr)) {
        ::DeleteFileA(copy.c_str());
        throw ComError{hr};
    }
    // A failed delete may have taken part of the store already: it is put back like a failed
    // import.
    HRESULT failure = jobs.AllDelete();
    if (SUCCEEDED(failure)) {
        CBstr file(path);
        failure = jobs.restore(file.Get());
        if (SUCCEEDED(failure)) {
            if (haveCopy) ::DeleteFileA(copy.c_str());
            return;
        }
    }
    // Without a copy the store was absent before, and deleting what was imported restores that.
    jobs.AllDelete();
    const bool putBack = !haveCopy || SUCCEEDED(jobs.restore(copyFile.Get()));
    jobs.read();
    if (haveCopy && putBack) ::DeleteFileA(copy.c_str());
    throw ComError{failure};
}

}  // namespace enrollui
