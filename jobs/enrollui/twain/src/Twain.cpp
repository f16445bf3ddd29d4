// The engine's connection to the source manager and the source, its triplet wrappers and its
// states.
#include "enrollui/twain/Twain.h"

#include <mbstring.h>

#include <algorithm>
#include <cstring>

#include "Boxes.h"
#include "ScanMessages.h"
#include "common/Format.h"
#include "common/UniqueHandle.h"
#include "enrollui/twain/ScanLog.h"
#include "enrollui/twain/Trace.h"
#include "enrollui/twain/TwainNames.h"

namespace lmr {
namespace {

// One source manager and one source per process, shared by every engine object.
DSMENTRYPROC g_entry = nullptr;
int g_availability = 0;  // 0 not tried, 1 loaded once, -1 failed for good
TW_IDENTITY g_sourceIdentity{};

constexpr const char* kOpenSourceMutex = "Lmr_OpenSource";
constexpr const char* kNoSourceText =
    "Can't use device driver because it used by other application or it isn't installed yet.";

constexpr const char* kStateNames[] = {
    "",
    "1(PRE_SESSION)",
    "2(SOURCE_MANAGER_LOADED)",
    "3(SOURCE_MANAGER_OPEN)",
    "4(SOURCE_OPEN)",
    "5(SOURCE_ENABLED)",
    "6(TRANSFER_READY)",
    "7(TRANSFERRING)",
};

void CopyName(char (&target)[34], const char* text) {
    std::memset(target, 0, sizeof target);
    std::strncpy(target, text, sizeof target - 1);
}

TW_IDENTITY MakeApplicationIdentity() {
    TW_IDENTITY id{};
    id.Version.MajorNum = 1;
    id.Version.MinorNum = 0;
    id.Version.Language = TWLG_USA;
    id.Version.Country = TWCY_USA;
    CopyName(id.Version.Info, "Lumra");
    id.ProtocolMajor = 1;
    id.ProtocolMinor = 9;
    id.SupportedGroups = DG_CONTROL | DG_IMAGE;
    CopyName(id.Manufacturer, "Velmo Electronics Inc.");
    CopyName(id.ProductFamily, "Lumra");
    CopyName(id.ProductName, "Lumra");
    return id;
}

bool SameNameIgnoringCase(const char* a, const char* b) {
    return _mbsicmp(reinterpret_cast<const unsigned char*>(a),
                    reinterpret_cast<const unsigned char*>(b)) == 0;
}

bool IsImageTransfer(TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg) {
    return group == DG_IMAGE && msg == MSG_GET &&
           (dat == DAT_IMAGEMEMXFER || dat == DAT_IMAGENATIVEXFER || dat == DAT_IMAGEFILEXFER);
}

/// Waits for the engine's serialisation event and resets it; sets it again when the scope ends.
class SerialGate {
public:
    explicit SerialGate(HANDLE event) : m_event(event) {
        if (m_event) {
            ::WaitForSingleObject(m_event, INFINITE);
            ::ResetEvent(m_event);
        }
    }
    ~SerialGate() {
        if (m_event) ::SetEvent(m_event);
    }
    SerialGate(const SerialGate&) = delete;
    SerialGate& operator=(const SerialGate&) = delete;

private:
    HANDLE m_event;
};

}  // namespace

CTwain::CTwain(ClientVariant variant)
    : m_appIdentity(MakeApplicationIdentity()), m_variant(variant) {
    ::InitializeCriticalSection(&m_tripletLock);
    std::memset(&g_sourceIdentity, 0, sizeof g_sourceIdentity);
    SetState(kPreSession);
}

CTwain::~CTwain() {
    Trace("CTwain::~CTwain() start");
    Trace("CloseSourceManager() start");
    CloseSourceManager(nullptr);
    Trace("CloseSourceManager() end");
    Trace("UnloadSourceManager() start");
    UnloadSourceManager();
    Trace("UnloadSourceManager() end");
    Trace("DeleteCriticalSection() start");
    ::DeleteCriticalSection(&m_tripletLock);
    Trace("DeleteCriticalSection() end");
    Trace("CTwain::~CTwain() end");
}

void CTwain::SetState(int state) {
    if (state == m_state) return;
    if (m_verbose) {
        if (m_state > kTransferring || state > kTransferring || state < 1) return;
        Trace("%s", kStateNames[state]);
    }
    m_state = state;
    if (state == kTransferring) m_reachedTransferring = true;
    OnStateChanged(state);
}

bool CTwain::LoadSourceManager(bool resolveEntry) {
    if (m_sourceManager && g_entry) {
        SetState(std::max(m_state, static_cast<int>(kSourceManagerLoaded)));
        return true;
    }
    if (m_sourceManager && !resolveEntry) return true;
    if (!m_sourceManager) {
        char folder[MAX_PATH + 1] = {};
        std::string path;
        if (::GetWindowsDirectoryA(folder, MAX_PATH) == 0) {
            const std::string text = qx::Format("GetWindowsDirectory failed %lu", ::GetLastError());
            ShowBox(nullptr, text.c_str(), nullptr, MB_OK);
        } else {
            path = folder;
            if (!path.empty() && path.back() != '\\') path += '\\';
        }
        path += "TWAIN_32.DLL";
        m_sourceManager = ::LoadLibraryA(path.c_str());
        if (!m_sourceManager) {
            const std::string text =
                qx::Format("LoadLibrary(%s) failed %lu", path.c_str(), ::GetLastError());
            Trace("%s", text.c_str());
            ShowBox(nullptr, text.c_str(), nullptr, MB_OK);
            g_availability = -1;
            return false;
        }
    }
    if (!resolveEntry) return true;
    g_entry = reinterpret_cast<DSMENTRYPROC>(
        reinterpret_cast<void*>(::GetProcAddress(m_sourceManager, "DSM_Entry")));
    if (!g_entry) {
        ::FreeLibrary(m_sourceManager);
        m_sourceManager = nullptr;
        g_availability = -1;
        return false;
    }
    g_availability = 1;
    SetState(kSourceManagerLoaded);
    return m_state > kPreSession;
}

bool CTwain::IsSourceManagerAvailable() {
    if (g_entry) return true;
    if (g_availability == 0) {
        LoadSourceManager();
        g_availability = g_entry ? 1 : -1;
    }
    return g_availability == 1;
}

bool CTwain::OpenSourceManager(HWND window) {
    if (m_state < kSourceManagerLoaded && !LoadSourceManager()) return false;
    HWND parent = ResolveWindow(window);
    if (m_state == kSourceManagerLoaded) {
        if (!::IsWindow(parent)) ShowBox(nullptr, "hwnd32 is invalid", nullptr, MB_OK);
        if (!SM(DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent) && m_verbose) {
            Trace("TWAIN:OPENDSM failed");
            ShowBox(nullptr, "TWAIN:OPENDSM failed", nullptr, MB_OK);
        }
    }
    return m_state > kSourceManagerLoaded;
}

bool CTwain::CloseSourceManager(HWND window) {
    CloseSource();
    if (m_state >= kSourceManagerOpen) {
        HWND parent = ResolveWindow(window);
        SM(DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent);
    }
    return m_state < kSourceManagerOpen;
}

bool CTwain::UnloadSourceManager() {
    if (m_state == kSourceManagerLoaded) {
        if (m_sourceManager) ::FreeLibrary(m_sourceManager);
        m_sourceManager = nullptr;
        // The entry point is shared by every engine of the process: it is forgotten only with the
        // module, so that another front end that still holds the manager can close it.
        if (!::GetModuleHandleA("TWAIN_32.DLL")) g_entry = nullptr;
        SetState(kPreSession);
    }
    return m_state == kPreSession;
}

bool CTwain::SearchSource() {
    Trace("Search Twain Driver start");
    TW_IDENTITY found{};
    bool any = false;
    std::memset(&g_sourceIdentity, 0, sizeof g_sourceIdentity);
    if (!SM(DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &g_sourceIdentity)) {
        Trace("SM(DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST,&SourceId); returns FALSE");
    } else {
        do {
            // The last source whose name matches wins.
            if (SameNameIgnoringCase(m_productName.c_str(), g_sourceIdentity.ProductName)) {
                found = g_sourceIdentity;
                any = true;
            }
            std::memset(&g_sourceIdentity, 0, sizeof g_sourceIdentity);
            const bool next = SM(DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &g_sourceIdentity);
            Trace("%.34s", g_sourceIdentity.ProductName);
            if (!next) break;
        } while (true);
    }
    Trace("Search Twain Driver end --> %s", any ? "find driver" : "not find driver");
    g_sourceIdentity = found;
    return any;
}

void CTwain::OpenFoundSource() {
    Trace("SM(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &SourceId) start");
    if (!SM(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &g_sourceIdentity))
        Trace("SM(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &SourceId) failed");
    Trace("SM(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &SourceId) success");
    m_productName.assign(
        g_sourceIdentity.ProductName,
        strnlen(g_sourceIdentity.ProductName, sizeof g_sourceIdentity.ProductName));
}

bool CTwain::OpenSource(BOOL showError) {
    Trace("CTwain:OpenSource ...wait");
    if (m_state >= kSourceOpen) {
        // Open already (every page asks): nothing to search or open, so neither the event nor
        // the mutex that guard a search are taken.
        Trace("CTwain:OpenSource in");
        Trace("%s", m_productName.c_str());
        Trace("CTwain:OpenSource out");
        return true;
    }
    SerialGate gate(m_serialEvent);
    Trace("CTwain:OpenSource in");
    Trace("%s", m_productName.c_str());
    qx::UniqueKernelHandle mutex(::CreateMutexA(nullptr, FALSE, kOpenSourceMutex));
    if (mutex) ::WaitForSingleObject(mutex.Get(), INFINITE);
    if (m_state < kSourceManagerOpen) {
        Trace("state is under SOURCE_MANAGER_OPEN");
        ShowBox(nullptr, "state is under SOURCE_MANAGER_OPEN", "error", MB_OK);
    } else if (m_state == kSourceManagerOpen) {
        if (SearchSource()) {
            OpenFoundSource();
        } else if (showError) {
            ShowBox(nullptr, LookupText(kNoSourceText).c_str(), nullptr, MB_OK | MB_APPLMODAL);
        }
        if (m_state != kSourceOpen) {
            Trace("CTwain:OpenSource ...false  ... source close in");
            DS(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &g_sourceIdentity);
            Trace("CTwain:source close out");
        }
        if (SameNameIgnoringCase(m_productName.c_str(), "Velmo QX-580 TWAIN")) {
            std::int32_t pixelType = -1;
            if (GetCapLong(ICAP_PIXELTYPE, TWTY_UINT16, pixelType)) {
                if (pixelType == TWPT_PALETTE)
                    SetCapOneValue(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB);
                if (pixelType == TWPT_GRAY) SetCapOneValue(ICAP_BITDEPTH, TWTY_UINT16, 8);
                if (pixelType == TWPT_PALETTE || pixelType == TWPT_RGB)
                    SetCapOneValue(ICAP_BITDEPTH, TWTY_UINT16, 24);
            }
        }
    }
    if (mutex) ::ReleaseMutex(mutex.Get());
    Trace("CTwain:OpenSource out");
    return m_state > kSourceManagerOpen;
}

bool CTwain::SelectSource(HWND window) {
    const int entry = m_state;
    if (OpenSourceManager(window)) {
        TW_IDENTITY chosen{};
        SM(DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &chosen);
        std::memset(&chosen, 0, sizeof chosen);
        if (SM(DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &chosen))
            m_productName.assign(chosen.ProductName, strnlen(chosen.ProductName, 34));
    } else {
        OnAcquireFailed(kStageSourceManager);
    }
    return DropToState(entry, window);
}

bool CTwain::EnableSource(HWND window) {
    SerialGate gate(m_serialEvent);
    if (m_state == kSourceOpen) {
        SetCapOneValue(ICAP_XFERMECH, TWTY_UINT16, static_cast<std::uint32_t>(m_transferMechanism));
        m_userInterface.ShowUI = static_cast<TW_BOOL>(m_showUI);
        m_userInterface.hParent = ResolveWindow(window);
        DS(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &m_userInterface);
    }
    return m_state > kSourceOpen;
}

bool CTwain::EnableSourceUIOnly(HWND window) {
    if (m_state != kSourceOpen) return false;
    m_userInterface.ShowUI = static_cast<TW_BOOL>(m_showUI);
    m_userInterface.ModalUI = 1;
    m_userInterface.hParent = ResolveWindow(window);
    // A source that refuses shows no window, so no close request will ever follow.
    if (!DS(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDSUIONLY, &m_userInterface)) return false;
    m_state = kSourceOpen;  // the source stays open while its window is shown
    return true;
}

bool CTwain::DisableSource() {
    SerialGate gate(m_serialEvent);
    if (m_userInterface.hParent) ::BringWindowToTop(static_cast<HWND>(m_userInterface.hParent));
    if (m_state == kSourceEnabled)
        DS(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &m_userInterface);
    return m_state < kSourceEnabled;
}

bool CTwain::CloseSource() {
    m_lastReturnCode = 0;
    if (m_state == kSourceEnabled) DisableSource();
    SerialGate gate(m_serialEvent);
    if (m_state == kSourceOpen) DS(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &g_sourceIdentity);
    return m_state < kSourceOpen;
}

bool CTwain::DropToState(int target, HWND window) {
    if (target < 1 || target > kTransferring) return false;
    while (m_state > target) {
        bool stepped = false;
        switch (m_state) {
        case kTransferring:
            stepped = EndXfer();
            break;
        case kTransferReady:
            stepped = CancelXfers();
            break;
        case kSourceEnabled:
            stepped = DisableSource();
            break;
        case kSourceOpen:
            stepped = CloseSource();
            break;
        case kSourceManagerOpen:
            stepped = CloseSourceManager(window);
            break;
        case kSourceManagerLoaded:
            stepped = UnloadSourceManager();
            break;
        default:
            return false;
        }
        if (!stepped) return false;
    }
    return true;
}

bool CTwain::OpenAndEnable(HWND window, bool settingsOnly) {
    m_savedState = m_state;
    int failedStage = -1;
    if (m_state < kSourceManagerOpen && !OpenSourceManager(window))
        failedStage = kStageSourceManager;
    if (failedStage < 0 && m_state < kSourceOpen && !(OpenSource(TRUE) && NegotiateCaps()))
        failedStage = kStageSource;
    if (failedStage < 0 && !(settingsOnly ? EnableSourceUIOnly(window)
                                          : (m_state >= kSourceEnabled || EnableSource(window))))
        failedStage = kStageEnable;
    if (failedStage >= 0) {
        OnAcquireFailed(failedStage);
        DropToState(m_savedState > 0 ? m_savedState : kPreSession, window);
        return false;
    }
    return true;
}

bool CTwain::SetupSource(HWND window) {
    if (!OpenAndEnable(window, true)) return false;
    m_bIsShowDSUI = 1;
    return true;
}

bool CTwain::BeginAcquire(HWND window) { return OpenAndEnable(window, false); }

HWND CTwain::ResolveWindow(HWND window) const {
    if (window) return window;
    if (m_parentWindow) return m_parentWindow;
    return nullptr;
}

void CTwain::PumpMessages() {
    MSG message;
    while (m_state > kSourceOpen && ::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageA(&message);
    }
}

bool CTwain::TwainMessageHook(MSG* message) {
    if (m_state <= kSourceManagerOpen) return false;
    TW_EVENT event{message, MSG_NULL};
    DS(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
    const bool claimed = m_lastReturnCode == TWRC_DSEVENT;
    switch (event.TWMessage) {
    case MSG_NULL:
        Trace("CTwain:TwainMessageHook::MSG_NULL");
        break;
    case MSG_XFERREADY:
        Trace("CTwain:TwainMessageHook::MSG_XFERREADY");
        m_transferReady = 1;
        XferReady(message);
        OnXferReadyDone();
        break;
    case MSG_CLOSEDSREQ:
    case MSG_CLOSEDSOK: {
        const bool ok = event.TWMessage == MSG_CLOSEDSOK;
        Trace("%s", ok ? "CTwain:TwainMessageHook::MSG_CLOSEOK"
                       : "CTwain:TwainMessageHook::MSG_CLOSEDSREQ");
        m_closeRequest = 1;
        CloseDsRequest();
        m_bIsShowDSUI = 0;
        // A close request in the middle of a scan ends the batch too, or the driver stays busy.
        if (m_transferReady) OnXferReadyDone();
        HWND parent = static_cast<HWND>(m_userInterface.hParent);
        if (parent && parent != ResolveWindow(nullptr))
            ::PostMessageA(parent, WM_CLOSE, ok ? 1 : 0, 0);
        break;
    }
    default:
        Trace("CTwain::TwainMessageHook::Default Message");
        break;
    }
    return claimed;
}

void CTwain::CloseDsRequest() {
    CloseSource();
    Trace("CTwain:m_bIsShowDSUI FALSE");
}

void CTwain::OnNativeImage(HANDLE image) {
    ShowBox(nullptr, "File Making...", nullptr, MB_OK);
    if (image) ::GlobalFree(image);
}

void CTwain::OnDibReceived(HANDLE image, int failed) {
    ::SendMessageA(::GetActiveWindow(), kMsgDibReceived, static_cast<WPARAM>(failed),
                   reinterpret_cast<LPARAM>(image));
}

bool CTwain::DS(TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, void* data) {
    qx::CriticalSectionLock lock(m_tripletLock);
    ScanLogTriplet("CTwain:DS in", dat, msg, data, 0);
    if (m_state < kSourceOpen) {
        Trace("CTwain:DS Not Open");
        return false;
    }
    if (!g_entry) return false;
    m_lastReturnCode = g_entry(&m_appIdentity, &g_sourceIdentity, group, dat, msg, data);
    const TW_UINT16 code = m_lastReturnCode;
    if (TraceWanted()) {
        const char* name = ReturnCodeName(code);
        Trace("%s", name ? name : "TWRC_?");
    }
    bool result = code == TWRC_SUCCESS;
    TW_UINT16 condition = TWCC_SUCCESS;
    if (IsImageTransfer(group, dat, msg) && code == TWRC_XFERDONE) result = true;
    if (dat != DAT_STATUS && dat != DAT_EVENT && code != TWRC_SUCCESS && !m_fetchingCustomError) {
        condition = GetConditionCode();
        m_lastReturnCode = code;
        const bool failed = code == TWRC_FAILURE || code == TWRC_CANCEL;
        const bool runnerCancel =
            m_variant.fetchErrorOnCancel && code == TWRC_CANCEL && IsImageTransfer(group, dat, msg);
        if ((failed && condition == TWCC_DRIVERERROR) || runnerCancel) FetchCustomError();
        m_lastReturnCode = code;
    }
    ApplyStateChange(true, group, dat, msg, data, result, condition);
    ScanLogTriplet("CTwain:DS OUT", dat, msg, data, 1);
    return result;
}

bool CTwain::SM(TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, void* data) {
    qx::CriticalSectionLock lock(m_tripletLock);
    ScanLogTriplet("CTwain:SM IN", dat, msg, data, 0);
    if (!g_entry) return false;
    m_lastReturnCode = g_entry(&m_appIdentity, nullptr, group, dat, msg, data);
    const bool result = m_lastReturnCode == TWRC_SUCCESS;
    if (!result && (msg == MSG_OPENDSM || msg == MSG_CLOSEDSM || msg == MSG_OPENDS)) {
        const char* name = ReturnCodeName(m_lastReturnCode);
        Trace("%s", name ? name : "TWRC_?");
    }
    ApplyStateChange(false, group, dat, msg, data, result, TWCC_SUCCESS);
    ScanLogTriplet("CTwain:SM OUT", dat, msg, data, 1);
    return result;
}

void CTwain::ApplyStateChange(bool isSource, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg,
                              void* data, bool result, TW_UINT16 condition) {
    if (!isSource) {
        ApplyManagerStateChange(dat, msg, result);
        return;
    }
    if (IsImageTransfer(group, dat, msg)) {
        ApplyTransferResult();
        return;
    }
    if (group != DG_CONTROL) return;
    switch (dat) {
    case DAT_EVENT:
        if (msg == MSG_PROCESSEVENT && data) ApplyEvent(static_cast<TW_EVENT*>(data)->TWMessage);
        break;
    case DAT_PENDINGXFERS:
        ApplyPendingTransfers(msg, static_cast<TW_PENDINGXFERS*>(data), result);
        break;
    case DAT_USERINTERFACE:
        ApplyUserInterface(msg, result, condition);
        break;
    case DAT_IDENTITY:
        if (msg != MSG_CLOSEDS) break;
        if (result)
            SetState(kSourceManagerOpen);
        else
            Trace("*** Error ***");
        break;
    default:
        break;
    }
}

void CTwain::ApplyManagerStateChange(TW_UINT16 dat, TW_UINT16 msg, bool result) {
    if (!result) return;
    if (dat == DAT_PARENT && msg == MSG_OPENDSM) SetState(kSourceManagerOpen);
    if (dat == DAT_PARENT && msg == MSG_CLOSEDSM) SetState(kSourceManagerLoaded);
    if (dat == DAT_IDENTITY && msg == MSG_OPENDS) SetState(kSourceOpen);
}

void CTwain::ApplyTransferResult() {
    const TW_UINT16 code = m_lastReturnCode;
    if (code == TWRC_FAILURE) m_transferFailed = true;
    if (code == TWRC_SUCCESS || code == TWRC_XFERDONE || code == TWRC_CANCEL)
        SetState(kTransferring);
}

void CTwain::ApplyEvent(TW_UINT16 event) {
    if (event == MSG_XFERREADY) SetState(kTransferReady);
    if (event == MSG_CLOSEDSREQ) SetState(kSourceEnabled);
}

void CTwain::ApplyPendingTransfers(TW_UINT16 msg, const TW_PENDINGXFERS* pending, bool result) {
    if (msg == MSG_RESET) {
        if (result)
            SetState(kSourceEnabled);
        else
            Trace("*** Error ***");
    } else if (msg == MSG_ENDXFER) {
        if (result) {
            SetState(pending->Count != 0 ? kTransferReady : kSourceEnabled);
        } else {
            if (m_state > kSourceEnabled) SetState(kSourceEnabled);
            Trace("*** Error ***");
        }
    }
}

void CTwain::ApplyUserInterface(TW_UINT16 msg, bool result, TW_UINT16 condition) {
    const TW_UINT16 code = m_lastReturnCode;
    if (msg == MSG_DISABLEDS) {
        if (result) {
            SetState(kSourceOpen);
        } else if (m_closeRequest && condition == TWCC_SEQERROR) {
            SetState(kSourceOpen);
            m_closeRequest = 0;
            Trace("*** Error ***");
        }
    } else if (msg == MSG_ENABLEDS && (code == TWRC_SUCCESS || code == TWRC_CHECKSTATUS)) {
        SetState(kSourceEnabled);
    }
}

TW_UINT16 CTwain::GetConditionCode() {
    TW_STATUS status{};
    const TW_UINT16 saved = m_lastReturnCode;
    bool asked = false;
    if (m_state >= kSourceOpen) {
        asked = DS(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    } else if (m_state == kSourceManagerOpen) {
        asked = SM(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    } else {
        return TWCC_SEQERROR;
    }
    m_lastReturnCode = saved;
    return asked ? status.ConditionCode : TWCC_BUMMER;
}

}  // namespace lmr
