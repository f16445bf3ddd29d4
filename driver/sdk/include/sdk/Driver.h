#pragma once
// SDKDriverBaseC: one driver instance. It owns the tag table (every tag registers itself), the
// callback levels to the next driver of the ISIS stack, the queues that carry page data from the
// scan thread to the host, and the threads of a scan. Its virtual operations are the framework's
// extension points; the model driver overrides those that need the scanner.
//
// The operations live in files by subject: Driver.cpp (construction, services), Dispatch.cpp (the
// message table), TagMessages.cpp, LifeCycle.cpp, PageFlow.cpp, Entry.cpp (VidOdez).

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sdk/Device.h"
#include "sdk/DialogEngine.h"
#include "sdk/Isis.h"
#include "sdk/Messages.h"
#include "sdk/ModelTable.h"
#include "sdk/Queues.h"
#include "sdk/TagModel.h"
#include "sdk/Tags.h"
#include "sdk/engine/ImageQueues.h"

namespace sdk {

class CIPManager;

/// Scan states of the host side.
enum ScanState : std::int32_t { kScanIdle = 0, kScanStart = 1, kScanTags = 2, kScanData = 3 };

/// Flags that ScanPages receives.
inline constexpr std::uint32_t kScanFlagPageStart = 0x2000;
inline constexpr std::uint32_t kScanFlagPageLoaded = 0x1000;
inline constexpr std::uint32_t kAllPages = 0xFFFFFFFF;
/// The room in characters that a host gives for the text of an error code (message 544).
inline constexpr std::size_t kHostTextSize = 128;

/// The scan's part of the driver: the host side's state, the queue chain and the threads.
struct SDKScanFlow {
    std::int32_t m_iScanState = kScanIdle;
    std::uint32_t m_dwScanFlags = 0;
    std::uint32_t m_dwPagesToScan = 1;
    std::uint32_t m_dwNoPageTick = 0;
    std::int32_t m_lPagesCleared = 0;
    SDKMsgC* m_pCurMsg = nullptr;  // the message being handed to the host
    std::int32_t m_lCurBytes = 0;  // its bytes already handed over
    SDKQueueC* m_pAppQueue = nullptr;
    SDKQueueC* m_pFilterIn = nullptr;
    SDKQueueC* m_pFilterOut = nullptr;
    SDKQueueC* m_pCustomIn = nullptr;
    SDKQueueC* m_pCustomOut = nullptr;
    HANDLE m_hFilterThread = nullptr;
    HANDLE m_hCustomThread = nullptr;
    HANDLE m_hScanThread = nullptr;
    HANDLE m_hScanStarted = nullptr;
    HANDLE m_hComDone = nullptr;
    std::uint32_t m_dwLastMsgEndTick = 0;
    std::uint32_t m_dwMsgStartTick = 0;
};

/// The open dialog, as far as the framework tracks it.
struct SDKDialogState {
    HWND m_hDialogWnd = nullptr;
    std::uint32_t m_dwDialogFlags = 0;
    bool m_bDialogOpen = false;
    bool m_bProfileMode = false;
    bool m_bUpdatingControls = false;
    bool m_bDialogFlag = true;
    bool m_bShowTagInfo = false;
    std::int32_t m_nDialogClassUses = 0;
    bool m_bPreviewRefresh = false;  // the preview redraws at its next refresh
    std::string m_szPresetBackup;
};

/// Pointers to the standard tags that the framework reads, found by the driver start. Each is none
/// when the model has no such tag.
struct SDKStandardTags {
    SDKTagBaseC* pSubWindow = nullptr;
    SDKTagBaseC* pScanType = nullptr;
    SDKTagBaseC* pScanOrientation = nullptr;
    SDKTagBaseC* pDataOrientation = nullptr;
    SDKTagBaseC* pSamplesPerPixel = nullptr;
    SDKTagBaseC* pBitsPerSample = nullptr;
    SDKTagBaseC* pMode = nullptr;
    SDKTagBaseC* pCompression = nullptr;
    SDKTagBaseC* pGroup3Options = nullptr;
    SDKTagBaseC* pPhotoMetric = nullptr;
    SDKTagBaseC* pColorReductMethod = nullptr;
    SDKTagBaseC* pScanBitsPerPixel = nullptr;
    SDKTagBaseC* pXResolution = nullptr;
    SDKTagBaseC* pYResolution = nullptr;
    SDKTagBaseC* pUseOldAffects = nullptr;
    SDKTagBaseC* pNopageTimeout = nullptr;
    SDKTagBaseC* pJobSepDetected = nullptr;
    SDKTagBaseC* pDetectJobSep = nullptr;
    SDKTagBaseC* pUnits = nullptr;
    SDKTagBaseC* pPageSize = nullptr;
    SDKTagBaseC* pXPosition = nullptr;
    SDKTagBaseC* pYPosition = nullptr;
    SDKTagBaseC* pImageWidth = nullptr;
    SDKTagBaseC* pImageLength = nullptr;
    SDKTagBaseC* pXPositionInch = nullptr;
    SDKTagBaseC* pYPositionInch = nullptr;
    SDKTagBaseC* pImageWidthInch = nullptr;
    SDKTagBaseC* pImageLengthInch = nullptr;
    SDKTagBaseC* pBrightness = nullptr;
    SDKTagBaseC* pBrightnessAuto = nullptr;
    SDKTagBaseC* pBrightnessManual = nullptr;
    SDKTagBaseC* pContrast = nullptr;
    SDKTagBaseC* pContrastAuto = nullptr;
    SDKTagBaseC* pContrastManual = nullptr;
    SDKTagBaseC* pWindowCountFront = nullptr;
    SDKTagBaseC* pWindowCountBack = nullptr;
    SDKTagBaseC* pModeLimit = nullptr;
    SDKTagBaseC* pDither = nullptr;
    SDKTagBaseC* pPreviewSpeed = nullptr;
};

/// What the scanner offers for the image format, read from the model table at the start. Packed
/// Mode values hold bits per sample in bits 0-7, samples per pixel in 8-15, the palette kind in
/// 16-23 and, for a palette made from colour, the scan bits per pixel in 24-31.
struct SDKFormatCapabilities {
    // The lists that SamplesPerPixel's and BitsPerSample's choices hand out as they stand, shared
    // with those choices: a start makes new lists, and a choice taken before keeps its own. None
    // is an empty list.
    SDKSharedItemsC<SDKLongC> m_SamplesPerPixel;  // 1 and/or 3
    SDKSharedItemsC<SDKLongC> m_GrayBits;         // starts with 1 (black and white)
    SDKSharedItemsC<SDKLongC> m_ColorBits;
    SDKSharedItemsC<SDKLongC> m_StandardGrayBits;
    SDKSharedItemsC<SDKLongC> m_StandardColorBits;
    std::vector<std::int32_t> m_Modes;
    std::int32_t m_nDialogOnlyModes = 0;  // modes at the end of m_Modes
    std::vector<std::int32_t> m_DialogModes;
    /// Bit 0 black and white, bit g-1 gray of g bits, bit 15+g colour of g bits per sample,
    /// 0x20000000 a 4-bit palette, 0xC0000000 an 8-bit palette from colour scanning.
    std::uint32_t m_dwModeMask = 0;
    bool m_bPalette4 = false;            // a 4-bit palette can be made from 1-bit colour
    bool m_bPalette8 = false;            // an 8-bit palette from 2- or 4-bit colour
    bool m_bColor6 = false;              // 6-bit colour scanning (2 bits per sample)
    std::uint32_t m_dwPaletteFlags = 0;  // bit 0 palette output at all, bit 1 optimised palette
    std::vector<std::int32_t> m_Compressions[3];  // per image kind
    bool m_bG3OneD = false, m_bG3TwoD = false, m_bG4 = false;
    bool m_bJbigBw = false, m_bJbigGray = false, m_bJpeg = false, m_bJpegGray = false;
    std::int32_t m_lDevicePhotometric[3] = {0, 1, 1};
    std::vector<std::int32_t> m_Planar;
    bool m_bChunkyColor = false;
    std::int32_t m_lFillOrder = 1;
    std::vector<std::string> m_Dithers;  // item n has the value n + 1
};

/// One resolution description: a range (kind 0: default, minimum, maximum, step), a list (kind 1:
/// the default, then the items) or, for Y only, "as X" (kind 2).
struct SDKResolutionDescription {
    std::int32_t kind = 0;
    std::vector<SDKRatC> values;
    std::int32_t Count() const {
        return values.empty() ? 0 : static_cast<std::int32_t>(values.size()) - 1;
    }
};

/// A page size packed in one word: the numerator in the low 16 bits, the denominator in the high.
std::int32_t PackInches(SDKRatC inches);
SDKRatC UnpackInches(std::int32_t packed);

/// The paper sizes and the window's limits and steps, read from the model table.
struct SDKPageGeometry {
    /// Items {name, packed width, packed length}; the last is "Scanner's Maximum".
    std::vector<SDKAsciiChoiceItemC> m_PageSizes;
    SDKAsciiChoiceItemC m_DefaultPageSize;
    std::string m_szDefaultText;  // the list's default, which DefaultPageSize may replace
    // Limits as measures (inches) and in device pixels; a maximum of 0 pixels is no limit.
    SDKRatC m_MinWidth, m_MaxWidth, m_MinLength, m_MaxLength;
    std::int32_t m_lMinWidthPixels = 0, m_lMaxWidthPixels = 0;
    std::int32_t m_lMinLengthPixels = 0, m_lMaxLengthPixels = 0;
    /// The most pixels along X and along Y; 0 is no limit.
    std::int32_t m_lMaxPixelsX = 0, m_lMaxPixelsY = 0;
    /// Per device axis (0 width, 1 length); a negative step counts bytes.
    std::int32_t m_lPositionStep[2] = {1, 1};
    std::int32_t m_lSizeStep[2] = {1, 1};
};

/// The capability values that the framework reads from the model definition table.
struct SDKCapabilities {
    std::int32_t m_lScanAheadPages = 5;
    std::uint32_t m_dwMaxQueueBytes = 0xFFFFFFFF;
    /// X for black-and-white, gray and colour, then Y for the same.
    SDKResolutionDescription m_Resolutions[6];
    // Brightness and contrast: maxima, the device values for -2, -1 and 0, the automatic values
    // and, per image kind, whether automatic is offered.
    std::int32_t m_lBrightnessMax = 255;
    std::int32_t m_lBrightnessPresets[3] = {150, 128, 115};
    std::int32_t m_lAutoBrightness = 0;
    std::int32_t m_lContrastMax = 255;
    std::int32_t m_lAutoContrast = 0;
    bool m_bAutoBrightnessFor[3] = {true, true, true};
    bool m_bAutoContrastFor[3] = {false, true, true};
    std::int32_t m_lForwardKey3300 = 0;
    bool m_bDataRotation = false;
    std::int32_t m_lRotationRule = 0;
    std::int32_t m_lDeviceWindowRule = 0;
    bool m_bFourBitFlag13500 = false;
    bool m_bFlag15001 = false;
    std::int32_t m_lMaxPages = 500;
    /// The feeder capability word (duplex 0x80, back then front 0x100, back only 0x200, ...).
    std::uint32_t m_dwFeederCaps = 37;
    /// Pages fed by hand: the wait's minimum, maximum and default in seconds.
    std::int32_t m_lManualFeed[3] = {3, 60, 30};
    /// The derived feeder word that the Feeder tag offers, and the scan types offered.
    std::uint32_t m_dwDerivedFeeder = 0;
    std::vector<std::int32_t> m_ScanTypes;
    bool m_bAltOrientationRule = false;
    /// Fast preview per image kind.
    SDKRatC m_FastPreviewResolution[3];
    std::int32_t m_lFastPreviewMode[3] = {};
    // Image processing: capability bits A and B, the mode used with B and the engine selection.
    std::uint32_t m_dwIPBitsA = 0, m_dwIPBitsB = 0;
    std::int32_t m_lIPMode = 1;
    std::int32_t m_lIPEngine = 1;
    bool m_bIPBitsB2 = false;
    SDKFormatCapabilities m_Format;
    SDKPageGeometry m_Geometry;
};

/// Axes of the window operations: X runs across the page (XResolution), Y along it.
inline constexpr std::int32_t kAxisY = 0;
inline constexpr std::int32_t kAxisX = 1;

/// Fills the format capabilities from a model's table.
void ReadFormatCapabilities(const SDKModelTableC& table, SDKFormatCapabilities& format);

/// Whether a packed Mode value is one that the dialogs offer: a palette mode, or black and white,
/// 4- or 8-bit gray, or 24-bit colour.
bool IsStandardMode(std::int32_t mode);

/// The toolkit's context help, as the driver start configures it. This system has no help files.
struct SDKHelpC {
    std::int32_t m_lFlags = 0;
    bool m_bSecondSwitch = false;
    std::string m_szFile;
    std::string m_szModule;
};

/// The four counter values that the scan thread reports (tags 1763, 1770, 1771, 1772).
struct SDKCounters {
    std::int32_t values[4] = {};
};

class SDKDriverBaseC : public virtual SDKDevC, public SDKTagModelC {
public:
    SDKDriverBaseC();
    ~SDKDriverBaseC() override;

