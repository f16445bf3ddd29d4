#pragma once
// MirvaDriverC: the QX-410's driver. Every command goes to the virtual scanner library, which
// answers as a full scanner would and reaches the device through three callbacks into the driver.
// The model's own command layouts, its capability values and its answers to the scan flow's
// questions are here.
//
// Files by subject under src/: Model (construction, NewDriver, capability values, device list,
// model table), Capabilities (the INQUIRY page), Routing (the library, its callbacks and the
// routed commands), Feeding; commands/ (the model's own commands and its answers to the scan
// flow), page/ (forward tags, territories, the panel wait), panel/ (the scan panel's additions),
// shading/ (the shading references and their file).

#include <cstdint>
#include <memory>
#include <string>

#include "Mirva/VirtualScanLibrary.h"
#include "model/SDKDriverC.h"

namespace mirva {

class MirvaDriverC : public model::SDKDriverC {
public:
    MirvaDriverC();
    ~MirvaDriverC() override;

    // ---- life cycle and capabilities ----
    void NewDriver() override;
    void StartDriver() override;
    const model::DeviceListEntry* GetDeviceList() override;
    sdk::SDKModelEntry* GetModelTable() override;
    bool IsModelDriver() override { return true; }
    bool IsSizeNoticeCapable() override { return true; }
    std::int32_t GetSideCount() override { return 1; }
    bool IsManualFeedWait() override;
    /// This model never holds the scan lock: a stale one is let go of.
    bool IsScanLocked(std::int32_t) override {
        pM->m_bScanLocked = false;
        return false;
    }
    /// The QX-410's model options: its gamma dialog offers the document setting.
    std::uint32_t GetModelOptions() override { return 1; }
    std::uint32_t GetMaxTransferBytes(std::int32_t adapter) override;

    // ---- the virtual scanner ----
    void LoadVirtualScanner() override;
    void UnloadVirtualScanner() override;
    bool UsedVirtualScanner() override;
    /// Returns for 0; throws the driver error code that a library result stands for.
    void CheckVirtualScanResult(int result);
    void CheckError(std::int32_t error, const std::uint8_t* requestStatus) override;
    /// True while routed commands go to the library (routing on and a device attached).
    bool IsRouted() const;

    void ExecNone(sdk::SDKCmdC& command) override;
    void ExecNoneRaw(const std::uint8_t* cdb, int length) override;
    void ExecReadBuffer(sdk::SDKCmdC& command, sdk::SDKMsgDataBaseC& message,
                        std::uint32_t length = 0) override;
    void ExecReadBytes(sdk::SDKCmdC& command, void* buffer, std::uint32_t length) override;
    void ExecRead(sdk::SDKCmdC& command, sdk::SDKCmdC& data, std::uint32_t length = 0) override;
    void ExecReadRaw(const std::uint8_t* cdb, void* buffer, std::uint32_t length) override;
    void ExecWriteBytes(sdk::SDKCmdC& command, const void* data, std::uint32_t length) override;
    void ExecWrite(sdk::SDKCmdC& command, sdk::SDKCmdC& data, std::uint32_t length = 0) override;
    void ExecWriteRaw(const std::uint8_t* cdb, const void* data, std::uint32_t length) override;

    /// The library's callbacks: run its raw commands on the device, never throwing.
    static int __stdcall VirtualScanExecWriteProc(const BYTE* cdb, BYTE* data, DWORD length,
                                                  void* driver);
    static int __stdcall VirtualScanExecReadProc(const BYTE* cdb, BYTE* buffer, DWORD length,
                                                 void* driver);
    static int __stdcall VirtualScanExecNoneProc(const BYTE* cdb, int cdbLength, void* driver);
    static int __stdcall VirtualScanErrorProc(int code, void* driver);

    CVirtualScanLibrary& Library() { return m_VirtualScan; }

    // ---- the model's commands (the scanner's own layouts) ----
    void SetWindow(const model::ScanWindowParams& params) override;
    void DefineScanMode(std::int32_t batch, std::int32_t samplesPerPixel,
                        std::int32_t bitsPerSample, std::int32_t dropOutColor,
                        std::int32_t dropOutRGB, std::int32_t dropOutRange) override;
    void ObjectPosition(std::int32_t function) override;
    /// The Window tag selects the last window of the side being read.
    bool LastWindowOfSide();
    void StartScan(bool duplex, bool front) override;
    void StopBatch() override;
    void ModeSelect() override;
    void SetDefaultWindow() override;
    void InitializeWindow() override;
    std::int32_t CheckUnitReady() override;
    const model::InquiryInfo* Inquiry(model::InquiryInfo* out = nullptr,
                                      bool refresh = false) override;
    /// The widest window in pixels at `resolution` (0: the XResolution tag's).
    std::int32_t CheckInquiryResolution(std::int32_t resolution) override;
    void* ShadingRead(std::int32_t type, const sdk::SDKRatC& resolution, bool back) override;
    void* ShadingReadFile(std::int32_t type, const sdk::SDKRatC& resolution, bool back) override;
    const char* GetShadingFileName() override;

