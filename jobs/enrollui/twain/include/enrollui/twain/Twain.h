#pragma once
// The application side of TWAIN: loads the source manager, opens the scanner's data source by its
// product name, enables it, answers its window messages and pulls images by native, file or
// buffered memory transfer. Every place where an image, a failure or a state change has to go is a
// virtual operation that the scan driver object overrides. All of it runs on the scan thread,
// except where the driver object says otherwise; one source is open per process at a time.

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "twain/Twain.h"

namespace lmr {

/// TWAIN states 1 to 7.
enum TwainState : int {
    kPreSession = 1,
    kSourceManagerLoaded = 2,
    kSourceManagerOpen = 3,
    kSourceOpen = 4,
    kSourceEnabled = 5,
    kTransferReady = 6,
    kTransferring = 7,
};

/// What the engine was doing when an acquisition failed (OnAcquireFailed).
enum AcquireStage : int { kStageSourceManager = 0, kStageSource = 1, kStageEnable = 2 };

/// Window messages the engine and the driver object send for progress (lParam points to a
/// ProgressInfo) and the text ids they carry.
inline constexpr UINT kProgressStart = 0x8005;
inline constexpr UINT kProgressEnd = 0x8006;
inline constexpr UINT kProgressStep = 0x8007;
struct ProgressInfo {
    int textId;
    int total;
    int done;
};

/// The differences of the job runner's build of these classes.
struct ClientVariant {
    /// Also fetch the driver's error text after every image transfer that was cancelled.
    bool fetchErrorOnCancel = false;
    /// Tell the user in a box when image memory cannot be had (the runner's text 356).
    bool reportMemoryFailures = false;
};

/// A capability container as the source returned it, copied whole.
class CapContainer {
public:
    CapContainer() = default;
    CapContainer(TW_UINT16 conType, std::vector<std::uint8_t> bytes);

    TW_UINT16 ConType() const { return m_conType; }
    bool IsEnumeration() const { return m_conType == TWON_ENUMERATION && Valid(); }
    bool IsRange() const { return m_conType == TWON_RANGE && Valid(); }
    bool IsOneValue() const { return m_conType == TWON_ONEVALUE && Valid(); }
    TW_UINT16 ItemType() const;
    /// Items of an enumeration that lie wholly inside the container.
    std::uint32_t NumItems() const;
    std::uint32_t CurrentIndex() const;
    std::uint32_t DefaultIndex() const;
    /// Item `i` of an enumeration read as a 32-bit value of its item type (FIX32 as its raw bits).
    std::int32_t Item(std::uint32_t i) const;
    /// Whole part of FIX32 item `i`.
    std::int32_t FixWhole(std::uint32_t i) const;
    std::string Text(std::uint32_t i) const;
    const TW_RANGE* Range() const;
    const TW_ONEVALUE* OneValue() const;

private:
    bool Valid() const;
    const std::uint8_t* ItemAt(std::uint32_t i) const;

    TW_UINT16 m_conType = 0;
    std::vector<std::uint8_t> m_bytes;
};

/// A FIX32 as a double, and a double as a FIX32 rounded half away from zero to 1/65536.
double Fix32ToDouble(TW_FIX32 value);
TW_FIX32 DoubleToFix32(double value);
std::uint32_t Fix32Bits(TW_FIX32 value);
TW_FIX32 Fix32FromBits(std::uint32_t bits);

class CTwain {
public:
    explicit CTwain(ClientVariant variant = {});
    virtual ~CTwain();
    CTwain(const CTwain&) = delete;
    CTwain& operator=(const CTwain&) = delete;

    // Connection.
    bool LoadSourceManager(bool resolveEntry = true);
    bool IsSourceManagerAvailable();
    bool OpenSourceManager(HWND window);
    bool CloseSourceManager(HWND window);
    bool UnloadSourceManager();
    bool OpenSource(BOOL showError);
    bool SelectSource(HWND window);
    bool EnableSource(HWND window);
    bool EnableSourceUIOnly(HWND window);
    bool DisableSource();
    bool CloseSource();
    bool DropToState(int target, HWND window);
    bool SetupSource(HWND window);
    bool BeginAcquire(HWND window);
    bool TwainMessageHook(MSG* message);
    HWND ResolveWindow(HWND window) const;
    void PumpMessages();

    // Transfers.
    bool EndXfer();
    bool CancelXfers();
    bool StopXfers();

    // Triplets.
    bool DS(TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, void* data);
    bool SM(TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, void* data);
    TW_UINT16 GetConditionCode();