    // ---- life cycle (LifeCycle.cpp) ----
    virtual void NewDriver();
    virtual void StartDriver();
    virtual void EndDriver();
    /// Whether a device that matched the model's INQUIRY data is kept.
    virtual bool AcceptDevice(const char* /*expected*/) { return true; }
    /// Whether the feeder capability word stays whole; false clears its bits 2 to 16 when bit 2 is
    /// set.
    virtual bool AcceptFeederOptions(std::uint32_t word) { return (word & 0x4) != 0; }
    virtual void AfterHelpSetup() {}
    /// Readies the device layer (with the identification time-out) unless it is ready.
    void InitDeviceOnce();
    /// Whether the open device answers INQUIRY as model `model`'s table expects.
    bool MatchesModel(std::int32_t model);
    /// Creates the image-processing manager (m_pIPManager), replacing one that exists.
    virtual void CreateImageProcessing();
    virtual void DeleteImageProcessing();

    // ---- message dispatch (Dispatch.cpp) ----
    virtual std::int32_t HandleMessage(InstanceBlock* block, std::uint32_t message, std::int32_t l1,
                                       std::int32_t l2);
    /// The answer of the message's group, or of the next driver for a message that no group
    /// takes.
    std::int32_t Route(InstanceBlock* block, std::uint32_t message, std::int32_t l1,
                       std::int32_t l2);
    // Each group answers its own messages, and nothing for any other.
    std::optional<std::int32_t> HostMessage(std::uint32_t message, std::int32_t l1,
                                            std::int32_t l2);
    std::optional<std::int32_t> DialogMessage(std::uint32_t message, std::int32_t l1,
                                              std::int32_t l2);
    std::optional<std::int32_t> TagMessage(std::uint32_t message, std::int32_t l1, std::int32_t l2);
    std::optional<std::int32_t> LifeCycleMessage(std::uint32_t message, std::int32_t l1,
                                                 std::int32_t l2);
    std::optional<std::int32_t> PageMessage(InstanceBlock* block, std::uint32_t message,
                                            std::int32_t l1, std::int32_t l2);
    std::optional<std::int32_t> ToneMessage(std::uint32_t message, std::int32_t l1,
                                            std::int32_t l2);
    std::optional<std::int32_t> NetworkMessage(std::uint32_t message, std::int32_t l1,
                                               std::int32_t l2);
    /// The message as the next driver of the stack answers it.
    std::int32_t PassDown(std::uint32_t message, std::int32_t l1, std::int32_t l2);
    /// What a tag set answers once the tag took it.
    std::int32_t AfterSet(std::uint16_t id, std::uint32_t message, std::int32_t l1,
                          std::int32_t l2);
    void TraceResult(std::int32_t result);
    void SetNext(const isis::StackRecord* record);
    void GetNext(isis::StackRecord* record) const;
    std::int32_t NewStackPageZone(InstanceBlock* block, std::uint32_t message, std::int32_t l1,
                                  std::int32_t l2);
    std::int32_t EndStackPageZone(InstanceBlock* block, std::uint32_t message, std::int32_t l1,
                                  std::int32_t l2);
    std::int32_t NewData(InstanceBlock* block, std::uint32_t message, std::int32_t l1,
                         std::int32_t l2);
    /// The user text of an error code into `text`, which holds kHostTextSize characters.
    bool GetString(std::int32_t code, char* text);
    void DriverPerms(const char* model, std::uint32_t permissions);
    /// Calls the current callback level; 0 when it is empty or has no callback.
    std::int32_t CallNext(std::uint32_t message, std::int32_t l1, std::int32_t l2);
    bool HasNext() const;

