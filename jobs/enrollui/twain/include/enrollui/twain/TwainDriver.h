#pragma once
// The scan driver that a scan front end owns: the scanner's TWAIN source behind the CScanDriver
// interface. It sizes and grows the image memory of memory transfers, hands every page to the
// owner's main window, divides pages into pieces when asked, collects bar codes and ends the
// batch. Everything runs on the scan thread unless an operation says otherwise.

#include <windows.h>

#include <string>
#include <vector>

#include "enrollui/twain/ScanDriver.h"
#include "enrollui/twain/Twain.h"

namespace lmr {

class CTwainDriver : public CScanDriver, public CTwain {
public:
    /// Pages and batch ends are reported to `mainWindow`.
    explicit CTwainDriver(HWND mainWindow, ClientVariant variant = {});
    ~CTwainDriver() override;

    // Opening and closing.
    void PreloadSourceManager();
    BOOL OpenSourceByName(const char* name, BOOL showError) override;
    void SetSourceName(const char* name) override { SetProductName(name); }
    const char* GetSourceName() override { return ProductName(); }
    BOOL OpenManager(HWND window) override;
    BOOL CloseSourceManager() override;
    BOOL OpenDriver() override;
    BOOL CloseDriver() override;
    void SetScanThreadHandle(HWND window) { m_scanWindow = window; }
    HWND ScanWindow() const { return m_scanWindow; }
    HWND MainWindow() const { return m_mainWindow; }

    // Scanning.
    void Scan(HWND window) override;
    void ScanPage(HWND window) override;
    void ScanMultiStream(HWND window) override;
    void Stop() override { StopXfers(); }
    void Cancel() override { CancelXfers(); }
    BOOL Setting(HWND window, int disableItems) override;
    BOOL Setting(HWND window) override;
    BOOL Select(HWND window) override;
    /// True when the last Setting opened the source's settings window (the scan thread's answer
    /// to the setting request is 0 either way); read it after that request returned.
    bool SettingOpened() const { return m_settingOpened; }
    BOOL MessageHook(MSG* message) override { return TwainMessageHook(message); }
    void ScanPageEnd(HANDLE image, int failed);
    void ScanBatchEnd() override;
    void ScanBatchEnd2() override;
    void ReleaseImage(HANDLE image) override;
    int IsBusy() override;
    void CheckStopCancel() override;
    void SaveDriverSettings(const char* file) override;
    void RestoreDriverSettings(const char* file) override;
    void ScanThreadProgressMessage(UINT message, int textId, int total, int done) override;
    void GetCustomError(std::string& text, int& code) override {
        CTwain::GetCustomError(text, code);
    }
    void ClearCustomError() override { CTwain::ClearCustomError(); }

    // Plain setters of the owner (owner's thread).
    void SetCompType(BOOL jpeg, int quality) { m_jpeg = jpeg, m_jpegQuality = quality; }
    void SetDivision(int columns, int rows, int orderOption) {
        m_divisionColumns = columns, m_divisionRows = rows, m_divisionOrder = orderOption;
    }
    void SetCustom8100(int value) { m_custom8100 = value; }
    void SetYieldSwitch(BOOL ownYield) { m_yieldSwitch = ownYield; }
    void SetScanLog(BOOL on);

