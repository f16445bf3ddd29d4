#pragma once
// SDKDriverC: the driver of the scanner family, written on the framework's driver base. It owns
// the per-tag objects, the model data block pM, the two SCSI transports (as virtual bases through
// SDKSTIDriverBaseC) and the operations that the scan flow, the command set, image processing and
// the dialogs call. A model derives from it and overrides the commands and capabilities that
// differ.
//
// The operations live in files by subject under src/: Construction (object, DriverList), Open,
// Start, End, Dispatch and Handlers (host messages), StiThread and DeviceLock, Exec (the command
// layer), Commands (the common command issuers), Sense, FilterThread, Queues, Settings, Log, and
// the folders by subject (commands, scan, page, decisions, filter, panel, ...).

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FilterProcess/FilterParams.h"
#include "FilterProcess/FilterProcess.h"
#include "VlmClassLib/RegistryKey.h"
#include "common/UniqueHandle.h"
#include "model/DriverMembers.h"
#include "model/PageImageBuffer.h"
#include "model/TagPointerList.h"
#include "model/PageRecords.h"
#include "model/ScanRecords.h"
#include "model/SDKSTIDriverBaseC.h"
#include "sdk/Command.h"
#include "sdk/Messages.h"
#include "sdk/Queues.h"
#include "sdk/Values.h"
#include "tags/TagDriver.h"