    // ---- the tag messages (TagMessages.cpp) ----
    std::int32_t TagGetLong(std::uint16_t id, std::uint16_t index);
    std::int32_t TagGetLongNE(std::uint16_t id, std::uint16_t index, std::int32_t def);
    RATIONAL TagGetRational(std::uint16_t id, std::uint16_t index);
    void TagGetAscii(std::uint16_t id, std::uint16_t length, char* buffer);
    std::int32_t TagGetLength(std::uint16_t id);
    std::int32_t TagGetTwainInfo(std::uint16_t id);
    void TagSetAscii(std::uint16_t id, const char* text);
    void TagSetLong(std::uint16_t id, std::uint16_t index, std::int32_t value);
    void TagSetRational(std::uint16_t id, std::uint16_t index, std::int32_t numerator,
                        std::int32_t denominator);
    void TagSetLength(std::uint16_t id, std::int32_t length);
    /// A host's set in window 1 is stored again for window -1 when the tag keeps windows below 0:
    /// true (with the Window tag moved to -1) when that second store is due.
    bool BeginWindowMirror(const SDKTagBaseC& tag);
    /// Puts the Window tag back to 1 after the second store.
    void EndWindowMirror();
    std::int32_t TagGetLongDefault(std::uint16_t id, std::uint16_t index);
    RATIONAL TagGetRationalDefault(std::uint16_t id, std::uint16_t index);
    void TagGetAsciiDefault(std::uint16_t id, std::uint16_t length, char* buffer);
    std::int32_t TagGetLengthDefault(std::uint16_t id);
    void TagSetDefault(std::uint16_t id);
    std::uint16_t GetType(std::uint16_t id);
    void TagSaveValue(std::uint16_t id);
    void TagRestoreValue(std::uint16_t id);
    void TagFlushValue(std::uint16_t id);
    std::uint16_t TagGetAffectCount(std::uint16_t id);
    std::uint16_t TagGetAffect(std::uint16_t id, std::uint16_t index);
    std::uint16_t GetChoiceCount(std::uint16_t id);
    std::int32_t GetChoiceFlags(std::uint16_t id);
    std::int32_t GetChoiceLong(std::uint16_t id, std::uint16_t item);
    RATIONAL GetChoiceRational(std::uint16_t id, std::uint16_t item);
    std::string GetChoiceAscii(std::uint16_t id, std::uint16_t item);
    std::uint16_t GetChoiceAsciiLen(std::uint16_t id, std::uint16_t item);
    /// Values that the scan thread queued; each deletes the message.
    void HandleTagLongMsg(SDKMsgTagLongC* message, bool forward);
    void HandleTagRatMsg(SDKMsgTagRatC* message, bool forward);
    void HandleTagAsciiMsg(SDKMsgTagAsciiC* message, bool forward);
    /// Hands a queued tag value of any kind to its handler; false when it is no tag message.
    bool ApplyTagMessage(SDKMsgC* message, bool forward);