    // Scan settings. A setting of one capability or driver tag opens the source first;
    // SetDisableItem does not.
    BOOL SetFeeder(int code);
    int GetFeeder(int* out = nullptr);
    int GetEnumFeeder(std::vector<int>* list);
    BOOL SetImageType(int code);
    BOOL GetImageType(int* out);
    int GetEnumImageType(std::vector<int>* list);
    BOOL SetResolution(int dpi);
    BOOL GetResolution(int* out);
    int GetEnumResolution(std::vector<int>* list);
    int GetEnumResolutionAll(std::vector<int>* list);
    BOOL SetPageSize(int code);
    BOOL GetPageSize(int* out);
    int GetEnumPageSize(std::vector<int>* list);
    BOOL GetHalfToneString(std::string* text, int code);
    int GetEnumHalfToneString(std::vector<std::string>* names);
    BOOL SetJobControl(int value);
    BOOL GetJobControl(int* out);
    int GetEnumJobControl(std::vector<int>* list);
    int GetEnumJobControlAll(std::vector<int>* list);
    BOOL SetJobControlDialog(HWND window, const char* title);
    BOOL SetFeedingOption(int value);
    BOOL GetFeedingOption(int* out);
    BOOL SetJobSeparator(int value);
    BOOL GetJobSeparator(int* out);
    BOOL SetJobSepType(int value);
    BOOL GetJobSepType(int* out);
    BOOL SetDropOut(int code);
    BOOL GetDropOut(int window, int* out);
    BOOL GetDropOut(int* out);
    int GetEnumDropOut(std::vector<int>* list);
    int SetMultiStream(const MultiStreamRecord* record);
    BOOL SetDisableItem(int flag);
    BOOL SetCCapability(int capability, std::int32_t value);
    BOOL GetCCapability(int capability, std::int32_t* out);
    int SetAllTagsDefault();
    int SetTagLongISISPath(int tag, int index, std::int32_t value);
    int GetTagLongISISPath(int tag, int index, std::int32_t* out);
    int SetTagASCIIISISPath(int tag, const char* text);
    int GetTagASCIIISISPath(int tag, int length, char* out);
    void GetScannerSupportedItems() override;
    void ResetSupportedItems() override;

    /// The choice lists cached by GetScannerSupportedItems, each with its current index.
    struct Choices {
        std::vector<int> imageTypes;
        std::vector<int> resolutionsAll;
        std::vector<int> resolutions;
        std::vector<int> dropOuts;
        std::vector<int> jobControlsAll;
        std::vector<int> jobControls;
        std::vector<int> feeders;
        std::vector<std::string> halftones;
        int imageTypeIndex = 0;
        int resolutionAllIndex = 0;
        int resolutionIndex = 0;
        int dropOutIndex = 0;
        int jobControlAllIndex = 0;
        int jobControlIndex = 0;
        int feederIndex = 0;
        int halftoneIndex = 0;
    };
    const Choices& SupportedItems() const { return m_choices; }
    int WindowCountFlags() const { return m_windowCountFlags; }
    int JpegSupport() const { return m_jpegSupport; }
    int CurrentImageType() const { return m_imageType; }
    const PageRecord& Page() const { return m_page; }

protected:
    // Engine hooks.
    bool XferReady(MSG* message) override;
    void CloseDsRequest() override;
    bool ReopenSource() override;
    void OnDibReceived(HANDLE image, int failed) override { ScanPageEnd(image, failed); }
    void OnImageReceived(std::uint8_t* buffer, int failed) override { DibReceived(buffer, failed); }
    std::uint32_t OnMemXferReady(const TW_IMAGEINFO& info) override { return MemXferReady(info); }
    std::uint32_t OnMemXferResize(const TW_IMAGEINFO& info) override { return MemXferReady2(info); }
    bool OnJpegChunk(int chunk, const TW_IMAGEMEMXFER& record) override;
    std::uint32_t OnJpegGrow(int chunk, const TW_IMAGEMEMXFER& record) override {
        return MemXferBufferExJpeg(chunk, record);
    }
    bool OnRowsGrow(int firstRow, const TW_IMAGEMEMXFER& record) override {
        return MemXferBufferEx(firstRow, record);
    }
    bool OnRow(int row, const std::uint8_t* data, const TW_IMAGEMEMXFER& record) override;
    std::uint8_t* RowsInPlace(int firstRow, std::uint32_t rowBytes, std::uint32_t& bytes) override;
    void OnJpegDone(const TW_IMAGEINFO& info, const TW_IMAGEMEMXFER& record, int chunks) override {
        MemXferPreDoneJpeg(info, record, chunks);
    }
    void OnRowsDone(const TW_IMAGEINFO& info, const TW_IMAGEMEMXFER& record, int rows) override {
        MemXferPreDone(info, record, rows);
    }
    void OnMemXferDone(bool complete) override { MemXferDone(complete); }
    void OnAcquireFailed(int stage) override;
    void OnXferReadyDone() override { ScanBatchEnd(); }
    void OnProgress(UINT message, int textId, int total, int done) override {
        ScanThreadProgressMessage(message, textId, total, done);
    }
    bool RequestExtImageInfo() override;
    bool BuildBarcodeList() override;

private:
    // Image memory of the current page: one reserved range, committed as it grows.
    std::uint32_t MemXferReady(const TW_IMAGEINFO& info);
    std::uint32_t MemXferReady2(const TW_IMAGEINFO& info);
    bool MemXferBufferEx(int firstRow, const TW_IMAGEMEMXFER& record);
    std::uint32_t MemXferBufferExJpeg(int chunk, const TW_IMAGEMEMXFER& record);
    void MemXferPreDone(const TW_IMAGEINFO& info, const TW_IMAGEMEMXFER& record, int rows);
    void MemXferPreDoneJpeg(const TW_IMAGEINFO& info, const TW_IMAGEMEMXFER& record, int chunks);
    void MemXferDone(bool complete);
    bool TakePageGeometry(const TW_IMAGEINFO& info);
    /// The largest sheet the feeder takes, in pixels at the page's resolutions, and never less
    /// than the page.
    struct PageExtent {
        std::int64_t width;
        std::int64_t length;
    };
    PageExtent LargestFeederPage();
    /// Makes the reserved range at least `bytes` long, keeping the one in hand when it is.
    bool ReserveAtLeast(std::uint64_t bytes);
    std::uint32_t CommitPage(std::uint32_t bytes);
    void ReleasePageBuffer();
    void MemoryFailure(const char* trace);