namespace model {

struct FilterRun;  // the model filter thread's state for one run

/// Thread messages of the still-image thread.
inline constexpr UINT VLM_WM_LOCKDEVICE = 0x8002;
inline constexpr UINT VLM_WM_QUITSTI = 0x8003;

/// The driver's open-dialog table: which window belongs to which kind of dialog.
struct OpenDialogTable {
    struct Entry {
        HWND hWnd = nullptr;
        std::int32_t kind = 0;
    } entries[39] = {};
    SDKDriverC* driver = nullptr;
};

class SDKDriverC : public SDKSTIDriverBaseC,
                   public vlm::filter::FilterProcess,
                   public tags::ModelTagDriverI {
public:
    SDKDriverC();
    ~SDKDriverC() override;

    DriverMembersC* pM = nullptr;

    // ---- life cycle (Open, Start, End) ----
    void NewDriver() override;
    void StartDriver() override;
    void EndDriver() override;
    /// The model's still-image devices; none in the common driver.
    virtual const DeviceListEntry* GetDeviceList() { return nullptr; }
    virtual bool IsLanguageSupported(std::uint16_t language);
    virtual void StoreResolutionLimits();
    virtual void LoadVirtualScanner() {}
    virtual void UnloadVirtualScanner() {}
    virtual bool UsedVirtualScanner();
    virtual bool IsModelDriver() { return false; }
    virtual std::uint16_t GetBasicResolution() { return 1200; }
    /// How many model driver objects of the process are open.
    static std::int32_t OpenDriverCount() { return s_lOpenDrivers.load(); }
    static std::atomic<std::int32_t> s_lOpenDrivers;
    /// The two named mutexes that keep a second process from this scanner (-4539 when held).
    void ClaimScanner();
    void ReleaseScanner();
    /// A start that failed once it held the scanner: its threads, timer, library and mutexes go.
    void AbandonStart() noexcept;
    void SetTransferSizes();
    void StartStiThread();
    /// The user's General key of this scanner, and its command time-out.
    void OpenGeneralKey();
    void BuildPrescanFileName();
    /// The device brightness range from the model table.
    void SetBrightnessRange();
    /// The settings file that "RestoreSettings" and "SettingFileName" name.
    void RestoreSettingsFile();
    void StopStiThread();
    /// Every open dialog of the driver is cancelled.
    void CloseOpenDialogs();
    /// What the scan flow made and the end gives back.
    virtual void ReleaseScanObjects();
    /// The per-batch part of the data block, as the start leaves it.
    void ResetStartState();
    /// The message log, the image dumps and the version line, as the settings switch them.
    void ReadLogSwitches();
    /// The data block's values before the first start, and the page buffers' memory limit.
    void SetStartValues();
    /// The user-interface language, and the help's.
    void ChooseLanguage();
    /// The framework's start, the host's overrides and the panel's first settings.
    void StartFramework();
    /// The JPEG quality from the settings, into the data block and its tag.
    void SetJpegQualityDefault();
    /// The largest resolutions of the model, and the page-size limits that follow them.
    void SetResolutionLimits();
    /// What the first batch finds set once the scanner is up: the panel, the filter thread's
    /// switch, the keep-alive timer, the counters and the stored settings.
    void PrepareFirstBatch();
    /// The multi-start check of the maker's information library; true without it.
    virtual bool IsMultiStartChecked();

    // ---- device part ----
    bool MatchSTI(const char* deviceName) override;
    bool Match(const char* connection, const char* name, std::int32_t index) override;
    std::int32_t SetTimeout(std::int32_t milliseconds) override {
        return SetScsiTimeout(milliseconds);
    }
    virtual std::int32_t SetScsiTimeout(std::int32_t milliseconds);
    void CheckStatus(std::int32_t status, void* request) override;
    virtual void CheckError(std::int32_t error, const std::uint8_t* requestStatus);
    void LockDevice() override { DoLockDeviceThrow(); }
    void UnlockDevice() override { DoUnlockDeviceThrow(); }
    virtual void DoLockDeviceThrow();
    virtual void DoUnlockDeviceThrow();
    /// Waits, draining the filter thread's output, until the scan and filter threads are done.
    virtual void EndDriverScanWaitProc();
    void Open(const char* connection) override;
    /// The once-per-scan lock of the scan flow.
    void VlmDeviceLock();
    void VlmDeviceUnlock();
    virtual bool IsStiConnection();
    virtual std::int32_t GetCardNumber();
    virtual void StiOpenDevice();
    virtual void StiCloseDevice();
    virtual void StiReopenDevice();

    // ---- host messages (Dispatch, Handlers) ----
    std::int32_t HandleMessage(sdk::InstanceBlock* block, std::uint32_t message, std::int32_t l1,
                               std::int32_t l2) override;
    void TraceEnterNewStack();
    void TraceLeaveNewStack();
    /// Rewrites tag numbers that the model answers under another tag; false ends the message.
    bool PreFilter(std::uint32_t message, std::int32_t& p1, std::int32_t& answer);
    /// The framework's handling; an integer that escapes it is shown and becomes the answer.
    std::int32_t GuardedBaseHandleMessage(sdk::InstanceBlock* block, std::uint32_t message,
                                          std::int32_t l1, std::int32_t l2);
    void PostProcess(std::uint32_t message, std::int32_t p1, std::int32_t p2, std::int32_t& answer);
    // The handlers that need more than a line (HostMessages); true passes the message on.
    bool HandleGetLong(std::uint16_t tag, std::uint16_t index, std::int32_t* value,
                       std::int32_t& answer);
    bool HandleSetLong(std::uint16_t tag, std::uint16_t index, std::int32_t& value,
                       std::int32_t& answer);
    bool HandleReadGammaFile(std::uint16_t tag, std::int32_t owner, std::int32_t& answer);
    void HandleScanAheadClear();
    bool HandleStackQuery(std::int32_t* result, std::int32_t& answer);
    void HandleNewStack();
    /// The spread-size answer of ImageWidth (256) and ImageLength (257); true when it does not
    /// apply and the message goes on.
    bool SpreadSizeAnswer(std::uint16_t tag, std::int32_t* value, std::int32_t& answer);
    /// The image width (or length) in pixels that the host is told for the page to come.
    virtual std::int32_t ComputedImageSize(bool width, std::uint16_t index);
    /// The area an automatic size may take within the limits; the window's area otherwise.
    virtual void IsAutoSizeArea(PagePixelRecord* result, const PagePixelRecord& limits,
                                std::int32_t, bool direction, std::int32_t);
    /// A host's window count for the back or the front side.
    void SetWindowCount(bool back, std::int32_t value);
    /// The panel's or the total counter into the device, where the model has it; throws the
    /// device's error.
    void WriteDeviceCounter(bool panel, std::int32_t value);
    /// The rest of the set-long handler: the tags whose value the model adjusts.
    virtual bool HandleSetLongOfModel(std::uint16_t tag, std::uint16_t index, std::int32_t& value,
                                      std::int32_t& answer);
    /// Windows 1 and -1 colour, 2 and -2 gray (or black and white), for detecting the page type.
    void SetAcdWindows(bool grayOnSecond);
    HWND FindOpenDialog(std::int32_t kind) const;
    bool IsDialogKindOpen(std::int32_t kind) override { return FindOpenDialog(kind) != nullptr; }
    /// Closes the window before the open dialog of `kind` in the window order.
    void CloseDialogBeforeKind(std::int32_t kind);
    /// Before a new stack: the scan panel and its dialogs are closed.
    void CloseScanPanelForNewStack();
    /// Resets every tag and restores them from this host's section of "default.ini".
    bool RestoreDefaultsFile();
    /// A box over `owner`, or over the active window without one; the answer of the box.
    static std::int32_t ShowMessageBoxText(const char* text, const char* caption, UINT type = MB_OK,
                                           HWND owner = nullptr);
    bool IsTwainHost() const { return pM->m_bTwainHost; }
    virtual bool IsNotInDialog();
    virtual void GetErrorString(std::int32_t code, char* text);
    virtual void SwapWindows(std::int32_t first, std::int32_t second);
    virtual std::int32_t MapTagId(std::int32_t value, std::int32_t toHost) {
        (void)toHost;
        return value;
    }
    /// Restores the tags from the host program's override file when it has one: 0, or -4433 when
    /// the host program's path cannot be had.
    virtual std::int32_t ApplyHostOverrideFile();

    // ---- sense data and errors (Sense) ----
    [[noreturn]] virtual void AnalyzeSenseKey(std::int32_t senseKey, std::uint16_t codeQualifier);
    virtual std::int32_t ErrExeProc(std::int32_t code);
    virtual std::int32_t CheckFeederJamless(std::int32_t code);
    virtual void JamLessScan(std::int32_t eventCode);
    /// A box over `parent` (the active window when null); a null caption is the product's.
    virtual std::int32_t ShowMessageBox(HWND parent, const char* text, const char* caption,
                                        UINT type);
    /// The user text of `code` in a box over `parent`; a null caption is the product's.
    std::int32_t ShowErrorBox(HWND parent, std::int32_t code, const char* caption, UINT type);
    /// After a hardware error: the device's diagnostic code into the block and the user log.
    /// `guard` is set while it reads, so that a failure of the read itself reads no more.
    void ReadDiagnosticsOnce(bool& guard);
    virtual bool GetDiagnosticErrorText(std::int32_t code, char* text) {
        (void)code, (void)text;
        return false;
    }

    // ---- the command layer (Exec) ----
    virtual void ExecNone(sdk::SDKCmdC& command);
    virtual void ExecNoneRaw(const std::uint8_t* cdb, int length);
    virtual void ExecReadBuffer(sdk::SDKCmdC& command, sdk::SDKMsgDataBaseC& message,
                                std::uint32_t length = 0);
    virtual void ExecReadBytes(sdk::SDKCmdC& command, void* buffer, std::uint32_t length);
    virtual void ExecRead(sdk::SDKCmdC& command, sdk::SDKCmdC& data, std::uint32_t length = 0);
    virtual void ExecReadRaw(const std::uint8_t* cdb, void* buffer, std::uint32_t length);
    virtual void ExecWriteBytes(sdk::SDKCmdC& command, const void* data, std::uint32_t length);
    virtual void ExecWrite(sdk::SDKCmdC& command, sdk::SDKCmdC& data, std::uint32_t length = 0);
    virtual void ExecWriteRaw(const std::uint8_t* cdb, const void* data, std::uint32_t length);
    void RequestSense(sdk::SDKCmdC& sense) override;
    static void LockScsi();
    static void UnlockScsi();
    virtual std::uint32_t GetMaxTransferBytes(std::int32_t adapter);

    // ---- common commands (Commands, commands/) ----
    // The model replaces several of these with its own; what it keeps runs as written here.
    // "Throws" means a driver error code passes to the caller unchanged.
    virtual std::int32_t CheckUnitReady();
    /// 0 when ready, else the driver error code of the device's answer; never throws.
    virtual std::int32_t TestUnitReady();
    virtual std::int32_t TestUnitReadyDelayed(std::int32_t first, std::int32_t second);
    /// The process's standard INQUIRY answer (asked once); throws when the command fails.
    virtual const std::uint8_t* InquiryStandard();
    virtual void ModeSelect();
    /// SET WINDOW of one side from the window parameters and the tags; throws.
    virtual void SetWindowValues(std::uint8_t back, std::uint8_t flag, std::int32_t composition,
                                 std::int32_t bitsPerPixel, std::int32_t xResolution,
                                 std::int32_t yResolution, std::int32_t unused1,
                                 std::int32_t brightness, std::int32_t unused2);
    virtual void SetWindow(const ScanWindowParams& params);
    /// The scan-mode page; the common form uses only `batch`. Throws.
    virtual void DefineScanMode(std::int32_t batch, std::int32_t samplesPerPixel,
                                std::int32_t bitsPerSample, std::int32_t dropOutColor,
                                std::int32_t dropOutRGB, std::int32_t dropOutRange);
    /// Does nothing in the common class; the model sets the manual-feed bit.
    virtual std::int32_t SetManualFeedMode(std::int32_t mode, bool queryOnly);
    virtual void ObjectPosition(std::int32_t function);
    /// Feeds with functions 1 and 2; false only when the feeder was empty (-4401).
    virtual bool ObjectPositionBoth();
    /// SCAN of one or both sides; clears the re-sampling counter of the side named. Throws.
    virtual void StartScan(bool duplex, bool front);
    virtual void StopBatch();
    /// One chunk of image data: 0, or 1 with the code in `error` (-4700: the page's data ended
    /// with m_lResidue bytes missing). 1-bit data comes back inverted.
    virtual std::int32_t ReadImageData(void* buffer, std::uint32_t bytes, std::int32_t* error);
    virtual std::int32_t ReadImageToBuffer(sdk::SDKMsgDataBaseC& message, std::uint32_t bytes,
                                           std::int32_t* error);
    /// A new buffer of shading data that the caller frees with delete[], or null when the
    /// command failed; throws -4500 only when no buffer can be had.
    virtual void* ShadingRead(std::int32_t type, const sdk::SDKRatC& resolution, bool back);
    virtual void* ShadingReadFile(std::int32_t type, const sdk::SDKRatC& resolution, bool back);
    /// The six service values into `record` (when given); 1 on success, 0 on failure.
    /// 1 on success; 0 when the device refused, with its code in `error` when one is given.
    virtual std::int32_t ReadServiceData(ServiceDataValues* record, std::int32_t* error = nullptr);
    virtual std::int32_t SendServiceData(const ServiceDataValues* record,
                                         std::int32_t* error = nullptr);
    virtual void SetDefaultWindow();
    virtual void InitializeWindow();
    /// The device's hardware error number, or the code of the failed command; never throws.
    virtual std::int32_t ReceiveDiagnosticResults();
    /// Vendor text (17 bytes) and version text (9 bytes) of the vendor service query; throws.
    virtual void GetVendorVersion(std::int32_t subMode, char* vendor, char* version);
    /// The user gamma table of a gamma tag to or from the device: 0, or 1 with `error` set.
    virtual std::int32_t ReadGamma(std::uint16_t tag, std::int32_t* error);
    virtual std::int32_t SendUserGamma(std::uint16_t tag, std::int32_t* error);
    virtual std::int32_t SendGamma(std::uint16_t qualifier, const std::uint8_t* table,
                                   std::int32_t* error);
    virtual void SendGammaForScan();
    virtual void SendDefaultGamma();
    /// The capability record of the vendor INQUIRY, read once per process (again with `refresh`);
    /// copied to `out` when given.
    virtual const InquiryInfo* Inquiry(InquiryInfo* out = nullptr, bool refresh = false);
    /// The widest window that the vendor INQUIRY reports, in basic-resolution units.
    virtual std::int32_t CheckInquiryResolution(std::int32_t resolution);
    /// Vendor, product and revision without trailing blanks; each buffer holds kInquiryTextSize.
    virtual void GetInquiryStrings(char* vendor, char* product, char* revision);
    static constexpr int kInquiryTextSize = 32;
    /// Whether the page just scanned is colour (the current side's answer).
    virtual bool GetColorMode();
    /// The common driver has no size check: false, and nothing is sent.
    virtual bool CheckSize(std::int32_t a, std::int32_t b, std::int32_t c);
    /// The four page margins; the common driver has none to read and clears them.
    virtual void ReadAmountOfMargin();

    // ---- the operation panel (commands/Panel) ----
    /// Exchanges the panel record's second field (the start LED) and returns the old value.
    virtual std::int32_t SwapPanelCounter(std::int32_t value);
    /// Changes one panel setting; sent only when it differs from the panel's. Throws.
    virtual void SendPanelSettings(std::uint32_t code, std::uint8_t value, std::int32_t counter);
    /// A panel notice that the common driver ignores.
    virtual void PanelSettingsNotice(std::int32_t value) { (void)value; }
    /// The panel's state, at most a second old; a pressed key becomes a start or stop request.
    virtual PanelKeyState* GetReadPanel(PanelKeyState* out);
    /// A pressed stop key: the batch ends now, or after the current page when it was seen
    /// outside the scan's own wait (unless ScanAhead is on).
    void TakeStopKey();
    virtual void SetLockKey(std::uint32_t mask);
    virtual void SetUnlockKey(std::uint32_t mask);
    virtual std::int32_t GetPanelModeState();
    virtual void SetPanelStateForType(std::int32_t type);
    virtual const std::int32_t* GetPanelList();
    virtual std::int32_t GetPanelMode();
    virtual void SendPanelData(const void* record);
    virtual void ReadOperationPanel(void* record);
    /// Whether a document lies in the feeder.
    virtual bool GetReadPaperCheck();

    // ---- command statistics (commands/Statistics) ----
    virtual void ResetCommandStatistics();
    virtual void ShowCommandStatistics(HWND owner);

    // ---- the colour lattice for drop-out and emphasis (commands/ColorLattice) ----
    /// Sends the lattice cells of the custom colour's hue for one side (side > 0: front).
    void SetColorCells(std::int32_t side, bool dropOut, bool emphasis, std::uint32_t colour,
                       std::int32_t hueWidth);
    void ReadVertexColors();
    bool IsCellSelected(int i, int j, int k, std::int32_t hue, std::int32_t saturation,
                        std::int32_t value, std::int32_t hueWidth, bool emphasis);
    bool IsColorMatch(std::uint32_t colour, std::int32_t hue, std::int32_t hueWidth, bool emphasis);
    static bool IsHueWithin(std::int32_t hue1, std::int32_t hue2, std::int32_t halfWidth);
    static bool IsGreyish(std::uint32_t colour);
    void SendColorCells(bool front, bool dropOut, const std::uint16_t* codes, int count,
                        std::uint32_t colour, std::int32_t hueWidth);
    void SendNoColorCell(bool front, bool dropOut);
    /// Hue 0 to 359, saturation and value 0 to 255, through the maker's dialog library (-4538
    /// when it or its entry is missing).
    struct Hsv {
        std::int32_t hue, saturation, value;
    };
    virtual Hsv ColorToHsv(std::uint32_t colour);
    static constexpr int kLatticeVertices = 729;
    std::uint32_t vertexColors[kLatticeVertices] = {};
    bool m_bVertexColorReceived = false;

    // ---- scan events (the scan flow) ----
    void SetScanCancel() override;
    void SetScanStop() override;
    void ScanPages(std::uint32_t pages, std::uint32_t flags) override;
    void ScanBatchStart(std::uint32_t flags) override;
    void ScanBatchFinish(std::uint32_t flags) override;
    bool ScanPageLoaded(std::uint32_t flags) override;
    void ScanPageStart(std::uint32_t flags) override;
    void ScanPageFinish(std::uint32_t flags) override;
    void ScanPageToAppFinish(std::int32_t result) override;
    void ScanReadData(sdk::SDKMsgC** data, std::uint32_t flags) override;
    void ScanReadDataFirst(sdk::SDKMsgC** data, std::uint32_t flags) override;
    void ScanCancel(std::uint32_t flags) override;
    void ScanStop(std::uint32_t flags) override;
    void ScanForwardTags(std::uint32_t flags) override;
    void ScanReadPanel() override;
    virtual bool _ScanPageLoaded(std::uint32_t flags);
    virtual void _ScanBatchStart(std::uint32_t flags);
    virtual void _ScanPageStart(std::uint32_t flags);
    /// The model builds the page's forward tags; the family has no form of its own.
    virtual void _ScanForwardTags(std::uint32_t flags) = 0;
    virtual void _ScanReadData(sdk::SDKMsgC** data, std::uint32_t flags);
    virtual void _ScanPageFinish(std::uint32_t flags);
    virtual void _ScanBatchFinish(std::uint32_t flags);
    virtual void _ScanReadPanel();
    virtual void _ScanCancel(std::uint32_t flags);
    virtual void _ScanStop(std::uint32_t flags);
    void HandleBatchSep() override;
    virtual void ScanCancelCommon();
    virtual void InitializeScanner();
    virtual void InitializeVariable();
    /// Sets the scan-state flags of `set`, then clears those of `clear` (bit n: flag n).
    virtual void AllReset(std::int32_t set, std::uint32_t clear);
    /// What clearing the scan flag also clears: the paper-fed mark and the blank-skip records.
    virtual void ClearScanMarks();
    virtual void ClearPageBuffers(bool front, bool back);
    /// Erases the kept pages of the chosen sides (only when the image parameters changed, with
    /// `compare`); answers 1 or the comparison's result.
    virtual std::int32_t DataErase(std::int32_t compare, bool front, bool back);
    /// Positions the paper of the next page.
    virtual void LoadPaper(std::int32_t a, std::int32_t b, std::int32_t c);
    /// Keeps the device's largest page as the driver's page limits and its list's maximum item.
    virtual void CheckPageSizeLimits();
    // ---- the device's page limits (scan/PageLimits) ----
    std::int32_t HighestXResolution();
    /// The x offset that centres a window in the device's width at `resolution`.
    std::int32_t CenteredXOffset(std::int32_t xOffset, std::int32_t resolution,
                                 std::int32_t windowWidth);
    /// Cuts every line of the block to ImageWidth, rounded up to 4 bytes; -4523 without either.
    void CropLinesToImageWidth(sdk::SDKMsgDataBaseC* block, const TransferPlan* plan);
    /// Sets the re-scan's conditions as for the page and asks the scanner to check the size.
    bool CheckSizePass();
    static std::int32_t GreatestCommonDivisor(std::int32_t a, std::int32_t b);
    static std::int32_t LeastCommonMultiple(std::int32_t a, std::int32_t b);
    /// Sets or, without an area, clears a side's re-sampling area (side 1 or -1 front, 0 back).
    virtual void SetReSamplingArea(const RatArea* area, std::int32_t side, std::int32_t resolution);
    virtual void PageProcessingFinish(bool run = true);
    /// True when a job separation was asked for; `keys` (may be null) gives the panel's keys and
    /// takes them back combined with the scan panel's.
    virtual bool CheckBatchSeparation(std::uint32_t* keys);
    virtual void CheckPanelStopKey(std::int32_t eventCode);
    virtual bool IsScanLocked(std::int32_t flag);
    virtual bool IsSameFrontBackSetting();
    virtual bool IsBlankSkipOn(bool either);
    virtual bool IsRotationPage();
    virtual bool NeedsPageTypeDetection();
    virtual bool IsPageTypeDetectionOff() { return !NeedsPageTypeDetection(); }
    virtual bool NeedsPageProcessing();
    virtual std::int32_t GetDuplexReadMode();
    virtual bool KeepScanSide();
    virtual std::int32_t PagesForImages(std::int32_t images, bool duplex);
    virtual std::int32_t GetMaxWidthPixels(std::int32_t resolution);
    virtual std::int32_t GetMaxLengthPixels(std::int32_t resolution);
    virtual bool GetHeavyImageInfo(const HEAVYIMAGEINFO& candidate, const HEAVYIMAGEINFO& current,
                                   HEAVYIMAGEINFO& result);
    virtual bool WillBeMemoryNotEnough(std::int32_t mode);
    int GetGomiEraseMode() override;
    std::int32_t GetTagValue(const char* name) override;
    virtual std::int32_t GetTextEnhancedFront();
    virtual std::int32_t GetTextEnhancedBrightness();
    virtual std::int32_t GetTextEnhancedContrast();
    virtual bool GetDropOutFlag() { return pM->m_bDropOutCapable; }
    virtual bool IsManualFeedWait();
    virtual bool IsSizeNoticeCapable() { return false; }
    virtual std::int32_t GetSideCount() { return 2; }
    virtual const char* GetShadingFileName() { return nullptr; }
    bool IsWriteImageOn() override { return pM != nullptr && pM->m_bWriteImage; }
    virtual void FreeShadingData();
    virtual void FreeGammaColorData(std::int32_t which);
    virtual void OnSettingsRestored();
    virtual void MeasureAheadonpagescanByEndDriver();

    // ---- the scan flow: batch events, scan conditions, page steps, reads, sizes, geometry ----
    // Batch start, finish and cancel, and what ending the driver asks of a running scan.
    void ResetBatchState();
    virtual std::int32_t EraseOnChangedParameters();
    /// False, or -4401 thrown when a panel stop came within MaxTime after the last page.
    virtual bool CheckNoPageAfterStop(std::int32_t code);
    /// The window geometry of every window at batch start, once a batch.
    virtual void MakeBatchScanSize();
    /// Frees the batch's scan sizes; `trace` is the delete line the log shows for them.
    void FreeBatchScanSize(const char* trace = "delete pM->m_lpBatchScanSize 0x%08x");
    /// "SaveSettings" on: all tags into the file that "SettingFileName" names.
    void SaveSettingsAtBatchStart();
    /// Deletes the batch's page-type detector (trace "delete pM->m_pcAutoColor 0x%08x").
    virtual void DeleteAutoColor();
    /// Puts the window's geometry of batch start back into its tags.
    virtual std::int32_t RestoreScanArea(std::int32_t window, vlm::filter::CFilterParams* list,
                                         std::int32_t xResolution, std::int32_t yResolution);
    virtual void MeasureAheadonpagescanByScanReadData();
    virtual void MeasureAheadonpagescanByScanPageStart();
    void TraceImageArea(const char* caption);
    bool IsFirstReadSide();
    // Scan conditions and device preparation.
    virtual void ScanConditionSetup();
    /// Whether pages are fed by hand; the common driver sets nothing.
    virtual void GetFeedState(bool& manualFeed) { (void)manualFeed; }
    virtual std::int32_t PageProcessingSet(bool duplex, bool front);
    virtual std::int32_t CompareImageParameters();
    /// Empties one side's page buffer and deletes its image.
    void EraseSide(bool front);
    bool CheckDuplexSameSetting();
    std::int32_t GetScanLockState(bool recompute);
    /// 0 for ScanType 0, 1 or any other, 1 for 2, 2 for 3 to 6.
    std::int32_t GetScanTypeClass();
    /// A flag of m_ScannerState by its AllReset mask bit.
    bool ScannerState(std::uint32_t mask) const;
    // The page step that batch start, page loaded and page start share.
    virtual void PageScanCommon(std::int32_t code);
    bool PageScanSetup(std::int32_t code, bool retry, vlm::filter::CFilterParams*& list);
    bool IndispensablePictureProc(std::int32_t code, vlm::filter::CFilterParams*& list);
    virtual std::int32_t ScanErrProc(std::int32_t code, std::int32_t error);
    virtual void SetScanAhead();
    void PrepareSimulationImage();
    void DumpScannerState();
    /// Process-wide count of no-page errors met without a device.
    static std::atomic<std::int32_t> s_lSimulatedNoPage;
    // Prescan and blank skip.
    virtual void PreScanFunction(std::int32_t code);
    virtual void BlankSkipFunction(std::int32_t code, vlm::filter::CFilterParams*& list);
    virtual std::int32_t WhitePaperSkip();
    virtual void BeforeBlankTest() {}
    virtual void FeedAndSetupPage(std::int32_t code);
    virtual void FilterProcessPage(PageImageBufferC* page, vlm::filter::CFltParam* block,
                                   bool swapResolution);
    /// The held page's image; built from the bytes the buffer holds when it has none yet.
    vlm::CImageInfo* HeldPageImage(PageImageBufferC& page, const vlm::filter::FLTPARAM& params);
    /// The image becomes the page's, with its line and byte counts; a JPEG page's store also
    /// takes its bytes.
    void WriteImageBack(PageImageBufferC& page, const vlm::CImageInfo& image);
    void WriteImageBytes(PageImageBufferC& page, const vlm::CImageInfo& image);
    static std::int32_t BlankThreshold(std::int32_t level, std::int32_t maximum);
    /// Reads or takes the page that the blank test looks at.
    void ObtainBlankTestPage(std::int32_t code, vlm::filter::CFilterParams*& list,
                             PageImageBufferC* test);
    /// A blank page is thrown away; when neither side is left the next sheet is set up.
    void DropBlankPage();
    /// Punch holes out of a filtered page before its blank test; false when that failed.
    virtual bool RemovePunchHoles(vlm::CImageInfo* image);
    /// With "WriteImage" on, the image as a BMP file of that name in the temporary folder.
    void WriteDebugImage(const vlm::CImageInfo* image, const char* name);
    /// Reads the panel while waiting for paper: the stop or the start request.
    virtual void SetStopRequest(std::int32_t code);
    // Multi-scan.
    virtual bool MultiScanMain(vlm::filter::CFilterParams*& list, bool keep);
    bool MultiScanSide(vlm::filter::CFilterParams* list, const ImageRequirement& requirement,
                       PageImageBufferC* destination);
    /// A filter set's block as the requirement of its re-scan, with the barcode settings of
    /// section "Options" over it for a barcode set.
    ImageRequirement MultiScanRequirement(vlm::DefaultParamBlock& record, bool barcode);
    /// The RGB colour of a hue (0 to 359) at saturation and value 255.
    static std::uint32_t HueToRgb(std::int32_t hue);
    /// The memory a multi-scan page keeps: "BufferSize" megabytes, saturated.
    DWORD MultiScanBufferLimit();
    /// Re-scans the kept page for hole removal into the page buffers.
    virtual void ReScanDeleteHole(vlm::DefaultParamBlock* record, vlm::filter::CFilterParams* list);
    /// Receives a re-scanned page into `destination`; ends with -4522.
    virtual std::int32_t ImageDataReceive(const ImageRequirement* requirement,
                                          vlm::filter::CFilterParams* list,
                                          PageImageBufferC* destination, std::int32_t xResolution,
                                          bool withSize, bool second = false,
                                          std::int32_t samples = 0, std::int32_t bits = 0);
    /// The same for one side, for the spread-size pass; it skips the size detection.
    virtual std::int32_t ImageDataReceiveSide(const ImageRequirement* requirement,
                                              vlm::filter::CFilterParams* list,
                                              PageImageBufferC* destination,
                                              std::int32_t xResolution, bool withSize,
                                              bool second = false, std::int32_t samples = 0,
                                              std::int32_t bits = 0);
    // Batch separation.
    virtual std::int32_t HandleBatchSepAtPage(std::int32_t value);
    virtual bool TwainExecBatchSep(bool first);
    virtual void BatchSeparationByCaseColorMode(std::int32_t mode);
    bool SetBatchSeparationRecord(std::int32_t patchCode);
    // Reads of a page.
    virtual bool ReadRound(sdk::SDKMsgDataBaseC* block, std::int32_t total, std::int32_t& error,
                           std::int32_t count);
    virtual void PrepareTransferPlan(TransferPlan& plan);
    /// Plans one READ of image data of at most `maxBytes`; throws -4433 when no line fits.
    virtual ReadTransferRecord* ReadTransferByteCalc(ReadTransferRecord* record,
                                                     std::int32_t maxBytes, std::int32_t resolution,
                                                     bool flagB, bool flagC,
                                                     std::int32_t samplesPerPixel,
                                                     std::int32_t bitsPerSample);
    virtual std::int32_t AdjustRoundSize(std::int32_t bytes);
    virtual void ReadDetectedArea();
    virtual bool ImageRotDeskewProccess(bool send);
    /// One pass; in mode 11 `flagB` and `flagC` size the lines as GetByteSync's flags do.
    virtual std::int32_t ReadPageRound(sdk::SDKMsgDataBaseC*& block, std::int32_t mode,
                                       PageImageBufferC* destination, std::int32_t resolution = 0,
                                       bool wholeData = false, bool flagB = false,
                                       bool flagC = false, std::int32_t samples = 0,
                                       std::int32_t bits = 0);
    /// Reads the page whole; ends by throwing (-4522 for a complete page), except in mode 5 when
    /// a page is held already.
    virtual void ReadPageImage(std::int32_t mode, PageImageBufferC* destination,
                               std::int32_t resolution = 0, bool wholeData = false,
                               bool flagB = false, bool flagC = false, std::int32_t samples = 0,
                               std::int32_t bits = 0);
    /// The side's plan: front when m_bVlm_Front.
    TransferPlan& CurrentPlan();
    /// The plan's line and page bytes from the current side's area.
    void MeasureTransferPlan(TransferPlan& plan);
    /// A JPEG page's header gets the size of the area the page covers, once a page.
    void WriteJpegPageSize(sdk::SDKMsgDataBaseC& block);
    /// The end of a read round: counts the page unless it is re-sampled.
    virtual void ReadRoundEnd(bool countScanned, bool countFed);
    /// Splits a read block of a split duplex page into the two page buffers.
    virtual void SplitPageBlock(sdk::SDKMsgDataBaseC& block, bool last);
    /// Finishes a page read whole into a buffer.
    virtual void FinishHeldPage(PageImageBufferC* page);
    /// The re-sampling offsets of the page in units of the size reports.
    virtual POINT ReSamplingOffsetUnits();
    // Helpers of the device limits and line sizes.
    /// Bytes of one scan line at `resolution` (0: the XResolution tag's).
    virtual std::int32_t GetByteSync(std::int32_t resolution, bool flagB, bool flagC,
                                     std::int32_t samplesPerPixel, std::int32_t bitsPerSample);
    virtual std::int32_t GetByteSyncFor(std::int32_t width, std::int32_t flags, std::int32_t bits,
                                        std::int32_t samples);
    void GetMaxPageWidth(sdk::SDKRatC* width) override;
    void GetMaxPageLength(sdk::SDKRatC* length) override;
    bool IsDeskewOn();
    virtual void GetRotationAngle(std::int32_t* degrees, bool flag);
    /// Brings the current side's size record to the tags' resolutions and applies it to the
    /// window (the model's form applies nothing for `apply` 0).
    virtual std::int32_t ApplySizeNoticeArea(std::int32_t apply, vlm::filter::CFilterParams* list);
    virtual bool IsCapabilityA() { return false; }
    virtual bool IsCapabilityB() { return false; }
    virtual std::int32_t IsCapabilityD() { return 0; }
    virtual RatArea GetDocumentPlaceArea();
    // Size detection by the scanner.
    virtual SideScanArea& SizeDetect(vlm::filter::CFilterParams* list, std::int32_t xResolution,
                                     std::int32_t yResolution);
    virtual DetectedArea& ScsiSizeDetect(DetectedArea& result);
    virtual void ScsiSizeDetectMargins();
    /// The side's size record: front when m_bVlm_Front.
    SideScanArea& CurrentSideArea();
    // Scan area geometry.
    /// The scanner's whole window in pixels at `dpi`, with its over-scan above and below.
    RECT ScannerTrueLimit(std::int32_t dpi);
    /// The page's territory with `marginMillimetres` around it, at `resolution` (0: the
    /// XResolution tag's). `back` names the back side's territory; the computation is the same
    /// for both sides.
    virtual void ImageTerritoryPLUS_Margin(ImageTerritory* territory, PagePixelRecord* area,
                                           std::int32_t marginMillimetres, bool back,
                                           std::int32_t resolution, std::uint32_t secondResolution,
                                           bool seventh);
    /// The same with one millimetre more.
    virtual void ImageTerritoryPLUS(ImageTerritory* territory, PagePixelRecord* area,
                                    std::int32_t marginMillimetres, bool back,
                                    std::int32_t resolution, std::uint32_t secondResolution,
                                    bool seventh);
    virtual void GetPageTerritory(ImageTerritory* territory, PagePixelRecord* area, bool side,
                                  std::int32_t ignored, std::int32_t resolution);
    void ImageTerritoryPLUS_Ex(ImageTerritory* territory, PagePixelRecord* area, bool side,
                               std::int32_t resolution, bool stepFlag,
                               std::uint32_t secondResolution);
    /// The model's two territory steps: the true-image half (X) and the image half (Y). Only a
    /// model knows where its window lies in the device, so the family gives no form of its own.
    virtual std::int32_t ComputeTerritoryX(ImageTerritory* territory, PagePixelRecord* area,
                                           const InquiryInfo& caps, ScanAreaPixelData scanArea,
                                           std::int32_t zero, std::int32_t resolution,
                                           bool stepFlag, std::uint32_t secondResolution) = 0;
    virtual std::int32_t ComputeTerritoryY(ImageTerritory* territory, PagePixelRecord* area,
                                           const InquiryInfo& caps, ScanAreaPixelData scanArea,
                                           std::int32_t zero, std::int32_t resolution,
                                           bool stepFlag, std::uint32_t secondResolution) = 0;
    virtual std::int32_t GetBitsPerPixel(std::int32_t samplesPerPixel, std::int32_t bitsPerSample,
                                         bool flag);
    // What the scan flow asks of the operation panel and the scan panel.
    /// The key bits of the operation panel (0x10000 start, 0x20000 stop, 0x40000 separation);
    /// the common driver has no panel keys.
    virtual std::uint32_t ReadPanelKeys(std::uint32_t qualifier);
    /// The panel flags that the panel object was given (0x20: hidden again after a wait).
    virtual std::uint32_t GetPanelOptionFlags();
    /// Show mode 0, 1, 5 or 8; with `move`, modes 1, 5 and 8 place the panel off the cursor
    /// under a TWAIN host. The library's answer, 0 without a panel.
    std::int32_t ShowScanPanel(std::int32_t mode, std::int32_t move) override;
    virtual void NotifyPanelIdle(std::int32_t value);
    virtual void NotifyPanelReady(std::int32_t value);
    /// Waits at the panel for Start or Stop while pages are fed by hand: the key bits.
    virtual std::uint32_t PanelWaitForPaper(std::int32_t stateAfterStart, std::uint32_t sleepMs);
    /// The panel's main window, none without a panel.
    virtual HWND GetPanelWindowHandle();
    /// The panel library's prescan of one page; throws -4701 when it was cancelled.
    virtual void PanelPrescan();
    // ---- re-sampling: reading the page the scanner keeps again (resample/) ----
    /// Decides once per page whether it is re-sampled; without a list it decides again.
    virtual bool DecideReSampling(vlm::filter::CFilterParams* list);
    /// Whether windows 1 and -1 differ in mode, compression or resolution.
    bool SidesDifferInSettings();
    /// Marks, per window, whether re-sampling serves the page size and nothing else.
    virtual void SetReSamplingAutoSizeOnly();
    /// Sets the windows of a pass and issues its SCAN or RESCAN (not with `conditionsOnly`).
    virtual void ReScanConditionSetup(const ImageRequirement* requirement,
                                      std::int32_t binarization, PageImageBufferC* page,
                                      std::int32_t mode, bool conditionsOnly);
    /// Runs the notice of `code` (200, 400, 600, 800); false when the page is not re-sampled.
    virtual bool ReScanDispatch(vlm::filter::CFilterParams* list, std::int32_t code, bool flag);
    virtual void ReScanSizeNotice(vlm::filter::CFilterParams* list, bool flag);
    virtual bool ReScanCode400Notice(vlm::filter::CFilterParams*) { return false; }
    virtual void ReScanBlankSkipCodeNotice(vlm::filter::CFilterParams* list);
    virtual void ReScanCode800Notice() {}
    /// Called after each notice's image has arrived; does nothing here.
    virtual void ReScanNotice(vlm::filter::CFltParam*, std::int32_t) {}
    virtual void ReScanDirectionNotice(vlm::filter::CFilterParams* list);
    virtual void ReScanAutoColorImageReceive(vlm::filter::CFilterParams* list,
                                             const ImageRequirement& requirement,
                                             PageImageBufferC* page);
    /// DISCARD of the kept page of a side; 0.
    virtual std::int32_t ReSamplingEnd(bool front);
    /// RESCAN of the kept page of a side; 0.
    virtual std::int32_t ReScanSCSI_Scan(bool front, std::int32_t* rescannedSide);
    /// Decides the page and issues its first scan with the heaviest image of all.
    virtual void ReSamplingPageSetup();
    virtual bool GetReSamplingAutoSizeOnly(std::int32_t flag);
    /// Whether the model can do without a second pass for the page size.
    virtual bool CanSkipReSampling() { return false; }
    /// The model's size detection on a received pass.
    virtual void SizeNoticeDetect(vlm::filter::CFilterParams* list,
                                  const ImageRequirement* requirement, PageImageBufferC* page,
                                  bool flag);
    /// Clears the per-batch re-sampling state with both sides' size records.
    void ResetReSamplingState();
    /// A pass's with-size flag: the page size or the text direction is still to be found.
    bool ReSamplingWithSize();
    /// The image that a pass delivers: its resolution, samples and bits; all 0 (the page's own
    /// settings) for a pass without a requirement.
    struct PassImage {
        std::int32_t resolution = 0, samples = 0, bits = 0;
    };
    static PassImage PassImageOf(const ImageRequirement* requirement);
    /// Re-scans, sizes the buffer and receives a notice's image into `page`.
    void ReceiveNoticeImage(const ImageRequirement* requirement, PageImageBufferC* page,
                            vlm::filter::CFilterParams* list, bool withSize, bool second);
    /// The forward tags of a received notice image, then the hook.
    void NoticeForwardTags(PageImageBufferC* page, const PassImage& pass, bool withSize,
                           bool clearDeskew);
    /// A detected page area in pixels.
    struct DetectedPixels {
        std::int32_t x, y, width, length;
    };
    /// The area grown by `margin` on every edge and cut to the image it was found in.
    static DetectedPixels WidenDetectedArea(DetectedPixels area, std::int32_t margin,
                                            std::int32_t imageWidth, std::int32_t imageLength);
    /// The page buffer of the side in work.
    PageImageBufferC* CurrentPageBuffer();
    /// The jam-less scan's read of the page to come into the page buffers.
    void JamLessPreRead(std::int32_t type);
    static bool HoldsData(const PageImageBufferC* buffer);
    /// A cancel check of the re-scan's conditions: -4526 when the scan is cancelled.
    void ReScanCancelCheck(bool readPanel);
    /// The tags whose values the settings files store escaped; none here.
    TagPointerList m_TagPointerList;
    /// The one image from which every window and detector of the page can be served, as the
    /// requirement of the page's first scan; false without a list.
    virtual bool GetHeavistImageScan(const HEAVYIMAGEINFO& heaviest,
                                     vlm::filter::CFilterParams* list,
                                     ImageRequirement& requirement);
    // What the scan flow asks of the page events, the model's scan-time answers and the filters.
    virtual bool IsBlankSkipNoticeNeeded() { return false; }
    virtual bool IsDirectionNoticeNeeded() { return false; }
    virtual std::int32_t GetImageBytes(std::int32_t bytesPerLine, std::int32_t lines,
                                       std::int32_t samplesPerPixel);
    bool GetHeavistImageMulti(HEAVYIMAGEINFO& result);
    /// The model's size notice: the scanner's detected size for the side in work.
    /// The size notice of a page; the common driver has none.
    virtual void SizeNotice(vlm::filter::CFilterParams* list, std::int32_t ignored,
                            PageImageBufferC* reSamplingPage);
    virtual void AutoColorProc();
    /// Whether the batch's page-type detector has scanned its page, and marking it so.
    virtual bool IsAutoColorPageDone();
    virtual void SetAutoColorPageDone();
    /// The spread-size step of a page; with `present` the list is its to keep.
    virtual void SpreadSizeProc(std::int32_t code, vlm::filter::CFilterParams* list, bool present);
    virtual void CheckWindowFits(const SideScanArea& front, const SideScanArea& back);
    /// Restarts the manual-feed panel wait with DocumentPlace and the event code.
    void RestartPanelWait(std::int32_t code);

    // ---- the page events (page/) ----
    /// Page start's own steps.
    virtual void PreScanPageStart(std::uint32_t flags);
    /// A batch separation asked for by the panel; true when page start ends with it.
    virtual bool CheckPageStartBatchSep();
    /// The page-loaded self-test of the geometry, while the "CheckArea" setting is on.
    virtual void CheckArea();
    /// A data message for one device read; null (with -4500 in `error`) or a throw without
    /// `error` when none can be had.
    virtual sdk::SDKMsgDataBaseC* CreateReadMessage(std::int32_t* error);
    /// The next block of a held page onto `out`; sets bAllSent with the last one.
    virtual void ReadHeldPageBlock(PageImageBufferC* buffer, sdk::SDKMsgC** out);
    /// Ends a held page: empties the buffer and throws -4522.
    [[noreturn]] virtual void EndHeldPage(bool front, bool back, PageImageBufferC* buffer);
    virtual void SplitDuplexData(sdk::SDKMsgC** message, bool last, bool writeFront, bool writeBack,
                                 std::int32_t layout);
    virtual void SplitSides(sdk::SDKMsgC* source, sdk::SDKMsgC** first, sdk::SDKMsgC** second,
                            std::int32_t firstLineBytes, std::int32_t secondLineBytes,
                            std::int32_t layout);
    /// Which side of the sheet is done: code 0 after a page's data, 600 after a panel prescan.
    virtual void PageProcessingDone(std::int32_t code);
    /// A batch separation asked for on this page, carried out at its first read.
    virtual void PatchCodeBatchPartitionProc();
    virtual void ReorderRoundData() {}
    virtual void PageEndHook() {}
    virtual std::int32_t PageBufferHook() { return 0; }
    /// Queues the process-this-page switch (2099) for the filter thread.
    virtual void PutProcessPageTag(std::int32_t flag);
    /// The two filter feature words of the page; kind 6 for the forward tags, 0 for a block.
    virtual void NeedsImageFilter(std::uint32_t& state, std::uint32_t& state2, std::int32_t kind,
                                  bool noTextEnhancement);
    /// A filter parameter block of the current side for processing inside the driver. The
    /// caller owns the block's deskew copy; the gamma and shading pointers are not its own.
    virtual void MakeForwardTags(vlm::filter::FLTPARAM& block, bool geometry,
                                 std::int32_t resolution, bool noTextEnhancement,
                                 std::int32_t samplesPerPixel, std::int32_t bitsPerSample) = 0;
    void DumpFilterParams(const vlm::filter::FLTPARAM& block);
    // The filter thread's reading of a page's tag messages: each answers the message when it
    // travels on, or null when it was spent.
    virtual sdk::SDKMsgC* ProcessFilterTagLong(sdk::SDKMsgC* message, vlm::filter::FLTPARAM& block);
    virtual sdk::SDKMsgC* ProcessFilterTagRational(sdk::SDKMsgC* message,
                                                   vlm::filter::FLTPARAM& block);
    virtual sdk::SDKMsgC* ProcessFilterTagAscii(sdk::SDKMsgC* message,
                                                vlm::filter::FLTPARAM& block);
    virtual sdk::SDKMsgC* ProcessFilterError(sdk::SDKMsgC* message, vlm::filter::FLTPARAM& block);
    virtual void CopyForwardTags(const ForwardTags& record, vlm::filter::FLTPARAM& block);
    /// Which sides of the sheet the page reads, from TagReadPage and the two flags.
    virtual void SetPageReadSides(bool duplex, bool front);
    /// The photometric interpretation of a page; zeros take the SamplesPerPixel and
    /// BitsPerSample tags.
    std::int32_t GetPhotometric(std::int32_t samplesPerPixel, std::int32_t bitsPerSample,
                                bool whiteIsZero);
    /// The model's processing in the device: shading, gamma and two more flags.
    struct HardwareFeatures {
        bool shading = false, gamma = false, third = false, fourth = false;
    };
    virtual HardwareFeatures GetHardwareFeatures() { return {}; }
    /// The page buffer that holds data: the front one when it holds a page, else the back one
    /// when it does, else the front one.
    virtual PageImageBufferC* GetPageBuffer();
    /// The scan panel's prescan-timer step: an error code (0 for success), never a throw; fills
    /// `keys` (0x20000 when cancelled).
    virtual std::int32_t PrescanTimer(std::uint32_t* keys);
    /// The page-mode flag that a scanner-state tag sets for the filter thread's page.
    void SetFilterPageMode(bool on) { m_bFilterPageMode = on; }
    bool m_bFilterPageMode = false;

protected:
    // Steps of the page events.
    class PageLoadedScope;
    bool PatchSeparationEndsPageStart();
    bool ProcessThisPage();
    void ApplyPrescanLevels();
    void SimulatedPageStart();
    /// True when automatic colour detection skips the page.
    bool PrepareReSampling();
    void ReturnToIdleAfterPageLoad(std::int32_t code);
    void CheckAreaCase(const char* name, std::int32_t dpi, std::int32_t turn, std::int32_t mm,
                       bool recognize);
    void DumpHeldPageImage();
    void ShareTransferPlan();
    /// Keeps whether a TWAIN batch separation is due in the information library's saved state.
    void SaveTwainSeparationState();
    void SkipImageWhenDetected();
    void ServeHeldPage(PageImageBufferC* held);
    void MoveImageIntoStore(PageImageBufferC& held);
    void ReadFromDevice();
    /// The still-image connection asks for 10-byte command blocks: the last read is exact.
    bool IsCdb10Forced();
    void QueueReadData(sdk::SDKMsgDataBaseC* data, bool last);
    void KeepBackSideAfterRead();
    void ReadHeldLines(PageImageBufferC& buffer, sdk::SDKMsgDataBaseC& message, DWORD remaining);
    /// The window's compression type of the last SET WINDOW: 0 none, 0x80 JPEG.
    std::int32_t PageCompressionType();
    void MarkSideProcessed(std::int32_t window, std::int32_t frontCount, std::int32_t backCount,
                           bool reverse);
    static void ResetDeskewInfo(vlm::filter::DeskewInfo& info);
    void ResetSideCountersAfterPrescan(bool front);
    void TakeParameterRecord(sdk::SDKMsgC* message, vlm::filter::FLTPARAM& block);
    /// The scan-area limit in pixels at `resolution` (0: the tag's): largest width and length,
    /// page width and length.
    PagePixelRecord ScanAreaLimitPixels(std::int32_t resolution, bool flag);
    /// An area in inches: x, y, width, length.
    struct InchRect {
        sdk::SDKRatC x, y, w, l;
    };
    BatchScanSize& BatchScanSizeOf(std::int32_t window);
    /// The side's detected size in inches (the whole device window without one).
    InchRect DetectedInchArea();

public:
    // ---- scan-time decisions, window selection and scan-area helpers ----
    /// Counts a page in TagScannedPageCount and TagFeedCount.
    void CountPage(bool countScanned, bool countFed);
    virtual bool IsReSamplingPossible() { return false; }
    /// Whether the image is smaller than the page; remembered per process until recomputed.
    virtual bool IsPartialWindow(bool recompute);
    bool HasMultipleWindowTags();
    bool GetDialogFlag() { return pM->m_bDialogFlag; }
    virtual void SetSideXShift(bool duplex, bool front);
    /// The record of the selected window, and the combination over all windows.
    void GetHeavistImageOne(HEAVYIMAGEINFO& result);
    /// The largest area that can be scanned, in inches; throws -4523 for a null record.
    virtual void GetMaxScanArea(MaxScanArea* area);
    /// The scan-area limits in pixels at `resolution` (0: the resolution tags').
    virtual void GetScanAreaLimit(PagePixelRecord* limits, std::int32_t resolution, bool flag);
    /// Completes the side without an automatic size result from the other side's, mirrored.
    virtual void MirrorAutoSizeResult(SideResult& front, SideResult& back);
    virtual bool GetMaxWindowResolutions(MaxWindowResolutions& record);
    virtual bool GetTextEnhancedWindow();
    /// A text-enhancement level tag, turned from 1..255 into 50..-50 when FilterTextEnhancedMode
    /// is 1.
    std::int32_t GetTextEnhanceLevel(const char* tag);

    /// The custom page size dialog's limits, from the stored page limits.
    virtual void SetAutoSizeLimits(AutoSizeLimit& width, AutoSizeLimit& length);

    // ---- window selection and tags ----
    virtual std::int32_t GetFrontWindowIndex(std::uint16_t tag);
    virtual std::int32_t GetBackWindowIndex(std::uint16_t tag);
    /// The length of the name of a maker's tag id, copied into `name` (at most `size` with its
    /// terminator) when given; without a buffer the space it needs. Negative for an unknown id.
    virtual std::int32_t GetTagIdName(std::uint32_t id, char* name, std::int32_t size,
                                      std::int32_t extra);

    // ---- queues (Queues) ----
    virtual void PutBuffer(sdk::SDKQueueC& queue, sdk::SDKMsgC* message);
    /// A message as the trace describes it.
    std::string DescribeMessage(sdk::SDKMsgC* message);
    std::string DescribeTagMessage(sdk::SDKMsgC* message);
    std::string DescribeErrorMessage(const sdk::SDKMsgErrorC& message);
    std::string TagName(std::uint16_t id);
    /// A tag message from the scan thread (carried to the filter thread) or from the filter thread
    /// (parked until the window is done); from other threads nothing is put.
    virtual void PutTagMessage(sdk::SDKMsgC* message);

    // ---- the model filter thread (FilterThread) ----
    void CustomFilterPages() override;
    /// One message of the run to its place; false once the batch's end has gone to the output.
    bool RouteFilterMessage(FilterRun& run, std::unique_ptr<sdk::SDKMsgC>& message);
    /// The image path of a page's messages; true when the message was taken (a processed data
    /// message).
    bool PassPageImageMessage(FilterRun& run, std::unique_ptr<sdk::SDKMsgC>& message);
    /// After a thrown error: the drain, one error message out, and the page's data freed.
    void AbandonFilterRun(FilterRun& run, std::int32_t code, const sdk::SDKMsgC* inHand);
    /// The run's filter pass ended and its library and page images released.
    void EndFilterRun(FilterRun& run);
    /// The thread's identity for DuplicateFilterThread and IsFilterThread, and its end.
    void RegisterFilterThread();
    void UnregisterFilterThread();
    virtual void ClearFilterThreadId();
    /// A duplicate of the filter thread's handle for a waiter, or null when it does not run.
    HANDLE DuplicateFilterThread();
    /// The page's image path (processed pages): a data message of the page, and its window end.
    virtual void FilterBandStep(FilterRun& run, sdk::SDKMsgC* data);
    virtual void FilterPageCompletion(FilterRun& run);
    /// Takes the values of a page's tag message into the block; true when the message is spent.
    virtual bool ProcessFilterTag(sdk::SDKMsgC* message, vlm::filter::FLTPARAM& block);
    virtual void SendImageParameters(FilterRun& run);
    /// The image's pixels onto the thread's output as data messages of at most 1 MiB; the image
    /// is taken, and deleted with `deleteImage` (null is answered then). -4433 when the driver is
    /// ending, -4500 without a message, -4523 for samples per pixel other than 1 or 3.
    virtual vlm::CImageInfo* SendImageToApplication(vlm::CImageInfo* image,
                                                    vlm::filter::FLTPARAM* block, bool deleteImage);
    /// A bilevel page of this window is announced with black as zero (automatic colour detection).
    bool IsPageTypeInverted(const vlm::filter::FLTPARAM& block);
    /// A message of the processed page onto the output; -4433 (and the message freed) when the
    /// driver is ending.
    void PutFilterImageMessage(sdk::SDKMsgC* message);
    /// The first data (or the window end) of a processed page: its filter pass begins.
    void StartProcessedPage(FilterRun& run);
    /// The window end of a page that is not delivered as JPEG: the whole page, the fill, the send.
    void CompleteImagePage(FilterRun& run);
    /// A JPEG page that the filters need as pixels, thawed from its data; announced as
    /// uncompressed.
    std::unique_ptr<vlm::CImageInfo> ThawProcessedJpegPage(FilterRun& run);
    /// A page kept whole (page mode) or as bands (a page turned over) made one image and
    /// announced; page mode ends with it. Either image may be null.
    std::unique_ptr<vlm::CImageInfo> FinishKeptPage(FilterRun& run,
                                                    std::unique_ptr<vlm::CImageInfo> image);
    /// The whole-page filters over a kept page; may give back null.
    std::unique_ptr<vlm::CImageInfo> FilterWholePage(FilterRun& run,
                                                     std::unique_ptr<vlm::CImageInfo> image);
    /// The page (may be null) and the fill up to its announced length, to the host.
    void SendPageWithFill(FilterRun& run, std::unique_ptr<vlm::CImageInfo> image);
    void ThreadProcessInitialize(FilterRun& run);
    void FreeFilterParamPointers(vlm::filter::FLTPARAM& block);
    /// Parks the message that a pointer message carries; true when it was one.
    bool ParkPointerMessage(std::unique_ptr<sdk::SDKMsgC>& message);
    void PutExtraQueueFromExtInfoQueue();
    void FlushExtInfoQueue();
    /// After an error: drains the filter thread's input through the batch's end, releasing the
    /// scan thread at every window end, and puts one error message on the output.
    void DrainAfterFilterError(std::int32_t code, const sdk::SDKMsgC* inHand);
    sdk::SDKQueueC& FilterInput();
    sdk::SDKQueueC& FilterOutput();
    /// A message of a queue, traced while the log is on.
    sdk::SDKMsgC* TracedGet(sdk::SDKQueueC& queue, std::int32_t timeout, std::int32_t level);

    // ---- what the filter pipeline asks of the driver ----
    bool IsFilterThread() const override;
    std::uint32_t GetGeneralDword(const char* name, std::uint32_t fallback) override;
    void SetGeneralDword(const char* name, std::uint32_t value) override;
    std::string GetGeneralString(const char* name) override;
    bool HasGeneralKey() override;
    std::string GetTempFolder() override;
    void PutTagMessage(std::int32_t tag, std::int32_t value) override;
    void WriteMemoryMap() override;
    int GetFilterDefaults(void* record, int type) override;
    std::string GetModelDataFolder() override;

    // ---- the scan panel (src/panel) ----
    /// One step of the wait at the panel: key bits, 0 to go on waiting.
    using PanelStepFn = std::uint32_t (*)(vlm::VlmPanelC* panel, SDKDriverC* driver);
    /// The panel object, made at NewDriver when the panel library is there, and its end.
    void CreatePanelObject();
    void ReleasePanelObject();
    /// At the driver's end: no more notifications from the panel, and its help closed.
    void LockPanelNotifications();
    void QuitPanelHelp();
    /// Creates the panel window once; false without a panel object or when it exists already.
    virtual bool CreateScanPanel(std::int32_t state);
    bool DestroyScanPanel();
    std::int32_t GetScanPanelState(std::int32_t query);
    virtual std::int32_t SetPanelState(std::int32_t state, bool refresh);
    /// Waits at the panel until Start (0x10000) or Stop (0x20000); the key bits.
    virtual std::uint32_t UpdatePanelMode(PanelStepFn step, std::int32_t stateAfterStart,
                                          std::uint32_t sleepMs);
    static std::uint32_t PanelWaitStep(vlm::VlmPanelC* panel, SDKDriverC* driver);
    /// One poll of the wait for the start: the operation panel's keys.
    virtual std::uint32_t WaitForStart() { return ReadPanelKeys(0); }
    /// The panel's read request: the operation panel is read while no dialog of the driver is
    /// open; 0.
    virtual std::int32_t ScanReadPanelStep();
    /// A change made on the panel reaches the next page.
    virtual void PutSettingToNextPage();
    /// The scan-time copy and the current values of `tag` made one, and its setter run again.
    void SyncTagVersions(sdk::SDKTagBaseC& tag);
    /// The panel library's prescan phases, called on its own thread (src/panel/Prescan.cpp).
    static int WINAPI DriverPrescanProc(void* driver, void* image, int phase, void* argument,
                                        void* output);
    std::int32_t PrescanFilterPhase(void* image, std::uint32_t* word, void* output);
    /// A re-sampled automatic-feed page not yet started issues its first scan for the prescan.
    void PrescanReSamplingSetup();
    /// Reads the prescanned page unless one is held: 0 or an error.
    virtual std::int32_t PrescanFilterImage(void* image, void* output);
    /// The preview of the held page into the 52-byte image record `output`, reused while
    /// brightness, contrast and the AE adjustment are unchanged: 0 or an error.
    virtual std::int32_t PrescanPreviewImage(void* output, vlm::filter::CFilterParams* list);

    // ---- the settings dialogs' callbacks (src/dialogs) ----
    /// What every dialog start does: placed on top and on the screen, registered under `kind`
    /// (0 registers nothing), the panel told, the driver's own window procedure installed.
    void OnDialogStart(HWND window, std::int32_t kind);
    /// With a window: its entries of `kind` and those of destroyed windows go; with window 0 every
    /// entry of `kind` goes.
    void OnDialogExit(HWND window, std::int32_t kind);
    std::int32_t GetOpenDialogKind(HWND window) const;
    bool IsAnyDialogOpen() const;
    HWND FindDialogOfKind(std::int32_t kind) const;
    void SendToAllDialogs(UINT message, WPARAM wParam, LPARAM lParam);
    void SendToDialogsOfKind(std::int32_t kind, UINT message, WPARAM wParam, LPARAM lParam);
    bool IsMainDialogOpen();
    /// True when the settings forbid a scan and the warning naming them was shown.
    bool CheckSettingsConflict();

    // ---- settings (Settings) ----
    void TagSaveFileEx(std::int32_t l1, std::int32_t l2) override;
    void TagRestoreFileEx(std::int32_t l1, std::int32_t l2) override;
    /// The model definition table of this system.
    sdk::SDKModelEntry* GetModelTable() override;
    /// A reader of this model's section of the model table.
    virtual std::unique_ptr<sdk::SDKModelTableC> CreateModelTable();
    virtual std::int32_t GetModelValue(std::int32_t key, std::int32_t def);
    virtual const char* GetModelString(std::int32_t key, const char* def);

    // ---- the keep-alive timer ----
    /// A running timer is restarted; `runNow` ticks once before the timer starts.
    virtual void StartKeepAliveTimer(UINT period, std::int32_t runNow);
    virtual void StopKeepAliveTimer();
    virtual void RestartKeepAliveTimer(UINT period, std::int32_t runNow);
    virtual void OnKeepAliveTimer();

    // ---- settings, per-model values and the maker's libraries (services/) ----
    virtual std::int32_t GetTextEnhancedMode();
    virtual std::int32_t GetTextEnhancedBack();
    /// One entry of the driver's page-size table; the table ends with a null name.
    struct PageSizeEntry {
        const char* name;
        const char* width;
        const char* length;
    };
    /// One pair of the driver's name-pair table; the table ends with a null first name.
    struct NamePairEntry {
        const char* first;
        const char* second;
        std::uint32_t unused;
    };
    virtual const PageSizeEntry* GetPageSizeTable();
    virtual const NamePairEntry* GetNamePairTable();
    /// The size of a page of the page-size table (null name: the PageSize tag's); false when the
    /// table has no such page or both its measures are 0.
    virtual bool ComputePageSize(const char* name, sdk::SDKRatC* width, sdk::SDKRatC* length);
    /// The partner of `name` in the name-pair table, or null.
    virtual const char* LoadNamedSetting(const char* name);
    virtual void InitModelFeatureFlags();
    /// The maker's information library (koinfo.dll): saved state, exception handler.
    virtual std::int32_t SaveBufferToInfo();
    virtual std::int32_t RestoreBufferFromInfo();
    virtual std::int32_t InstallExceptionHandler();
    /// The framework's defaults, then the host override file.
    std::int32_t OnDefaults(HWND page, const char* templateName) override;
    /// The 8-byte saved-state block: its size, then the value the scan flow keeps in it.
    struct SavedStateBlock {
        std::uint32_t size = 8;
        std::uint32_t value = 0;
    } m_SavedState;

    // ---- help and the scanner adjustment program (services/) ----
    virtual std::int32_t GetHelpContextId(std::int32_t kind);
    /// The adjustment program (260 characters) and its arguments (64); false when there is none.
    virtual bool GetMaintenanceCommand(char* path, char* arguments);
    /// The help of a dialog kind, owned by `owner`: -1 without a driver, else 0.
    std::int32_t ShowHelpForKind(HWND owner, std::int32_t kind);
    using sdk::SDKDriverBaseC::ShowHelpTopic;
    /// Starts the adjustment program and watches it; 0, or -4433.
    std::int32_t StartMaintenance(HWND window);
    /// The adjustment program ended (or the driver ends): the device, the dialog and the timer
    /// return to their idle state.
    void FinishMaintenance(bool reopenDevice);
    /// The open-dialog kind of a window, 0 when it is not in the table.
    std::int32_t DialogKindOf(HWND window) const;

    // ---- feeding (services/) ----
    /// Manual feeding to the panel's MF key and the scan mode; a failing device is ignored.
    void SetNotSeparateFeed(std::int32_t value) override;
    void SendManualFeedMode(std::int32_t mode) override;

    // ---- window values (services/) ----
    /// One tag's value of element 0, of the tag's own type.
    struct TagValueEntry {
        sdk::SDKTagBaseC* tag = nullptr;
        std::int32_t lValue = 0;
        sdk::SDKRatC rValue;
        std::string text;
    };
    using TagValueList = std::vector<TagValueEntry>;
    std::int32_t GetTagValueList(TagValueList& list, bool onlyWindowIndexed);
    /// The tags read the scan-time values while the panel's prescan runs; a save reads no panel.
    bool IsPanelPrescan() override { return pM->m_bPanelPrescan.load(); }
    /// After a restore: the settings whose side effects hang on other tags are applied again.
    void ReapplyRestoredSettings();
    std::int32_t SetTagValueList(const TagValueList& list, bool onlyWindowIndexed);
    std::int32_t DumpTagValueList(const TagValueList& list);

    // ---- the dialogs' names ----
    virtual const char* GetAddonDialogName() { return "ADDONDIALOG"; }
    virtual const char* GetAddonPreviewDialogName() { return "ADDONPREVIEWDIALOG"; }
    virtual const char* GetAddonTextCounterDialogName() { return "ADDONTEXT_COUNTERDIALOG"; }

    // ---- the still-image thread ----
    struct StiRequest;
    struct StiStart;
    static DWORD WINAPI StiThread(void* start);
    /// Sends a lock or unlock to the still-image thread and waits up to 60000 ms (else -4630).
    void PostStiRequest(bool lock);

    // ---- what the tags ask of the driver ----
    sdk::SDKDriverBaseC& TagBase() override { return *this; }
    tags::DriverTags& ModelTags() override { return *m_pTags; }
    model::DriverMembersC& Members() override { return *pM; }
    /// The scan panel hears of a changed setting; without a panel object there is none to tell.
    void SendSettingsToPanel(std::uint16_t id, std::int32_t code) override;
    /// The model flags (key 11100): feeder bit 0x4, flatbed bit 0x1, the flatbed not offered
    /// while spread-size scanning is on in a started driver with its device open.
    std::uint32_t GetSpreadSizeMode(bool& feeder, bool& flatbed, bool checkSpread) override;

    // ---- measuring a document for a custom page size ----
    std::int32_t MeasureDocumentPixels(std::int32_t& width, std::int32_t& length) override;

    // ---- shading and gamma data of the driver (shading/) ----
    using ShadingRecord = vlm::filter::ShadingDataBlock;
    using GammaRecord = vlm::filter::GammaRecord;
    /// A resolution of the shading list; the list ends at a zero denominator.
    struct ShadingResolution {
        std::int32_t numerator, denominator;
    };
    /// The resolutions at which shading data is held; none in the common driver.
    virtual const ShadingResolution* GetShadingCache();
    /// True on the first call of the process in the common driver.
    virtual bool HasShadingChanged();
    virtual bool IsFirstShadingRead() { return false; }
    /// Refreshes the model data block's shading record from the file or the device.
    virtual bool UpdateShadingData();
    /// Reads every plane of `record` at `resolution`; a failed read throws on.
    virtual std::int32_t ReadShadingSide(ShadingRecord* record, const sdk::SDKRatC& resolution,
                                         bool fromDevice);
    /// The bytes that one shading read at `resolution` delivers.
    virtual std::uint32_t ShadingReadBytes(const sdk::SDKRatC& resolution);
    /// A new deep copy, or null when the record itself cannot be had (-4500 for a plane).
    virtual ShadingRecord* CopyShadingData(const ShadingRecord* record);
    /// Frees and clears the planes (not the record); -4523 for a null record.
    virtual std::int32_t FreeShadingData(ShadingRecord* record);
    /// A new table of gamma table type 0 to 9 (-4408 otherwise), from the gamma tags.
    virtual std::uint8_t* GetGammaTable(std::int32_t type);
    /// The five gamma tables of the current side in the model data block, made anew.
    virtual void BuildSideGammaTables();
    /// A new deep copy, or null when every plane is null.
    virtual GammaRecord* CopyGammaData(const GammaRecord* record);
    /// Frees and clears the five planes (not the record); -4523 for a null record.
    virtual std::int32_t FreeGammaColorData(GammaRecord* record);
    /// The model's shading read splits the samples into byte planes; the common one does not.
    virtual void SplitShadingBytes(std::uint8_t* data, std::uint32_t length) {
        (void)data, (void)length;
    }

    // ---- the end of a page's processing (filter/PageProcessingFinish) ----
    /// A tag message for the filter thread, carried through the scan queue.
    void PutPageSideTag(std::uint16_t tag, std::int32_t value);
    /// Releases the page that the device keeps of the first or the second side.
    void ReleaseKeptSide(bool first);
    void ResetAfterAutoSize();
    void SettleAutoSizeResult();
    void SettleDirection();
    void FinishDeskewRecords();
    /// The page-finish steps of a page that is not a separator sheet.
    void FinishUnseparatedPage(bool second);
    void FinishPageType();
    void ClearMultiWindowDetection();

    // ---- spread size and the kept sheet (filter/SpreadSize) ----
    /// Reads the kept sheet into the page buffers; 1 when pages came from a re-read.
    virtual std::int32_t ReceiveKeptPages(std::int32_t mode, const vlm::DefaultParamBlock* reread,
                                          vlm::filter::CFilterParams* list);
    /// One buffer's data (the current side's, or in mode 9 the other side's) as a filtered page.
    virtual void FilterScannedPage(std::int32_t mode, const vlm::DefaultParamBlock* reread,
                                   PageImageBufferC* buffer, vlm::filter::CFilterParams* list,
                                   bool final);
    virtual void FilterBothSides(std::int32_t mode, const vlm::DefaultParamBlock* reread);
    /// The front's and the back's images side by side in the front buffer.
    virtual void JoinFrontAndBack(std::int32_t code);
    virtual void FilterPageAtDeviceWidth(vlm::filter::CFltParam block, PageImageBufferC* buffer);
    virtual void FilterPageAtScanArea(vlm::filter::CFltParam block, PageImageBufferC* buffer);
    /// The Dither tag's third entry, or text enhancement of mode 2: two images are binarised.
    bool IsTwoImageBinarization();
    PageImageBufferC* SideBuffer(bool front);
    /// Reads one side's page whole into its buffer unless it holds one.
    void ReceiveSide(bool front);
    void FilterKeptPageAt(vlm::filter::CFltParam block, PageImageBufferC* buffer, bool deviceWidth);
    void SpreadSideWithAutoSize(bool front, std::int32_t code, vlm::filter::CFilterParams* list);
    void SpreadResampledWithAutoSize(vlm::filter::CFilterParams* list);
    /// The joined page once more through the page pipeline, which turns it.
    void TurnJoinedPage(PageImageBufferC& front);
    /// Before a prescan: a new parameter-set list with the hole-removal set, re-read by the
    /// multi-scan; `list` is what is left of it (null when the multi-scan consumed it).
    virtual void DeleteHoleProc(vlm::filter::CFilterParams*& list);
    /// Re-reads the kept sheet for every hole-removal set and filters the side with the list.
    /// Not called by this driver.
    virtual void SpreadSizeAndDeleteHole(std::int32_t mode, std::int32_t context,
                                         vlm::filter::CFilterParams* list, bool front);
    /// The kept page read again through the buffer's file and filtered with hole removal into
    /// the current side's buffer. Not called by this driver.
    virtual void ReadAndFilterKeptPage(vlm::filter::CFilterParams* list);
    /// Whether the device's own blank skip can serve the page, with the page's parameter sets.
    /// Not called by this driver.
    virtual bool CanUseDeviceBlankSkip(const vlm::filter::CFilterParams* list = nullptr);
    /// Re-scans the kept sheet at `requirement` into `buffer`; a complete page is no error.
    void ReadKeptSheet(const ImageRequirement& requirement, PageImageBufferC& buffer,
                       vlm::filter::CFilterParams* list);

    // ---- automatic colour detection (filter/AutoColor) ----
    /// Makes the batch's page-type detector, once.
    void CreateAutoColor();
    /// Whether the detector lets the current window's image reach the host; true without one.
    bool IsPageTypeWindowDelivered();
    /// The sheet is done: the detector forgets its answer.
    void FinishAutoColorPage();
    /// The detector's software decision: the sheet's image, re-scanned or read whole and filtered,
    /// into a page buffer; and the held page filtered once more with the other window's place.
    /// This model decides by the scanner's answer and never calls them.
    bool GetAutoColorImage();
    bool FilterAutoColorOtherWindow();
    /// The page buffer that holds a page, the front one first; null when neither does.
    PageImageBufferC* HeldAutoColorBuffer();
    void MakeAutoColorParams(vlm::filter::CFltParam& page);

    // ---- operation-panel keys (filter/PanelKeys) ----
    /// The separation state becomes "separate at the next page".
    void SetNextPageSeparation();

    // ---- what the image-processing tags ask of the driver ----
    std::int32_t ExchangePanelNotify(std::int32_t on) override {
        return m_lPanelNotify.exchange(on);
    }
    void RecomputeScanLock() override { GetScanLockState(true); }
    std::vector<HWND> OpenDialogWindows() override {
        std::vector<HWND> windows;
        for (const OpenDialogTable::Entry& e : m_OpenDialogs.entries)
            if (e.hWnd) windows.push_back(e.hWnd);
        return windows;
    }
    std::int32_t GetOpenDialogKind(HWND dialog) override {
        for (const OpenDialogTable::Entry& e : m_OpenDialogs.entries)
            if (e.hWnd && e.hWnd == dialog) return e.kind;
        return 0;
    }

    // ---- state ----
    /// The 293 tag members, made with the driver and registered in the order of its tag array.
    std::unique_ptr<tags::DriverTags> m_pTags;
    CRITICAL_SECTION PanelRecordLock;
    OpenDialogTable m_OpenDialogs;
    sdk::SDKQueueC m_qExtInfo;                          // tag messages parked by the filter thread
    std::unique_ptr<vlm::CRegistryKey> m_lpregGeneral;  // the user's General key, while started
    HANDLE m_hStiThread = nullptr;
    DWORD m_dwStiThreadId = 0;
    HANDLE m_hStiReady = nullptr;
    DWORD m_dwCustomFilterThreadId = 0;
    HANDLE m_hFilterThreadDup = nullptr;
    CRITICAL_SECTION m_FilterThreadLock;
    std::int32_t m_lFilterWindowCount = 0;
    std::atomic<std::int32_t> m_lPanelNotify{1};
    bool m_bDeviceLocked = false;   // this driver holds the once-per-scan lock
    bool m_bThreadLocked = false;   // the outermost lock went through the still-image thread
    bool m_bStiConnection = false;  // a still-image connection ("STI - ...") is open
};

/// The open model drivers of the process, for code that has no driver pointer.
class DriverList {
public:
    static void Add(SDKDriverC* driver);
    static bool Remove(SDKDriverC* driver);
    static bool Contains(SDKDriverC* driver);
    static SDKDriverC* FindByTimer(UINT_PTR timer);
    static SDKDriverC* Newest();
    static std::int32_t Count();
    static void Clear();
};

/// The text shown for a hardware error (-4431) of number `number`, from the maker's error library
/// or a formatted default. With `out` (at least 256 characters) the text goes there and its length
/// is returned; without, the length of the text plus 1.
std::int32_t GetHardwareErrorText(SDKDriverC& driver, std::int32_t number, char* out);

/// The "FileVersion" text of wnaspi32.dll, cut to `size` with its terminator; false when the
/// library, its version resource or the text is missing.
bool GetAspiFileVersion(char* text, std::int32_t size);

}  // namespace model