    // ---- the page flow (PageFlow.cpp) ----
    void StartPage(bool start);
    std::int32_t PageLoaded(std::int32_t flags);
    void Forward(std::int32_t l1);
    std::int32_t PutData(void* buffer, std::int32_t size);
    std::int32_t ScanAheadClear();
    void ScanAheadClearInternal();
    void ScanAheadClearInternal(SDKQueueC& queue);
    void WaitForScanThreads();
    void EndStackDrain();
    /// Starts the filter threads and the scan thread, consumers first; -4500 when one cannot start.
    void StartThreads();
    /// Asks the model whether a page waits, without starting a scan.
    std::int32_t AskModelForPage();
    static DWORD WINAPI ScanPagesThreadProc(void* driver);
    static DWORD WINAPI FilterThreadProc(void* driver);
    static DWORD WINAPI CustomThreadProc(void* driver);
    void ScanPagesThread();
    /// The scan thread's batch: the message that ends the scan (0 for the scan's end, else the
    /// error), or none when the batch queued its own; `locked` tells whether to unlock after.
    std::optional<std::int32_t> ScanBatchOnThread(bool& locked);

    // ---- scan events: the model driver supplies them; the scan loop calls them ----
    // Each returns normally or throws a driver error code; `flags` are ScanPages' flags.
    virtual void SetScanCancel();
    virtual void SetScanStop();
    /// One batch on the scan thread (the scan loop): drives the events below and puts every
    /// message of the batch on m_DriverQueue. Ends normally, by throwing an error code, or by
    /// throwing 0 after queueing a simulated no-page itself.
    virtual void ScanPages(std::uint32_t pages, std::uint32_t flags);
    virtual void ScanBatchStart(std::uint32_t) {}
    virtual void ScanBatchFinish(std::uint32_t) {}
    /// Whether a page is loaded; throwing -4401 also means none.
    virtual bool ScanPageLoaded(std::uint32_t) { return true; }
    virtual void ScanPageStart(std::uint32_t) {}
    virtual void ScanPageFinish(std::uint32_t) {}
    virtual void ScanPageCleanup(std::uint32_t) {}
    virtual void ScanPageToAppFinish(std::int32_t) {}
    /// Reads the page's data: hands a data message back through `data` (or leaves it null), and
    /// throws -4522 at the page's end (data handed back with it still counts) or -4464 for a
    /// batch separator. The first read of a page calls ScanReadDataFirst.
    virtual void ScanReadData(SDKMsgC** /*data*/, std::uint32_t /*flags*/) {
        throw static_cast<int>(-4522);
    }
    virtual void ScanReadDataFirst(SDKMsgC** data, std::uint32_t flags) {
        ScanReadData(data, flags);
    }
    virtual void ScanCancel(std::uint32_t) {}
    virtual void ScanStop(std::uint32_t) {}
    virtual void ScanForwardTags(std::uint32_t flags);
    virtual void ScanReadPanel() {}
    /// Batch separation (called from the model's events when it found a separator sheet): acts by
    /// the DetectJobSep mode latched at the batch start (m_iDetectJobSep).
    virtual void HandleBatchSep();
    /// The separator's stop mode (tag 4192; mode 1 without the tag).
    virtual void HandleBatchSepStop();
    /// Queues an empty window that only reports a separation, unless one sheet is all that is due.
    virtual void QueueBatchSeparator();
    /// At a sheet's end: delivers the tag messages held back on m_ExtraQueue, setting the
    /// driver's own tags of those ids.
    void ReplayEndOfPage();
    /// The ISIS filter thread's body.
    virtual void FilterPages();
    /// The additional filter thread's body: the framework's copies every message through.
    virtual void CustomFilterPages();
    /// The post filter thread's body: copies every message through. Nothing starts it.
    virtual void PostFilterPages();
    /// The text naming the ISIS filter pipe; empty when no ISIS filter runs.
    virtual std::string GetFilterPipe();
    /// Runs one stored page (`source`, a page of the run time) through "FROMPIXM" into `queue`,
    /// followed by a window done, a next page and a scan done; 0, -4401 without a source, or the
    /// run time's error.
    virtual std::int32_t OpenFilterStack(void* source, SDKQueueC* queue);
    virtual void OnScanThreadStart();
    virtual void OnScanThreadEnd() {}

