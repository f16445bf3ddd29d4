#pragma once
// What the owner of a scan front end can ask of a scan driver, and the records that travel to the
// owner's main window with every page.
//
// Notifications to the owner's main window:
//   kPageMessage (0x8001), sent: wParam PageReply*, lParam PageRecord*; the owner may use the page,
//     fill the reply, and release the image with ReleaseImage.
//   kPageDoneMessage (0x8034), sent after it with the same two pointers.
//   kBatchEndMessage (0x8002): wParam 1 when the batch failed, else 0.

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "enrollui/twain/ImageRecords.h"

namespace lmr {

inline constexpr UINT kPageMessage = 0x8001;
inline constexpr UINT kBatchEndMessage = 0x8002;
inline constexpr UINT kPageDoneMessage = 0x8034;

/// One bar code of a page.
struct BarcodeRecord {
    std::uint32_t type;
    char text[256];
};
static_assert(sizeof(BarcodeRecord) == 260);

/// A count, then that many records, then one spare zeroed record.
struct BarcodeList {
    std::uint32_t count;
    BarcodeRecord records[1];
};

/// The current page as the owner receives it.
struct PageRecord {
    IMGINFO image;
    HANDLE nativeImage;  // native transfers; null otherwise
    std::uint32_t unused;
    std::int32_t jobSeparation;  // EOJ of the source after the image
    std::int32_t failed;         // 1 when the image did not arrive; the owner may change it
    std::int32_t window;         // stream window of the image
    std::int32_t resolution;     // x resolution in dpi before the transfer
    std::int32_t side;           // 0 front, 1 back
    BarcodeList* barcodes;
};
static_assert(sizeof(void*) != 4 || sizeof(PageRecord) == 84);

/// The owner's answer to a page, zeroed for each.
struct PageReply {
    const char* text;
    const char* caption;
    std::int32_t ask;  // not 0: ask the user with a Yes/No/Cancel box
    std::int32_t yes;
    std::int32_t cancel;
};
static_assert(sizeof(void*) != 4 || sizeof(PageReply) == 20);

/// Feeder type, page count and the side of the current page.
class CSide {
public:
    void SetFeederType(int type) { m_feederType = type; }
    int FeederType() const { return m_feederType; }
    void Clear() { m_pageCount = 0; }
    /// One more page: for the two-sided feeder types the sides alternate, front first.
    void Next() {
        ++m_pageCount;
        const bool twoSided = m_feederType == 1 || m_feederType == 4 || m_feederType == 8;
        m_side = twoSided && m_pageCount % 2 == 0 ? 1 : 0;
    }
    int PageCount() const { return m_pageCount; }
    int Side() const { return m_side; }

private:
    int m_feederType = 0;
    int m_pageCount = 0;
    int m_side = 0;
};

/// Settings codes of the system.
inline constexpr int kImageTypeBW = 1100;
inline constexpr int kImageTypeTextEnhanced = 1110;
inline constexpr int kImageTypeGray = 1800;
inline constexpr int kImageTypeColor = 3800;

/// The 112-byte multistream definition: first front, second front, first back, second back.
struct StreamEntry {
    std::int32_t kind;
    std::int32_t inUse;
    std::int32_t imageType;
    std::int32_t resolution;
    std::int32_t dropOut;
    std::int32_t jpeg;
    std::int32_t jpegQuality;
};
struct MultiStreamRecord {
    StreamEntry entries[4];
};
static_assert(sizeof(MultiStreamRecord) == 112);

/// Every operation an owner can ask for; each answers 0 unless a driver implements it.
class CScanDriver {
public:
    virtual ~CScanDriver() = default;
    virtual BOOL OpenSourceByName(const char* /*name*/, BOOL /*showError*/) { return 0; }
    virtual void SetSourceName(const char* /*name*/) {}
    virtual const char* GetSourceName() { return ""; }
    virtual BOOL OpenManager(HWND /*window*/) { return 0; }
    virtual BOOL CloseSourceManager() { return 0; }
    virtual BOOL OpenDriver() { return 0; }
    virtual BOOL CloseDriver() { return 0; }
    virtual void Scan(HWND /*window*/) {}
    virtual void ScanPage(HWND /*window*/) {}
    virtual void ScanMultiStream(HWND /*window*/) {}
    virtual void Stop() {}
    virtual void Cancel() {}
    virtual BOOL Setting(HWND /*window*/, int /*disableItems*/) { return 0; }
    virtual BOOL Setting(HWND /*window*/) { return 0; }
    virtual BOOL Select(HWND /*window*/) { return 0; }
    virtual BOOL MessageHook(MSG* /*message*/) { return 0; }
    virtual void ScanBatchEnd() {}
    virtual void ScanBatchEnd2() {}
    virtual void ReleaseImage(HANDLE /*image*/) {}
    virtual int IsBusy() { return 0; }
    virtual void CheckStopCancel() {}
    virtual void SaveDriverSettings(const char* /*file*/) {}
    virtual void RestoreDriverSettings(const char* /*file*/) {}
    virtual void ScanThreadProgressMessage(UINT /*message*/, int /*textId*/, int /*total*/,
                                           int /*done*/) {}
    virtual void GetScannerSupportedItems() {}
    virtual void ResetSupportedItems() {}
    virtual void GetCustomError(std::string& text, int& code) { text.clear(), code = 0; }
    virtual void ClearCustomError() {}

    /// The owner's flags, read by the scan thread between images and by the yield callback.
    volatile LONG m_stop = 0;
    volatile LONG m_cancel = 0;
};

/// The process-wide default settings file of the TWAIN driver objects (260 characters); the
/// settings-capture dialog puts its own file here while it works.
const char* DefaultSettingsFile();
void SetDefaultSettingsFile(const char* path);

}  // namespace lmr
