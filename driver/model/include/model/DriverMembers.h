#pragma once
// The model driver's working state, one block per driver object, reached from the driver as pM.
// It is laid out by subject: each part below is a plain struct, and the block derives from all of
// them, so a field is named pM->m_MaxTransferBytes wherever it was declared. The parts are built in
// the order of the base list and destroyed in reverse.
//
// A field that only one subject uses belongs in that subject's part; add new parts rather than
// growing an unrelated one.

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "common/UniqueHandle.h"
#include "model/Capabilities.h"
#include "model/HostAppInfo.h"
#include "model/PageRecords.h"
#include "model/ScanAreas.h"
#include "model/ScanRecords.h"
#include "FilterProcess/FltPara.h"
#include "FilterProcess/Shading.h"
#include "sdk/Values.h"

namespace vlm {
class VlmLogC;
class VlmPanelC;
}  // namespace vlm

namespace model {

class SDKDriverC;
class PageImageBufferC;
class PageTypeDetector;

/// A time-out that the scan flow arms and polls: a period, its start and whether it runs.
struct ScanTimerC {
    std::uint32_t m_dwPeriod = 10000;
    std::uint32_t m_dwStart = 0;
    bool m_bSet = false;
    void TimerSet(std::uint32_t period) { m_dwPeriod = period; }
    void Start() { m_dwStart = ::GetTickCount(), m_bSet = true; }
    void Clear() { m_dwStart = 0, m_bSet = false; }
    bool Expired() const { return m_bSet && ::GetTickCount() - m_dwStart >= m_dwPeriod; }
};

/// The wait for the panel while pages are fed by hand: what it waits for (the document place),
/// a second one (the place to put back at the batch's end) and a value (the scan event's code).
struct PanelWaitTimerC : ScanTimerC {
    /// Starts the wait for `documentPlace` now; always true.
    bool SetTime(std::int32_t documentPlace, std::int32_t eventCode) {
        m_lDocumentPlace = documentPlace;
        m_lEventCode = eventCode;
        Start();
        return true;
    }
    /// True while the wait runs and its time has not run out; a wait whose time ran out is cleared.
    bool IsWaiting() {
        if (m_bSet && !Expired()) return true;
        Clear(false);
        return false;
    }
    /// Ends the wait; `all` also forgets the place to put back.
    void Clear(bool all = false) {
        m_lDocumentPlace = -1;
        if (all) m_lSavedDocumentPlace = -1;
        m_lEventCode = 0;
        ScanTimerC::Clear();
    }
    std::int32_t m_lDocumentPlace = -1;       // -1: none
    std::int32_t m_lSavedDocumentPlace = -1;  // -1: none saved
    std::int32_t m_lEventCode = 0;
};

/// The device-side resources of the block, kept apart so that its destructor frees them.
struct DriverLocks {
    qx::CriticalSection BatchEndLock;  // stop requests
    // A setting received from the panel against the scan set-up and the prescan's settings file.
    qx::CriticalSection ScanConditionLock;
    // The panel's setting traffic against the prescan's phases; taken before ScanConditionLock.
    qx::CriticalSection PrescanLock;
    qx::CriticalSection m_DeviceLockSection;  // the once-per-scan device lock
    qx::CriticalSection m_SettingsFileLock;
};

/// Transfers and the route of every command.
struct TransferState {
    bool m_bUsedVirtualScanner = false;  // commands go to the virtual scanner
    std::int32_t m_lResidue = 0;         // bytes the last command did not transfer
    std::int32_t m_lLastDiagnostic = 0;  // the device's diagnostic code after a hardware error
    std::int32_t m_lTransferUnit = 1;    // every READ is a whole multiple of it
    std::int32_t m_MaxTransferBytes = 0;
    /// The settings' cap on a pass of a page whose size is not known ahead (the streaming plan).
    std::int32_t m_lNoDefinitionTransferBytes = 1048576;
    std::uint16_t m_wBasicResolution = 1200;
    /// Both halves of the image READ's flag pair: set by the READ, read by size detection.
    bool m_FlagPair[2] = {false, false};
};

/// What the life cycle holds: the scanner's mutexes, the end of the driver, the saved language.
struct LifeCycleState {
    SDKDriverC* m_pCurrentDriver = nullptr;  // the driver handling the current message
    HANDLE m_hProductMutex = nullptr;
    HANDLE m_hDeviceMutex = nullptr;
    HANDLE EndDriverEvent = nullptr;
    volatile bool m_bEndingDriver = false;
    std::uint16_t m_wSavedLanguage = 0;
    UINT_PTR m_uKeepAliveTimer = 0;
    HMODULE m_hVlmCtrl = nullptr;
    char m_szDriverPerms[260] = {};
    char m_szPrescanFile[MAX_PATH] = {};
    bool m_bWriteImage = false;  // debug images of pages, in the temporary folder
};

/// Bookkeeping of the host's messages (stacks, dialogs, TWAIN hosts).
struct DispatchState {
    bool m_bTwainHost = false;  // latched by the first TWAIN query outside a dialog
    bool m_bScanAheadStack = false;
    std::uint32_t m_dwEndOfStackTime = 0;
    std::int32_t m_lPendingStack = 0;
    std::int32_t m_lDialogMode = 0;  // 1 settings, 2 more, 3 extended dialog
    std::int32_t m_lSaveDepth = 0;
    bool m_bAllTagsSaved = false;  // a save of every tag has arrived at least once
    bool m_bNewPageSeen = false;
    volatile bool m_bInScanPages = false;  // the scan thread is inside ScanPages
};

/// Values the device reports, and the tables the tags offer from them.
struct DeviceValues {
    struct Range {
        bool bSupported = true;
        std::int32_t lMin = 1, lMax = 255, lDefault = 128;
    } m_BrightnessRange;
    std::int32_t m_lJpegCompression = 75;
    ServiceDataValues m_ServiceData;
    std::int32_t m_lServiceDataFirst = 0;
    ServiceBlock m_ServiceBlock = {};  // as the last read gave it
    std::int32_t m_lDocumentPlace[4] = {};
    std::int32_t m_DoubleFeedValues[12] = {};
    std::int32_t m_SizeDetection[11] = {};
    std::uint16_t m_wSizeDetectionFlags = 0;
    sdk::SDKRatC m_MaxXResolution{0, 1};
    sdk::SDKRatC m_MaxYResolution{0, 1};
    std::int32_t m_lOverScanMarginMM = 10;
};

/// The operation panel as the driver last saw it.
struct PanelState {
    bool m_bStartKey = false;
    bool m_bStopKey = false;
    bool m_bStopKeyPending = false;
    bool m_bPanelSettingsReceived = false;
    bool m_abPanelKeys[3] = {false, false, false};
    std::uint8_t m_PanelRecord[32] = {};
    std::uint32_t m_dwPanelRecordTime = 0;  // when m_PanelRecord was read; it lives 1000 ms
    bool m_bPanelRecordValid = false;
    // The common panel read's cache: a record younger than its lifetime is answered again.
    PanelKeyState m_PanelKeyCache;
    std::uint32_t m_dwPanelKeyCacheTime = 0;
    std::uint32_t m_dwPanelKeyCacheLifetime = 1000;
    bool m_bPanelKeyCacheValid = false;
    bool m_bKeyLockCapable = false;  // the panel's keys can be locked; nothing sets it here
};

/// A window rectangle in basic-resolution units.
struct WindowRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

/// One side's window in pixels at the scan resolution, and whether its page area is known.
struct PageGeometry {
    std::int32_t x = 0, y = 0, width = 0, length = 0;
    bool areaKnown = false;
};

/// What the common commands leave for the image READ and the scan flow.
struct CommandState {
    // The last window that SET WINDOW sent.
    std::int32_t m_lLastBitsPerPixel = 0;
    std::int32_t m_lLastImageComposition = 0;
    std::int32_t m_lLastCompressionType = 0;  // 0x80 is JPEG
    std::int32_t m_lLastRotation = 0;
    std::int32_t m_lRotation[2] = {};  // front, back
    WindowRect m_WindowRect[2];        // remembered for a page that is sent again
    PageGeometry m_PageGeometry[2];
    std::int32_t m_lPageBitsPerSample = 0;  // captured by the page start
    // Pages made up without a device; the page start fills them.
    std::int32_t m_lSimulationPageSize = 0;
    std::int32_t m_lSimulationDelivered = 0;
    std::int32_t m_lSimulationSourceKind = 0;  // 6: the stored JPEG data
    bool m_bBatchMode = false;                 // the last scan-mode page asked for BATCH
    std::int32_t m_lReSamplingCounterFront = 0;
    std::int32_t m_lReSamplingCounterBack = 0;
    std::int32_t m_PageMargins[4] = {};  // left, top, right, bottom, as the margin read gives them
};

/// The images and objects that the block owns.
struct OwnedObjects {
    PageImageBufferC* m_pPageFrontImageBuffer = nullptr;
    PageImageBufferC* m_pPageBackImageBuffer = nullptr;
    vlm::VlmPanelC* m_pVlmPanel = nullptr;
    void* m_pSimulationImageData = nullptr;
    void* m_lpBatchScanSize = nullptr;
    PageTypeDetector* m_pcAutoColor = nullptr;
};

/// Whether a page is scanned again at the size the scanner reported.
struct ReSamplingSwitch {
    std::int32_t side = 0;
    bool decided = false;
    bool on = false;
    void Clear() { side = 0, decided = false, on = false; }
    void SetOn() { decided = true, on = true; }
    void SetOff() { decided = true, on = false; }
    bool IsOn() const { return decided && on; }
};

/// Where the reads of a re-sampled page stand: two indices and three counts.
struct ReadStateRecord {
    std::int32_t lFirst = -1, lSecond = -1;
    std::int32_t lCounts[3] = {};
    void Reset(bool both) {
        lFirst = -1;
        if (both) lSecond = -1;
        lCounts[0] = lCounts[1] = lCounts[2] = 0;
    }
};

/// A batch separation asked for at the operation panel (m_ScannerSeparation): none, at the next
/// page, or at this page.
enum SeparationState : std::int32_t {
    kSeparationNone = 0,
    kSeparationNextPage = 1,
    kSeparationThisPage = 2,
};

/// The scan flow's per-batch state; StartDriver resets it.
struct ScanFlowState {
    ScannerStateFlags m_ScannerState;
    std::int32_t m_ScannerSeparation = kSeparationNone;
    ScanTimerC m_NoPageTimer;
    PanelWaitTimerC m_ManualFeedPanelWait;
    ImageParameter m_NowImageParameter;
    ImageParameter m_LastImageParameter;
    std::uint32_t EventBusyBits = 0;
    std::int32_t m_lScanEventError = 0;
    bool m_bInPageLoaded = false;
    bool m_bDuplexPage = false;
    bool m_bFrontFirst = true;
    bool m_bVlm_Front = true;
    bool m_bStopRequest = false;
    bool m_bPaperFed = false;
    std::int32_t m_lPreScanMode = 0;
    std::int32_t m_lDetectJobSep = 0;
    std::int32_t m_lDocumentSource = 0;
    bool m_bPageSizeRotatable = false;
    bool m_bDuplexSameSetting = false;
    bool m_bReScanSetup = false;  // a re-scan sets both sides' windows that differ
    std::uint8_t m_ScanRecord152[152] = {};
    ReSamplingSwitch m_ReSamplingSwitch;
    // re-sampling
    RatArea m_ReSamplingArea[2];                              // front, back: x, y, width, length
    const ImageRequirement* m_pCurrentRequirement = nullptr;  // the pass in progress
    bool m_bPageScanAhead = false;      // the page was scanned with scan ahead on
    std::int32_t m_lImageReceived = 0;  // a notice's image has arrived
    qx::CriticalSection m_WindowLock;   // held while the windows of one pass are set
    ReadStateRecord m_ReadState;
    PageImageBufferC* m_pPreScanImageData = nullptr;  // while the panel's prescan runs
};

// ---- the scan flow's batch events, conditions, reads and size detection ----

/// Two flags that belong together, such as "front" and "back" of one page.
struct FlagPair {
    bool first = false, second = false;
    void ClearFirst() { first = false; }
    void ClearSecond() { second = false; }
    void SetBoth() { first = second = true; }
    void SetFirstOnly() { first = true, second = false; }
    void SetSecondOnly() { first = false, second = true; }
    void Clear() { first = second = false; }
    bool First() const { return first; }
    bool Second() const { return second; }
    bool Either() const { return first || second; }
    bool Both() const { return first && second; }
    bool Neither() const { return !first && !second; }
};

/// Three flags of the data block, in order first, second, third.
struct FlagTriple {
    bool first = false, second = false, third = false;
    void ClearFirst() { first = false; }
    void ClearSecond() { second = false; }
    void ClearThird() { third = false; }
    void Clear() { ClearFirst(), ClearSecond(), ClearThird(); }
};

/// The batch separation found on the page: by the panel, the tags or a patch code.
struct BatchSeparationRecord {
    bool bSet = false;
    bool bPatchCode = false;
    std::int32_t lCode = 0;
    std::int32_t lKind = 0;
    void Clear() { *this = BatchSeparationRecord{}; }
};

struct ScanBatchState {
    bool m_bScanBatchFinish = false;  // batch finish runs; stop requests wait for it
    std::uint32_t m_dwScanFlags = 0;  // the running batch's flags
    std::uint32_t m_dwBatchStartTick = 0;
    std::uint32_t m_dwLastPageTick = 0;  // the last page went to the application
    std::int32_t m_lCompression = 0;
    bool m_bSameFrontBackSetting = false;
    std::int32_t m_lScanAheadMaxPages = 0;
    std::int32_t m_lJobSepResult = 0;
    std::int32_t m_lJobSepSource = 0;  // 0 none, 1 panel key, 2 TagBatchPartition
    std::int32_t m_lBatchScanSizeCount = 0;
    std::int32_t m_lLastRotationPage = 0;  // TagRotationPage when the batch sizes were kept
    bool m_bReSamplingNotErase = false;
    bool m_bScanAheadOn = false;
    bool m_bPaperLoaded = false;
    bool m_bEraseAtBatchEnd = false;
    bool m_bBlankPage = false;
    // Marks of the page events.
    bool m_bPageLoadedMark = false;
    bool m_bForwardTagsMark = false;
    bool m_abWindowForwardTagsMark[2] = {false, false};
    std::int32_t m_lBatchPageCount = 0;
    /// Brightness and contrast that the prescan preview leaves for the page start.
    bool m_bPrescanAdjusted = false;
    std::int32_t m_lPrescanBrightness = 0;
    std::int32_t m_lPrescanContrast = 0;
    bool m_bPanelStartMark = false;  // the panel wait saw a page or its start key
    // Blank skip.
    bool m_abBlankSkipDone[2] = {false, false};  // front, back tested for this page
    std::int32_t m_lBlankSkipRead = 0;
    std::int32_t m_lFilterRunMark = 0;
    FlagPair m_PageSidesPending;  // {front, back} still to process
    FlagPair m_PageReadSides;     // {front, back} the current page reads
    std::int32_t m_lScanLockState = 0;
    bool m_bScanLocked = false;
    // Batch separation.
    BatchSeparationRecord m_BatchSeparation;
    bool m_bBatchSepRequested = false;
    bool m_bTwainExecBatchSep = false;
    bool m_bIsisBatchSep = false;
    // Multi-scan.
    const void* m_pMultiScanRecord = nullptr;
    bool m_bBarcodeScan = false;
    // Reads.
    TransferPlan m_TransferPlan[2];  // front, back
    ReadTransferRecord m_TransferInfo;
    // The read-data event's mark: set at its first pass, it keeps m_TransferInfo and the plan;
    // a whole-page read and the batch's start and end clear it.
    bool m_bTransferInfoSet = false;
    LastWindowValues m_LastSetWindow;
    // Sizes the scanner measured.
    SideScanArea m_SideScanArea[2];  // front, back
    DetectedArea CurrentDetectedArea;
    DetectedArea m_SpreadDetectedArea[2];
    RECT DetectedRect[2] = {};                     // units of the measurement page
    RatArea m_HardPaperSizeDetect;                 // left, top, right, bottom margins
    vlm::filter::DeskewInfo m_DeskewInfo[2] = {};  // isPrecise marks a record valid
    sdk::SDKRatC m_ScanAreaOrigin[2];              // x, y of the stored scan area
    std::int32_t m_lSizeDetectUnits = 1200;        // units per inch of the size reports
    sdk::SDKRatC m_MaxPageWidth, m_MaxPageLength;  // inches, answered while not started
    std::int32_t m_lPageLimitWidthPixels = 0;      // the largest page at the highest resolution,
    std::int32_t m_lPageLimitLengthPixels = 0;     // plus one
    /// The text direction that re-sampling recognised on the page.
    struct {
        bool bDone = false;        // the recognition ran
        bool bRecognised = false;  // and found a direction
        std::int32_t lDegrees = 0;
        void Clear() { bDone = bRecognised = false, lDegrees = 0; }
    } m_TextDirection;
};

/// The page events' state: page start, page loaded, read data, forward tags, page finish, stop
/// and the operation-panel wait.
struct PageFlowState {
    HANDLE m_hScanThread = nullptr;  // a real handle of the scan thread while ScanPages runs
    std::int32_t m_lSavedDetectJobSep = 0;
    std::int32_t m_lSavedDocumentPlace = 0;
    bool m_bDocumentPlaceSaved = false;  // this run saved DocumentPlace and puts it back
    bool m_bPatchBatchPartition = false;
    bool m_bTwainBatchSepDone = false;
    bool m_bBatchSepPending = false;
    bool m_bPanelBatchSep = false;
    bool m_bPanelBatchSepDone = false;
    /// The model filter thread ended through an error: the scan thread's puts fail, the panel's
    /// wait and the prescan stop. Cleared when a scan thread starts and when a page is loaded.
    std::atomic<bool> m_bFilterThreadError{false};
    // the page's area in inches
    sdk::SDKRatC m_XPositionInch{0, 1};
    sdk::SDKRatC m_YPositionInch{0, 1};
    sdk::SDKRatC m_ImageWidthInch{0, 1};
    sdk::SDKRatC m_ImageLengthInch{0, 1};
    // forward tags
    std::uint32_t m_dwScannerState = 0;  // the page's filter feature words
    std::uint32_t m_dwScannerState2 = 0;
    std::int32_t m_lLineBytes = 0;        // bytes per line of the page's delivered width
    std::int32_t m_AddonParam[16] = {};   // the page's add-on record; its kind word first
    PagePixelRecord m_ScanAreaLimit;      // largest width and length, page width and length
    ImageTerritory m_ImageTerritory[2];   // front, back
    ImageTerritory m_MarginTerritory[2];  // front, back
    // page finish and stop
    std::int32_t m_lPagesFinished = 0;  // finished without error since page loaded or batch start
    bool m_bStopBatchSent = false;
    bool m_bPanelSettingsPending = false;  // the scan panel sent changed settings
    // the operation-panel wait
    bool m_bPaperSeen = false;
    std::uint32_t m_dwPaperSeenTick = 0;
    bool m_bPanelModeUpdate = false;
};

/// The property tabs that the model adds to the settings sheet.
struct PropertyTabList {
    static constexpr std::int32_t kMaxTabs = 20, kMaxName = 100;
    std::int32_t m_lCount = 0;
    char m_szNames[20][100] = {};
    void Clear();
    /// The new entry's index, or -1 when the list is full; a longer name is cut to 99 characters.
    std::int32_t Add(const char* name);
    /// Appends the names to `out`, separated by "|".
    void Join(std::string& out) const;
};

/// What the window and scan-mode commands send and remember, and the per-page state of the
/// scan-time helpers.
struct WindowCommandState {
    SideImageGeometry m_SideGeometry[2];  // front, back
    SideResult m_AutoSizeResult[2];       // front, back
    std::int32_t m_lBrightnessSteps = 9;
    std::int32_t m_lRemainingPages = 0;   // set at batch start, lowered at each page finish
    std::uint16_t m_wBatchDocuments = 0;  // last MaximumNumberOfDocumentsInBatchMode sent
    std::int32_t m_lScanSource = 0;       // 1 platen (ScanType 2), 2 ScanType 3 to 6, else 0
    PanelKeyState m_PanelKeys;            // the stored panel record; ScanReadPanel clears it
    bool m_bDialogFlag = false;           // settings only: the extended dialog's record said so
    std::int32_t m_lSideXOffset = 0;      // micrometres, signed
    std::int32_t m_lSideXShift[2] = {};   // first, second; pixels
    bool m_abModelFeature[31] = {};
    bool m_bPageProcessingSwitch = false;  // page processing offered (NewDriver)
    std::uint8_t m_bMulti_ReSamplingAutoSizeOnly[50] = {};
    bool m_bRotationRecognised = false;    // a rotation was recognised for the page
    std::int32_t m_lRecognisedAngle = 0;   // its angle: 0, 90, 180 or 270
    std::int32_t m_lTextEnhancedMode = 1;  // defaults of the settings of the same name
    std::int32_t m_lTextEnhancedBrightness = 128;
    std::int32_t m_lTextEnhancedContrast = 4;
};

/// The scanner adjustment program that the maintenance button started, while it runs. Its running
/// flag is the framework's scan-in-progress flag.
struct MaintenanceState {
    PROCESS_INFORMATION m_MaintenanceProcess{};
    HWND m_hMaintenanceFocus = nullptr;  // the window that had the focus at its start
    UINT_PTR m_uMaintenanceTimer = 0;
};

/// The shading references and the two sides' gamma tables that the driver keeps; each page's
/// filter thread gets copies of its own.
struct ShadingGammaState {
    vlm::filter::ShadingDataBlock m_ShadingData{};
    vlm::filter::GammaRecord m_GammaColorData[2]{};  // front, back
    std::uint32_t m_dwLastShadingStamp = 0;          // the stamp the shading data belong to
};

/// What the end of a page's processing reads and clears.
struct PageFinishState {
    bool m_bPageHeld = false;           // the device keeps the page for a re-scan
    bool m_bSecondSideDiscard = false;  // the kept second side is released with the first
    bool m_bPageScanMark = false;       // set by the page-scan step for the page
    std::uint8_t m_MultiWindowDetection[168] = {};
};

/// A spread's sheet: the scanner's page size and whether the two sides are joined yet.
struct SpreadState {
    std::int32_t m_lHardPageWidth = 0;   // basic-resolution units
    std::int32_t m_lHardPageLength = 0;  // basic-resolution units
    bool m_bFrontJoined = false;
};

/// What the panel-key checks keep between pages.
struct PanelKeyCheckState {
    std::uint32_t m_dwSeparationTime = 0;  // tick count of the last separation request
    /// Bilevel windows announced with black as zero: bit 0 odd windows, bit 1 even ones.
    std::uint32_t m_dwPageTypePolarity = 0;
};

/// The on-screen scan panel's side of the block and the prescan run through it (src/panel).
struct ScanPanelFlow {
    /// The panel library's prescan runs: the tags answer their scan-time values meanwhile.
    std::atomic<bool> m_bPanelPrescan{false};
    DWORD m_dwPrescanThreadId = 0;        // the thread that runs its phases; 0 outside one
    bool m_bSendingToPanel = false;       // SendSettingsToPanel runs
    DWORD m_dwPanelVisibleAtDestroy = 0;  // tick count when a visible panel was destroyed
    bool m_bSettingsChangedByPanel = false;
    bool m_bDeviceIdSelection = false;      // the device identifier is being chosen: no panel
    bool m_bExtendedBrightness = false;     // one BrightnessEx instead of the manual tags
    bool m_bExtendedContrast = false;       // one ContrastEx instead of the manual tags
    std::uint32_t m_dwPanelOptionFlag = 0;  // the model's own panel option (0 for the QX-410)
    bool m_bPrescanPreviewReady = false;
    bool m_bPreviewAvailable = false;
    std::int32_t m_lPreviewBrightness = 0;
    std::int32_t m_lPreviewContrast = 0;
};

struct DriverMembersC : DriverLocks,
                        ScanPanelFlow,
                        TransferState,
                        LifeCycleState,
                        DispatchState,
                        DeviceValues,
                        PanelState,
                        OwnedObjects,
                        ScanFlowState,
                        CommandState,
                        ScanBatchState,
                        PageFlowState,
                        WindowCommandState,
                        MaintenanceState,
                        ModelCapabilities,
                        ShadingGammaState,
                        PanelKeyCheckState,
                        PageFinishState,
                        SpreadState {
    DriverMembersC();
    ~DriverMembersC();
    DriverMembersC(const DriverMembersC&) = delete;
    DriverMembersC& operator=(const DriverMembersC&) = delete;

    /// The host program's record from the application-check library.
    HostAppInfo m_AppInfo;
    /// The message log through the panel library, named after the host program.
    std::unique_ptr<vlm::VlmLogC> m_pMessageLog;
    PropertyTabList m_PropertyTabs;

    // ---- the document mode of E_DocumentTag, which this model never offers ----
    bool m_bEDocumentAvailable = false;
};

}  // namespace model