    // ---- dialogs, presets, gamma: the dialog engine and the model driver supply them ----
    virtual std::int32_t SetDialog(std::int32_t owner, std::int32_t flags);
    virtual void AboutDialog(std::int32_t owner);
    virtual void MoreDialog(std::int32_t owner);
    virtual std::int32_t ConfigureDialog(HWND owner);
    virtual std::int32_t AreaDialog(std::int32_t owner, std::int32_t l2);
    virtual std::int32_t ExtendedDialog(std::int32_t owner, std::int32_t l2);
    virtual std::int32_t WiaDialog(std::int32_t owner, std::int32_t l2);
    /// Runs a modal dialog (its template "%s_%d" with the model's number, else the plain name) or,
    /// with flag 0x80, a property sheet ("pages,caption"); the tag values are saved around it
    /// unless the flags hold 0x20. A cancel answers 0 unless the flags hold 0x4.
    std::int32_t ShowDialog(HWND owner, const char* name, std::uint32_t flags);
    /// Creates a modeless dialog or (0x80) sheet; its window goes into the host's record (which
    /// may be null). -4433 when no dialog could be made, with the opening undone.
    std::int32_t ShowModelessDialog(HWND owner, const char* name, std::int32_t* record,
                                    std::uint32_t flags);
    static INT_PTR CALLBACK ModelessDialogProc(HWND window, UINT message, WPARAM w, LPARAM l);
    /// The modeless clean-up: a modeless dialog's or sheet's pending saves end (the values
    /// restored with `restore`, else committed), the controls are refreshed, the modeless
    /// translation scope closes and the template's exitcancel runs. Nothing without a driver.
    static void EndModelessValues(SDKDriverBaseC* driver, SDKModelessDlgParamsC& params,
                                  bool restore);
    /// The system's text of `code` in a box captioned "Dialog Error" (translated): how a dialog
    /// that failed, or a host that refused a modeless cancel, is told.
    void ShowDialogError(HWND owner, DWORD code);
    // ---- the dialog engine's side of the driver (DialogHooks.cpp) ----
    /// Shows a property sheet through the installed dialog engine (see SDKDialogEngineC).
    std::int32_t ShowPropertySheet(HWND owner, const char* caption, const char* pages,
                                   std::uint32_t flags, bool modeless, std::int32_t* record);
    /// Refreshes every live control; `flag` is the forced-update flag of the refresh.
    void UpdateControls(std::int32_t flag);
    void ClearDialogFlag() { m_Dialog.m_bDialogFlag = false; }
    void DispatchControlCommand(WPARAM command, HWND dialog);
    /// The control with `id` whose window lies in `dialog`; answers whether it takes Enter.
    bool FindFocusedControl(int id, HWND dialog, SDKCustCtrlC** control);
    void SetPageDefaults(HWND window);
    /// Calls the template's "_exitcancel" export with (driver, 0).
    void CallExitCancel(const char* templateName);
    /// The window classes of the controls are registered while at least one dialog holds them.
    void AcquireDialogClasses();
    void ReleaseDialogClasses();
    bool IsHelpAvailable() const { return !m_Help.m_szFile.empty(); }
    virtual std::int32_t SetPageLayout(const char* templateName, std::int32_t position,
                                       const char* caption);
    virtual std::int32_t ParsePageLayout(const char* description);
    virtual std::int32_t OnToolTipNeedText(NMHDR* notification);
    virtual std::int32_t OnDefaults(HWND page, const char* templateName);
    virtual std::int32_t OnCopy(HWND page, const char* templateName);
    virtual std::int32_t ShowHelpTopic(HWND page, const char* topic);
    virtual std::int32_t OnSheetReserved(std::int32_t, std::int32_t) { return 0; }
    /// The sheet's button row: ids left of the separator 0x2112, then those right of it, then 0.
    virtual const std::uint32_t* GetSheetButtons();
    /// The newest live control of the driver's circular control list, or none.
    SDKCustCtrlC* m_pControls = nullptr;