    // Capabilities: reads in state 4 or above, writes in state 4 only.
    bool GetCapCurrent(TW_UINT16 cap, TW_UINT16 itemType, void* out);
    /// 4 for an enumeration whose current index lies inside it, 6 for a range, else 0. The whole
    /// container is handed over in `out` in every case that the source answered.
    int GetCapEnum(TW_UINT16 cap, CapContainer& out);
    bool SetCapOneValue(TW_UINT16 cap, TW_UINT16 itemType, std::uint32_t value);
    bool SetCapFix32(TW_UINT16 cap, double value);
    bool SetCapString(TW_UINT16 cap, const char* text);
    /// Reads a one-value capability as a 32-bit integer of the given item type, sign-extended.
    bool GetCapLong(TW_UINT16 cap, TW_UINT16 itemType, std::int32_t& out);

    // The driver behind the source, reached through the pass-through triplet. Each answers the
    // driver message's result; a refused triplet answers -4523.
    int DriverPassThrough(TW_UINT16 message, std::uint32_t param1, std::uint32_t param2);
    int GetTagLong(int tag, int index, std::int32_t& out);
    int SetTagLong(int tag, int index, std::int32_t value);
    int GetTagAscii(int tag, int length, char* buffer);
    int SetTagAscii(int tag, const char* text);
    int SetTagDefault(int tag);
    int SaveSettingsFile(const char* section, const char* file);
    int RestoreSettingsFile(const char* section, const char* file);
    int GetDriverString(int id, char* buffer);
    bool IsExtImageInfoWanted();

    // The driver's last error as the source reported it.
    void FetchCustomError();
    void GetCustomError(std::string& text, int& code) const;
    void ClearCustomError();

    int State() const { return m_state; }
    const char* ProductName() const { return m_productName.c_str(); }
    void SetProductName(const char* name) { m_productName = name ? name : ""; }
    TW_UINT16 LastReturnCode() const { return m_lastReturnCode; }
    void SetTransferMechanism(int mechanism) { m_transferMechanism = mechanism; }
    int TransferMechanism() const { return m_transferMechanism; }

protected:
    // Overridable steps, in the order of the engine's table.
    virtual bool NegotiateCaps() { return true; }
    virtual bool XferReady(MSG* message);
    virtual bool FileXfer();
    virtual bool MemoryXfer();
    virtual bool NativeXfer();
    virtual void CloseDsRequest();
    virtual bool ReopenSource() { return OpenSource(TRUE); }
    virtual void OnNativeImage(HANDLE image);
    virtual void OnDibReceived(HANDLE image, int failed);
    virtual void OnImageReceived(std::uint8_t* /*buffer*/, int /*failed*/) {}
    virtual std::uint32_t OnMemXferReady(const TW_IMAGEINFO& /*info*/) { return 1; }
    virtual std::uint32_t OnMemXferResize(const TW_IMAGEINFO& /*info*/) { return 0; }
    virtual bool OnJpegChunk(int /*chunk*/, const TW_IMAGEMEMXFER& /*record*/) { return false; }
    virtual std::uint32_t OnJpegGrow(int /*chunk*/, const TW_IMAGEMEMXFER& /*record*/) { return 0; }
    virtual bool OnRowsChunk(int firstRow, const TW_IMAGEMEMXFER& record);
    virtual bool OnRowsGrow(int /*firstRow*/, const TW_IMAGEMEMXFER& /*record*/) { return true; }
    virtual bool OnRow(int /*row*/, const std::uint8_t* /*data*/,
                       const TW_IMAGEMEMXFER& /*record*/) {
        return true;
    }
    /// Where rows of `rowBytes` each from `firstRow` on may be written directly, at most `bytes`
    /// of them (cut to whole rows that fit); null when they must come through the transfer
    /// buffer.
    virtual std::uint8_t* RowsInPlace(int /*firstRow*/, std::uint32_t /*rowBytes*/,
                                      std::uint32_t& /*bytes*/) {
        return nullptr;
    }
    virtual void OnJpegDone(const TW_IMAGEINFO& /*info*/, const TW_IMAGEMEMXFER& /*record*/,
                            int /*chunks*/) {}
    virtual void OnRowsDone(const TW_IMAGEINFO& /*info*/, const TW_IMAGEMEMXFER& /*record*/,
                            int /*rows*/) {}
    virtual void OnMemXferDone(bool /*complete*/) {}
    virtual bool AllocXferBuffer(const TW_SETUPMEMXFER& setup, TW_MEMORY& memory);
    virtual bool ReallocXferBuffer(const TW_SETUPMEMXFER& setup, TW_MEMORY& memory);
    virtual void FreeXferBuffer(TW_MEMORY& memory);
    virtual bool ChooseFile(TW_UINT16 /*format*/, TW_SETUPFILEXFER& /*setup*/) { return true; }
    virtual void OnFileReceived(const TW_SETUPFILEXFER* /*setup*/) {}
    virtual void OnStateChanged(int /*state*/) {}
    virtual void OnAcquireFailed(int /*stage*/) {}
    virtual void OnXferReadyDone() {}
    virtual void OnProgress(UINT /*message*/, int /*textId*/, int /*total*/, int /*done*/) {}
    virtual bool RequestExtImageInfo() { return true; }
    virtual bool BuildBarcodeList() { return true; }