    // ---- shading data and the shading file (shading/) ----
    const ShadingResolution* GetShadingCache() override;
    bool HasShadingChanged() override;
    bool IsFirstShadingRead() override;
    std::uint32_t ShadingReadBytes(const sdk::SDKRatC& resolution) override;
    void SplitShadingBytes(std::uint8_t* data, std::uint32_t length) override;
    char m_szShadingFileName[MAX_PATH] = {};
    void ReadOperationPanel(void* record) override;
    void SendPanelData(const void* record) override;
    void _ScanForwardTags(std::uint32_t flags) override;
    bool CreateScanPanel(std::int32_t state) override;
    std::int32_t SetPanelState(std::int32_t state, bool refresh) override;
    bool GetHeavyImageInfo(const model::HEAVYIMAGEINFO& candidate,
                           const model::HEAVYIMAGEINFO& current,
                           model::HEAVYIMAGEINFO& result) override;
    std::int32_t GetDuplexReadMode() override { return 4; }

    // ---- the page events and the operation-panel wait (page/) ----
    void MakeForwardTags(vlm::filter::FLTPARAM& block, bool geometry, std::int32_t resolution,
                         bool noTextEnhancement, std::int32_t samplesPerPixel,
                         std::int32_t bitsPerSample) override;
    /// The polled key word (start, stop, separation); at most one device read a second in the
    /// process. `transfer` is the transfer identification, 0 or 256.
    std::uint32_t ReadPanelKeys(std::uint32_t transfer) override;
    /// One step of the wait for the start, polled by the scan panel; answers the key word.
    std::uint32_t WaitForStart() override;
    /// The scan panel's prescan-timer step with the panel's keys; an error code, never a throw.
    std::int32_t PrescanTimer(std::uint32_t* keys) override;
    /// The panel read when no driver dialog is open; 0.
    std::int32_t ScanReadPanelStep() override;
    std::uint32_t UpdatePanelMode(PanelStepFn step, std::int32_t stateAfterStart,
                                  std::uint32_t sleepMs) override;
    void PanelPrescan() override;
    /// The true-image half of the territory: where the area lies in the device window.
    std::int32_t ComputeTerritoryX(model::ImageTerritory* territory, model::PagePixelRecord* area,
                                   const model::InquiryInfo& caps,
                                   model::ScanAreaPixelData scanArea, std::int32_t zero,
                                   std::int32_t resolution, bool stepFlag,
                                   std::uint32_t secondResolution) override;
    /// The image half: the size of the delivered image, turned by the scan orientation.
    std::int32_t ComputeTerritoryY(model::ImageTerritory* territory, model::PagePixelRecord* area,
                                   const model::InquiryInfo& caps,
                                   model::ScanAreaPixelData scanArea, std::int32_t zero,
                                   std::int32_t resolution, bool stepFlag,
                                   std::uint32_t secondResolution) override;
    HardwareFeatures GetHardwareFeatures() override { return {true, true, true, false}; }

private:
    struct TerritoryBasis;
    class StartLedHold;
    TerritoryBasis PrepareTerritory(const model::InquiryInfo& caps, std::int32_t resolution);
    std::int32_t TerritoryMargin(const TerritoryBasis& basis, std::uint32_t grid);
    void FillParameterBlock(vlm::filter::FLTPARAM& block, const model::ImageTerritory& image,
                            const model::ImageTerritory& margin, std::int32_t resolution,
                            bool noTextEnhancement, std::int32_t samplesPerPixel,
                            std::int32_t bitsPerSample);
    std::unique_ptr<vlm::filter::DeskewInfo> CopySideDeskewInfo();
    void FillForwardTags(model::ForwardTags& record);
    /// Works out the side's image territory, and its territory with `margin` mm around it,
    /// from the scan area's limit.
    void UpdateSideTerritories(int side, std::int32_t margin);
    /// The page's size and place in the record, and the line the filter thread counts.
    void FillForwardGeometry(model::ForwardTags& record, const model::ImageTerritory& image,
                             const model::ImageTerritory& margin, std::int32_t dpi);
    void FillForwardTagSettings(model::ForwardTags& record, std::int32_t samplesPerPixel);
    std::int32_t ImageRotateAngle();
    void QueueForwardTags(const model::ForwardTags& record);
    void TraceForwardTerritory();
    void ForwardFilteredPage(model::PageImageBufferC& buffer, model::ForwardTags& record);
    /// The function of the job that job button 1 to 3 holds; 0 for no button.
    std::int32_t JobButtonFunction(std::int32_t button);
    std::uint32_t WaitStepDecisions(std::uint32_t keys, DWORD now, DWORD wait);
    bool AutoStartOnPaper(DWORD now, DWORD wait);
    /// The data block's transfer word of the transfer mode (128: compressed transfer).
    std::int32_t TransferWord();

public:
    // ---- scan modes, window sizes, transfers and the panel read ----
    /// Manual feed on (mode 1) or off; with `queryOnly` only the device's MF bit is answered.
    std::int32_t SetManualFeedMode(std::int32_t mode, bool queryOnly) override;
    void GetMaxScanArea(model::MaxScanArea* area) override;
    /// The model's area: pair one as the page lies, pair two as it is fed (with `asFed`, no
    /// TotalOrientation swap).
    model::MaxScanArea* GetMaxScanArea(model::MaxScanArea* area, bool asFed);
    std::int32_t GetByteSync(std::int32_t resolution, bool flagB, bool flagC,
                             std::int32_t samplesPerPixel, std::int32_t bitsPerSample) override;
    /// Bytes of a line `width` pixels wide in the device's own line form; a width of 0 is the
    /// current side's line.
    std::int32_t GetByteSyncFor(std::int32_t width, std::int32_t flags, std::int32_t bits,
                                std::int32_t samples) override;
    /// Bytes of a line of `width` pixels; sample values below 1 take the tags.
    virtual std::int32_t GetSyncFromWidth(std::int32_t width, bool plain,
                                          std::int32_t samplesPerPixel, std::int32_t bitsPerSample);
    model::ReadTransferRecord* ReadTransferByteCalc(model::ReadTransferRecord* record,
                                                    std::int32_t maxBytes, std::int32_t resolution,
                                                    bool flagB, bool flagC,
                                                    std::int32_t samplesPerPixel,
                                                    std::int32_t bitsPerSample) override;
    model::PanelKeyState* GetReadPanel(model::PanelKeyState* record) override;
    /// Sends the 3D lattice cells of a window's drop-out or emphasis colour (0xBBGGRR).
    virtual void Send3DGammaCells(std::int32_t window, bool dropOut, bool emphasis,
                                  std::uint32_t colour, std::int32_t range);
    /// The settings sheet's tabs for a dialog kind, "|"-separated, then "," and the caption.
    void GetPropertyPages(std::int32_t kind, std::string& pages, bool& sheet);
    void GetDialogName(std::int32_t kind, std::string& name, bool& sheet,
                       std::uint32_t& flags) override;
    const std::uint32_t* GetSheetButtons() override;
    /// The common longest page plus the over-scan margin above and below.
    void GetMaxPageLength(sdk::SDKRatC* length) override;
    void SetAutoSizeLimits(model::AutoSizeLimit& width, model::AutoSizeLimit& length) override;
    void GetFeedState(bool& manualFeed) override;
    bool IsDirectionNoticeNeeded() override;
    bool IsBlankSkipNoticeNeeded() override;
    /// True when the page can be handled without reading it again.
    bool CanSkipReSampling();
    /// The function of the job on job button 1 to 3, as the job store answers.
    virtual std::int32_t GetButtonFunction(std::int32_t button);
    /// The PageSize tag's page in inches.
    virtual void PageSizeInches(sdk::SDKRatC& width, sdk::SDKRatC& length);
    /// Clears the separation key of the operation panel, under the panel lock.
    void ClearPanelSeparationKey();
    void ScanReadPanel() override;

    // ---- the adjustment program and the size notice ----
    /// The page's size found once: the page is read, measured and shrunk to the detected area.
    void SizeNotice(vlm::filter::CFilterParams* list, std::int32_t ignored,
                    model::PageImageBufferC* reSamplingPage) override;
    /// The size notice's area written back into the window's geometry tags; the current side's
    /// size-notice mark when nothing is applied.
    std::int32_t ApplySizeNoticeArea(std::int32_t apply, vlm::filter::CFilterParams* list) override;
    /// "shading.exe" in the maker's folder of this module, with the connection and the language.
    bool GetMaintenanceCommand(char* path, char* arguments) override;

    // ---- the custom page size: at least 50 mm wide and 53.9 mm long ----
    void GetPageSizeLimits(tags::PageSizeLimits& width, tags::PageSizeLimits& length) override {
        model::SDKDriverC::GetPageSizeLimits(width, length);
        width.minimum = sdk::SDKRatC(500, 254);
        length.minimum = sdk::SDKRatC(539, 254);
    }

private:
    CVirtualScanLibrary m_VirtualScan;
};

/// Writes the QX-410's capability values over the common driver's.
void SetModelCapabilities(model::DriverMembersC& members);

}  // namespace mirva