    virtual std::int32_t SendGammaTag(SDKTagBaseC*) { return 0; }
    virtual std::int32_t SendDitherTag(SDKTagBaseC*) { return 0; }
    std::int32_t SendGamma(std::uint16_t id) { return SendGammaTag(&GetTagByID(id)); }
    std::int32_t SendDither(std::uint16_t id) { return SendDitherTag(&GetTagByID(id)); }
    /// Messages 1545 and 1546: the tables' tags are the one named and those 16 (and 48) below it.
    virtual std::int32_t ReadGammaFile(std::uint16_t id, HWND owner);
    virtual std::int32_t ReadDitherFile(std::uint16_t id, HWND owner);
    /// Lets the user pick a gamma table file and fills the table and its count tag; -4526 when
    /// the user cancels. A damaged file changes no tag.
    virtual std::int32_t LoadGammaFile(SDKTagBaseC* table, SDKTagBaseC* count, HWND owner);
    /// The same for a dither pattern; a cancel is thrown.
    virtual std::int32_t LoadDitherFile(SDKTagBaseC* pattern, SDKTagBaseC* rows,
                                        SDKTagBaseC* columns, HWND owner);
    /// -4501 unless `value` is one of the items of the tag's choice; a missing tag accepts all.
    void ValidateLongChoice(SDKTagBaseC* tag, std::int32_t value);
    virtual void TagSaveFile(const char* section, const char* file);
    virtual void TagRestoreFile(const char* section, const char* file);
    virtual void TagSaveFileEx(std::int32_t l1, std::int32_t l2);
    virtual void TagRestoreFileEx(std::int32_t l1, std::int32_t l2);
    virtual std::int32_t GetCounterTags(std::uint16_t length, char* text);
    virtual std::int32_t SetCounterTags(const char* text);
    virtual std::int32_t EndorserPrintString(const char*) { return 0; }
    // Network scanners (Network.cpp): `flags` 0x1 when the user is present to read a box.
    virtual std::int32_t NetworkDialog(HWND owner, std::int32_t flags);
    virtual std::string GetNetworkPages();
    /// Offers the configuration of NetworkLocalConfig under NetworkAddShareName (message 1644).
    virtual std::int32_t NetworkShareScanner(std::int32_t flags);
    /// Withdraws the share named by the text at `l1`, when this driver module offered it.
    virtual std::int32_t NetworkStopSharing(std::int32_t l1, std::int32_t l2);
    /// Adds the remote configuration that the NetworkAdd... tags describe (message 1646).
    virtual std::int32_t NetworkAddConfig(std::int32_t flags);
    /// Deletes the remote configuration selected in NetworkNetworkConfig (message 1647).
    virtual std::int32_t NetworkDeleteConfig(std::int32_t l2);
    /// The folder of this model's presets (it is created when missing).
    virtual std::string GetPresetFolder();
    /// A preset name as a file name: the characters that a file name cannot carry become "_".
    static std::string MakePresetFileName(const std::string& name);
    /// Copies a preset file into the preset folder, never over an existing one; -4683 otherwise.
    virtual std::int32_t ProfileImportFile(const char* path);
    /// Keeps a copy of the preset folder while a dialog edits presets; a copy that fails discards
    /// the backup, so that a restore never deletes presets it cannot give back.
    void BackupPresets();
    void RestorePresets();
    void RemovePresetBackup();
    /// Deletes the plain files of a folder (not those whose names begin with "."); a path that
    /// is empty, shorter than 11 characters, or begins or ends with a backslash is left alone.
    static void DeleteFolderFiles(const std::string& folder);
    /// Saves the current settings as the preset named by ProfileNewName; `parts` 0x1 the
    /// settings, 0x2 the driver's name, 0x4 the description, 0 all (message 1648).
    virtual std::int32_t ProfileSave(std::int32_t parts);
    /// Deletes the preset named by the text at `l2` (message 1649).
    virtual std::int32_t ProfileDelete(std::int32_t l2);
    virtual std::int32_t ProfileImport(std::int32_t l2);
    /// The file of a preset; empty when no path can be formed.
    virtual std::string GetPresetFile(const std::string& name);
    /// 1 when the settings saved in `current` differ from the preset file `preset`, else 0.
    virtual std::int32_t CompareProfileINIFiles(const char* current, const char* preset);
    /// Stores the default settings as "[Default]"; `keepCurrent` puts the current ones back.
    virtual std::int32_t SetDefaultProfileFields(bool keepCurrent);
    /// "[Default]", then the presets of the folder, at most `maximum` names.
    virtual std::vector<std::string> BuildProfileList(std::int32_t maximum);
    virtual std::int32_t ProfileSaveSelected(std::int32_t parts);
    virtual bool ProfileExists(const std::string& name);
    /// The name itself when free, else the name with "[2]", "[3]", ... in place of its number.
    virtual std::string MakeUniqueProfileName(const std::string& name);
    virtual std::int32_t WriteProfileDescription(const char* text, const char* file);
    virtual std::int32_t ProfileLoadSelected();
    virtual std::int32_t DeleteSelectedProfile();
    // What the preset buttons and the new-preset dialog call.
    virtual std::int32_t ProfileNewDialog(HWND owner);
    virtual std::int32_t ProfileDeleteAsk(HWND owner);
    virtual std::int32_t ProfileImportFiles(HWND owner);
    virtual std::int32_t ProfileNewStart(HWND) { return 0; }
    virtual std::int32_t ProfileNewExit(HWND owner);