    // Handing pages to the owner.
    void DibReceived(std::uint8_t* buffer, int failed);
    void HandPageToOwner(bool memoryPage);
    void DeliverDivided();
    void Deliver(PageRecord& page);
    void AskOwnerQuestion(PageReply& reply);
    void FreeBarcodes();

    // Preparing and ending scans.
    BOOL StartScan(const char* trace, int mode, void (CTwainDriver::*prepare)());
    void PrepareCommon();
    void SetCompression();
    void SetYieldProcedure();
    void PrepareScan();
    void PrepareScanPage();
    void PrepareScanMultiStream();
    void EndScanPage();
    void EndScan();
    void ResetWindowCounts();

    // Probing helpers of the settings.
    bool IsFeederModel() const;
    bool IsTextEnhanceException() const;
    void FillFeederList(std::vector<int>& list, int& current);

    HWND m_mainWindow;
    HWND m_scanWindow = nullptr;
    int m_scanMode = 0;
    PageRecord m_page{};
    BOOL m_jpeg = 0;
    int m_jpegQuality = 75;
    TW_INT16 m_savedXferCount = 0;
    TW_UINT16 m_savedAutoScan = 0;
    int m_divisionColumns = 1;
    int m_divisionRows = 1;
    int m_divisionOrder = 0;
    int m_custom8100 = 0;
    Choices m_choices;
    int m_imageType = 0;
    int m_feeder = 0;
    CSide m_side;
    int m_windowCountFlags = -1;
    int m_jpegSupport = -1;
    BOOL m_yieldSwitch = 0;
    bool m_settingOpened = false;
    bool m_batchFailed = false;
    std::uint8_t* m_reserved = nullptr;  // start of the image range
    std::uint32_t m_reserveBytes = 0;
    std::uint32_t m_committedBytes = 0;
    BarcodeList* m_barcodes = nullptr;
};

}  // namespace lmr
