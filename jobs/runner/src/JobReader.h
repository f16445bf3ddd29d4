#pragma once
// What the runner reads of the job store: the job of the pressed button and the common values it
// uses. It never writes the store.

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace runner {

/// FUNCTION_ID and FILETYPE_ID values of the job store.
enum Function : int {
    kScanToPc = 0,
    kScanToMail = 1,
    kScanToPrinter = 2,
    kScanToApp = 3,
    kScanToMapi = 4
};
enum FileType : int { kBmp = 0, kJpeg = 1, kPdf = 2, kTiff = 3 };

/// One of the five folder-warning slots of the common values.
struct FolderWarning {
    bool display = false;
    std::string path;
    std::uint64_t bytes = 0;
};

struct JobRecord {
    long number = 0;
    int function = kScanToPc;
    std::string title;
    std::vector<std::uint8_t> driver;  // the driver settings text
    std::string savePath;
    std::string fileName;
    int fileType = kPdf;
    bool myPicture = false;
    bool monitorOpen = true;
    // The rest of the common values, read at job start as the store holds them.
    std::uint64_t mailLimitBytes = 0;
    FolderWarning warnings[5];
};

/// A job store failure: its HRESULT, and what the runner was reading.
struct StoreFailure {
    HRESULT result;
    const char* what;
};

/// Reads the job registered for job button `button` (1 to 3). COM must be initialised on the
/// calling thread. Throws StoreFailure.
JobRecord ReadButtonJob(int button);

}  // namespace runner