    // ---- the model and its capabilities ----
    /// The model definition table; the model driver supplies it.
    virtual SDKModelEntry* GetModelTable();
    virtual void SetupFromModelTable();
    /// The Window tag back to window 0.
    virtual void ResetWindow();
    /// The template of a dialog kind (0 settings, 1 more settings, other extended); a model may
    /// declare it a property sheet or change the flags.
    virtual void GetDialogName(std::int32_t kind, std::string& name, bool& sheet,
                               std::uint32_t& flags);

    // ---- window geometry (Geometry.cpp); axes kAxisX and kAxisY ----
    /// Whether the current page size fits the scanner's width (with 5% to spare).
    virtual bool IsPageSizeWithinMax();
    /// Steps in pixels along a device axis (0 width, 1 length); a byte step at least 1 pixel.
    virtual std::int32_t GetPositionStep(std::int32_t deviceAxis);
    virtual std::int32_t GetSizeStep(std::int32_t deviceAxis);
    /// The minimum window size and the maximum extent of an axis, in inches.
    virtual void GetAreaLimits(std::int32_t axis, SDKRatC* minimum, SDKRatC* maximum);
    /// The same in pixels at the axis's resolution, with the steps; any output may be null.
    virtual void GetPixelLimits(std::int32_t axis, std::int32_t* minimum, std::int32_t* maximum,
                                std::int32_t* sizeStep, std::int32_t* positionStep);
    /// The window's position (size false) or size in pixels, from the inch tags.
    virtual std::int32_t GetPixelWindow(std::int32_t axis, bool size);
    /// The same on the device's axes, after the orientations.
    virtual std::int32_t GetDeviceWindow(std::int32_t axis, bool size);
    /// Rebuilds the page-size list and the window limits from the model table.
    void BuildPageSizeList();
    /// BitsPerSample rounded up to a storage width (3 to 4, 5-8 to 8, 9 and more to 16).
    std::int32_t GetStorageBits();
    bool IsIPFeatureAAvailable();
    bool IsIPFeatureBAvailable();
    /// The orientation tags' values; 1 (Portrait) for a tag the driver lacks.
    std::int32_t ScanOrientationValue() const;
    std::int32_t DataOrientationValue() const;

    // ---- services (Driver.cpp) ----
    bool IsImageType(std::int32_t kind);
    std::int32_t GetImageType();
    /// The model can make palette images and PhotoMetric asks for one (3).
    bool IsPaletteImage();
    std::int32_t GetRotationCode();
    /// A driver dialog is open and its flags hold 0x1 (only the first mode), or 0x10 (only the
    /// standard modes).
    bool IsDialogFlag1() const {
        return m_Dialog.m_bDialogOpen && (m_Dialog.m_dwDialogFlags & 0x1);
    }
    bool IsDialogFlag10() const {
        return m_Dialog.m_bDialogOpen && (m_Dialog.m_dwDialogFlags & 0x10);
    }
    /// The mode mask bits that a ModeLimit restriction permits; empty when no restriction is in
    /// force (no ModeLimit tag, its value 0, or a value that keeps every bit of the mask).
    std::optional<std::uint32_t> ModeRestriction();
    /// No ModeLimit restriction, and no dialog open or one whose flags hold 0x40.
    bool IsFullModeList();
    /// Tag 5409, BarcodeEnabled, PatchcodeEnabled, BlackBorderRemoval or Deskew is on.
    bool AnyImageProcessingEnabled();

    // Barcode types: the barcode-type list tag (1692) and the image-processing manager in step.
    /// The manager's selected types become the tag's nonzero elements but 8.
    void SetBarcodeTypesToFilter();
    /// The tag takes the manager's selected types in its order, then 8 when it held 8.
    void GetBarcodeTypesFromFilter();
    /// The driver module's file name without folder and extension ("QX410").
    static std::string GetModuleBaseName();
    std::string GetSettingsSection();
    std::string Localize(const std::string& text) override;
    std::uint32_t CurrentThreadId() const override { return ::GetCurrentThreadId(); }
    void ResetScanArea();
    SDKDevC& Device() { return *this; }
    InstanceBlock* Instance() const { return m_pInstance; }
    void SetInstance(InstanceBlock* block) { m_pInstance = block; }
    bool UnlockAfterMessage() {
        const bool unlock = m_bUnlockAfterMsg;
        m_bUnlockAfterMsg = false;
        return unlock;
    }

    /// Enters the driver's translation context for its scope, nested.
    class SDKLocaleScopeC {
    public:
        explicit SDKLocaleScopeC(SDKDriverBaseC& driver);
        ~SDKLocaleScopeC();
        SDKLocaleScopeC(const SDKLocaleScopeC&) = delete;
        SDKLocaleScopeC& operator=(const SDKLocaleScopeC&) = delete;