    void SetState(int state);
    /// True when the state reached 7 since the last call of ClearTransferMark.
    bool ReachedTransferring() const { return m_reachedTransferring; }
    void ClearTransferMark() { m_reachedTransferring = false; }
    /// Runs one transfer by the transfer mechanism.
    bool TransferOneImage();

    // Engine fields.
    BOOL m_verbose = 1;
    int m_state = 0;
    int m_savedState = 0;
    TW_IDENTITY m_appIdentity{};
    TW_UINT16 m_lastReturnCode = 0;
    TW_USERINTERFACE m_userInterface{};
    BOOL m_showUI = 1;
    TW_PENDINGXFERS m_pendingXfers{};
    HWND m_parentWindow = nullptr;
    int m_transferMechanism = TWSX_NATIVE;
    HMODULE m_sourceManager = nullptr;
    BOOL m_transferReady = 0;
    BOOL m_bIsShowDSUI = 0;
    BOOL m_closeRequest = 0;
    std::string m_productName;
    std::vector<std::uint8_t> m_extImageInfoRequest;
    HANDLE m_serialEvent = nullptr;  // created by the owner: manual reset, signalled
    CRITICAL_SECTION m_tripletLock;
    std::string m_customErrorText;
    int m_customErrorCode = 0;
    /// An image transfer triplet failed since the flag was last cleared.
    bool m_transferFailed = false;
    /// Bytes of the current JPEG image received so far.
    std::uint32_t m_dataSize = 0;
    ClientVariant m_variant;

private:
    /// `condition` is the condition code that the failed triplet left (it is read only once).
    void ApplyStateChange(bool isSource, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, void* data,
                          bool result, TW_UINT16 condition);
    // The state changes after one triplet: of the source manager, of an image transfer, and of
    // the source's control triplets.
    void ApplyManagerStateChange(TW_UINT16 dat, TW_UINT16 msg, bool result);
    void ApplyTransferResult();
    void ApplyEvent(TW_UINT16 event);
    void ApplyPendingTransfers(TW_UINT16 msg, const TW_PENDINGXFERS* pending, bool result);
    void ApplyUserInterface(TW_UINT16 msg, bool result, TW_UINT16 condition);
    bool SearchSource();
    void OpenFoundSource();
    HANDLE AllocContainer(std::size_t bytes);
    /// Opens what is not open yet and enables the source, for a transfer or for its settings
    /// window only. A failing stage is reported and the session drops back to where it stood.
    bool OpenAndEnable(HWND window, bool settingsOnly);

    // The steps of a buffered memory transfer (MemoryXfer).
    struct MemoryTransfer;
    /// Next: the chunk is taken; Again: ask for the chunk again; Stop: the page ends here;
    /// Abort: the transfer fails as a whole.
    enum class ChunkStep { Next, Again, Stop, Abort };
    /// Asks the source for the next chunk; false when it sent none. `code` is its return code.
    /// Asks for the transfer's set-up and the image, and takes the buffer; false when the source
    /// gives neither, or when the image cannot be taken (the transfer is then told done and
    /// failed).
    bool PrepareMemoryTransfer(MemoryTransfer& transfer);
    /// Takes chunks until the page is done, the source stops or a chunk fails; false when the
    /// transfer must be abandoned.
    bool TransferChunks(MemoryTransfer& transfer);
    bool RequestChunk(MemoryTransfer& transfer, TW_UINT16& code);
    ChunkStep TakeJpegChunk(MemoryTransfer& transfer);
    /// A chunk without rows: the end of the page, or a buffer too small for a row.
    ChunkStep TakeEmptyChunk(MemoryTransfer& transfer, bool finished);
    ChunkStep TakeRowsChunk(MemoryTransfer& transfer);

    bool m_fetchingCustomError = false;
    bool m_reachedTransferring = false;
};

}  // namespace lmr