    private:
        SDKDriverBaseC& m_driver;
    };

    // ---- the scan loop's state (scan thread; the flags m_bCancel and m_bStop come from others)
    std::int32_t m_iNumberOfPages = 0;  // sides still to scan in the batch; -1 no limit
    std::int32_t m_lPagesScanned = 0;
    bool m_bSimulateNopage = false;  // end after this sheet with a simulated no-page
    bool m_bContinueBatch = false;
    bool m_bContinuePage = false;
    bool m_bSeparatorPage = false;     // the current sheet separates batches
    bool m_bKeepWindowOpen = false;    // the next sheet continues the current window
    std::int32_t m_iDetectJobSep = 0;  // DetectJobSep, latched at the batch start
    std::int32_t m_iWindow = 0;        // 1.. front, -1.. back, 0 with one window only
    HANDLE m_hPostThread = nullptr;    // never started: no post filter thread runs here
    bool m_bFilterRunning = false;
    bool m_bCustomRunning = false;
    bool m_bPostRunning = false;
    SDKQueueC* m_pPostIn = nullptr;
    SDKQueueC* m_pPostOut = nullptr;

    // ---- state ----
    /// The modeless dialog's parameters (made once) and the translation scope it keeps open.
    std::unique_ptr<SDKModelessDlgParamsC> m_pModeless;
    std::unique_ptr<SDKLocaleScopeC> m_pModelessScope;
    std::int32_t m_iModel = -1;  // string-table id of the recognised model
    bool m_bStarted = false;
    bool m_bDeviceInit = false;
    bool m_bCancel = false;
    bool m_bStop = false;
    bool m_bFront = true;
    bool m_bDuplex = false;
    bool m_bCustomFilter = false;
    bool m_bMultiWindow = false;
    std::uint16_t m_wSetError = 0;
    SDKYieldFn m_lpfnYield = nullptr;
    CIPManager* m_pIPManager = nullptr;

    isis::StackRecord m_Stack[4] = {};
    std::int32_t m_iStackLevel = 0;

    SDKWriteDataQueueC m_DriverQueue;
    SDKMaxByteQueueC m_FilterOutQueue;
    SDKMaxByteQueueC m_CustomOutQueue;
    SDKQueueC m_ExtraQueue;

    SDKScanFlow m_Scan;
    SDKDialogState m_Dialog;
    SDKStandardTags m_Std;
    SDKCapabilities m_Caps;
    SDKCounters m_Counters;
    SDKHelpC m_Help;

    using PaintFn = std::int32_t(__stdcall*)(std::int32_t code, std::int32_t zero,
                                             std::int32_t data);
    PaintFn m_lpfnPaint = nullptr;
    std::int32_t m_lPaintData = 0;

protected:
    INT_PTR OnModelessMessage(HWND window, UINT message, WPARAM w, LPARAM l,
                              SDKModelessDlgParamsC& params);
    void CloseModeless(HWND window, SDKModelessDlgParamsC& params);
    /// The end of a modeless dialog's window, on its last message: the record and the driver
    /// forget it, and its translation scope and its use of the dialog classes are given back.
    void ForgetModeless(HWND window, SDKModelessDlgParamsC& params);
    /// The table of model `model`; the framework reads identification and help keys with it.
    SDKModelTableC ModelTable(std::int32_t model) { return SDKModelTableC(GetModelTable(), model); }
    void CacheStandardTags();
    void ConfigureHelp(std::int32_t model);
    /// Opens and identifies the device, showing the configuration dialog once when it is not the
    /// model; answers with the device open and the model known.
    void FindDevice();
    static bool IsConfigurationTag(const char* name);

public:
    /// The name of model `id` from the module's string table (150 upward), or empty.
    static std::string ModelName(std::int32_t id);
    /// The model table of a model, for the tags that try models.
    SDKModelTableC ModelTableOf(std::int32_t model) { return ModelTable(model); }
    bool m_bEnumerating = false;

protected:
    InstanceBlock* m_pInstance = nullptr;
    bool m_bUnlockAfterMsg = false;
    std::int32_t m_nLocaleDepth = 0;
    std::string m_szModule;  // module base name, upper case
    std::uint32_t m_lastLoggedLength = 0;

private:
    /// A page start from the idle state: freezes the tags, reads the panel, sizes the queues and
    /// starts the threads; the scan is then started. A panel that cannot be read leaves it idle.
    void BeginScan(bool start);
};

/// The module that carries the driver: its string resources and exports.
extern HINSTANCE g_hModule;

/// The model's factory: the module that carries a driver defines it.
SDKDriverBaseC* CreateDriver();

/// The text of a negative code ("%s [%s] (%d)" or "%s (%d)"); answers the PIX error, or 0 and
/// writes nothing for a code of 0 or more. `text` holds at least 400 characters.
std::int32_t SDKGetErrorText(SDKDriverBaseC* driver, std::int32_t code, char* text);
/// Shows that text in a box captioned "RIRAZ Error".
std::int32_t SDKShowError(SDKDriverBaseC* driver, std::int32_t code);

/// The PIX error of a message result: its high word, or its low word when the high word is 0xFFFF.
inline std::int32_t PixError(std::int32_t result) {
    const std::int16_t high = static_cast<std::int16_t>(static_cast<std::uint32_t>(result) >> 16);
    return high == -1 ? static_cast<std::int16_t>(result & 0xFFFF) : high;
}

}  // namespace sdk
