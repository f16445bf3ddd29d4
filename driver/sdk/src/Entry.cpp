// VidOdez, the driver module's one logic entry, and the module-wide pieces around it: the load
// hook, the out-of-memory handler, error texts and the error box.

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <string_view>

#include "common/CodePage.h"
#include "common/Interaction.h"
#include "sdk/DialogEngine.h"
#include "sdk/Driver.h"
#include "sdk/Entry.h"
#include "sdk/Errors.h"
#include "sdk/Messages.h"
#include "sdk/Settings.h"
#include "sdk/Trace.h"

namespace sdk {

HINSTANCE g_hModule = nullptr;

namespace {

HMODULE g_richEdit = nullptr;
bool g_inErrorText = false;  // a lookup that comes back into the driver finds no text

/// The caption of the driver's boxes, translated when a driver has a translation for it.
std::string ErrorCaption(SDKDriverBaseC* driver) {
    return driver ? driver->Localize("RIRAZ Error") : std::string("RIRAZ Error");
}

int OnNoMemory(std::size_t size) {
    char text[160];
    std::snprintf(text, sizeof text, "RIRAZ: Out of Memory (allocation size %d)",
                  static_cast<int>(size));
    qx::ShowMessageBox(nullptr, qx::Widen(text).c_str(), L"RIRAZ Error", MB_ICONINFORMATION);
    return 0;
}

/// The process's new-handler: shows its box, then lets the allocation fail with bad_alloc (a
/// handler that returned would be called again for ever). It stays installed, so that every
/// later failure is shown as well; an allocation that fails while the box is being made fails
/// at once instead of showing a box of its own.
void SDKNewHandler() {
    static thread_local bool showing = false;
    if (!showing) {
        showing = true;
        try {
            OnNoMemory(0);
        } catch (...) {
        }
        showing = false;
    }
    throw std::bad_alloc();
}

void __cdecl TraceToDebugger(const char* line, bool) { ::OutputDebugStringA(line); }
std::uint32_t TickMilliseconds() { return ::GetTickCount(); }
std::uint32_t ThreadId() { return ::GetCurrentThreadId(); }
void FaultBox(const char* text, const char* caption) {
    qx::ShowMessageBox(nullptr, qx::Widen(text).c_str(), qx::Widen(caption).c_str(), MB_OK);
}

HANDLE g_traceFile = INVALID_HANDLE_VALUE;
void TraceToFile(const char* line, bool flush) {
    DWORD written = 0;
    ::WriteFile(g_traceFile, line, static_cast<DWORD>(std::strlen(line)), &written, nullptr);
    if (flush) ::FlushFileBuffers(g_traceFile);
}

/// The local date and time as the C library's ctime writes them.
std::string LocalTimeText() {
    const std::time_t now = std::time(nullptr);
    const char* text = std::ctime(&now);
    return text ? text : "";
}

/// A trace that this module wrote: its first line is the load line, as in
/// "   0.000 t2c    UNKNOWN   Driver loaded on Tue Dec 29 06:30:00 2026".
bool IsTraceFile(std::string_view start) {
    const std::string_view line = start.substr(0, start.find('\n'));
    const std::size_t digit = line.find_first_not_of(' ');
    return digit != std::string_view::npos &&
           std::isdigit(static_cast<unsigned char>(line[digit])) &&
           line.find(" UNKNOWN   Driver loaded on ") != std::string_view::npos;
}

/// Reads the trace settings once, before the first driver exists.
void StartTrace() {
    static bool started = false;
    if (started) return;
    started = true;
    SetTraceClock(TickMilliseconds, ThreadId);
    SetFaultReport(FaultBox);
    SetMessageClock(TickMilliseconds);  // the clock of the message start it is compared with
    const std::int32_t mask = GetSetscanInt("Scanner", "SDKDebug", 0);
    const bool append = GetSetscanInt("Scanner", "SDKDebugAppend", 0) != 0;
    const std::string file = GetSetscanFilePath("Scanner", "SDKDebugFile", 260);
    SetTraceMaxLogging(GetSetscanInt("Scanner", "SDKDebugMaxLogging", 0) != 0);
    SetTraceSink(TraceToDebugger);
    if (!file.empty()) {
        g_traceFile = OpenLogFile(file, append, IsTraceFile);
        if (g_traceFile != INVALID_HANDLE_VALUE) SetTraceSink(TraceToFile);
    }
    g_traceMask = mask;
    SDK_TRACE(kTraceAll, "Driver loaded on %s", LocalTimeText().c_str());
}

/// The last line of the trace when the module is unloaded; the file is closed after it.
void EndTrace() {
    SDK_TRACE(kTraceAll, "Driver unloaded on %s", LocalTimeText().c_str());
    if (g_traceFile == INVALID_HANDLE_VALUE) return;
    SetTraceSink(TraceToDebugger);
    ::CloseHandle(g_traceFile);
    g_traceFile = INVALID_HANDLE_VALUE;
}

std::int32_t Load(isis::StackRecord* host, std::int32_t l1) {
    QdInstanceBegin();
    std::set_new_handler(SDKNewHandler);
    StartTrace();
    if (!host) return PIX_ERR_PARAM;
    HGLOBAL memory =
        ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, sizeof(InstanceBlock));
    if (!memory) return PIX_ERR_NOMEM;
    auto* block = static_cast<InstanceBlock*>(::GlobalLock(memory));
    if (!block) {
        ::GlobalFree(memory);
        return PIX_ERR_NOMEM;
    }
    std::memset(block, 0, sizeof *block);
    block->size = sizeof *block;
    block->callback.proc = host->proc;
    block->callback.reserved1 = host->reserved1;
    block->callback.reserved2 = host->reserved2;
    block->callback.block = block;
    host->block = block;
    SDKDriverBaseC* driver = nullptr;
    try {
        driver = CreateDriver();
    } catch (...) {
        driver = nullptr;
    }
    if (!driver) {
        // Nothing of the instance stays behind, and the host keeps no address of it.
        host->block = nullptr;
        ::GlobalUnlock(memory);
        ::GlobalFree(memory);
        QdInstanceEnd();
        return PIX_ERR_NOMEM;
    }
    block->driver = driver;
    block->memory = memory;
    driver->SetInstance(block);
    return driver->HandleMessage(block, PIX_DRV_NDRIVER, l1,
                                 static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(host)));
}

std::int32_t End(InstanceBlock* block, std::int32_t l1, std::int32_t l2) {
    if (!block) return 0;
    SDK_TRACE(kTraceDefault, "beginning of edriver, count = %d",
              static_cast<int>(::GlobalFlags(block->memory) & GMEM_LOCKCOUNT));
    if (SDKDriverBaseC* driver = block->driver) {
        driver->HandleMessage(block, PIX_DRV_EDRIVER, l1, l2);  // its answer is not reported
        delete driver;
    }
    // Every message of the instance is gone with it; what was kept for the next one would
    // otherwise stay with the module, and a host that unloads it would never get it back.
    ReleaseKeptDataMessages();
    HGLOBAL memory = block->memory;
    ::GlobalUnlock(memory);
    ::GlobalFree(memory);
    QdInstanceEnd();
    return 0;
}

}  // namespace

std::int32_t SDKGetErrorText(SDKDriverBaseC* driver, std::int32_t code, char* text) {
    if (code >= 0) return 0;
    std::uint32_t value = static_cast<std::uint32_t>(code);
    const bool plain = (value >> 16) == 0xFFFF;
    if (!driver && !plain)
        value = static_cast<std::uint32_t>(static_cast<std::int16_t>(value >> 16));
    const bool packed = (value >> 16) != 0xFFFF;
    const std::int32_t pix =
        packed ? static_cast<std::int16_t>(value >> 16) : static_cast<std::int16_t>(value);
    // Start from empty texts, so that a refused lookup shows no stale bytes.
    char general[132] = {};
    char detail[256] = {};
    bool hasDetail = false;
    if (!g_inErrorText) {
        g_inErrorText = true;
        // A plain code is looked up without the driver's instance.
        void* block = driver && packed ? driver->Instance() : nullptr;
        if (QdErrorText(0, block, static_cast<std::int32_t>(value), general, sizeof general) < 0)
            general[0] = '\0';
        if (driver && packed) {
            hasDetail = QdErrorText(0, block,
                                    static_cast<std::int32_t>(isis::kDetailCode | (value & 0xFFFF)),
                                    detail, sizeof detail) >= 0;
        }
        g_inErrorText = false;
    }
    general[sizeof general - 1] = '\0';
    detail[sizeof detail - 1] = '\0';
    if (hasDetail) {
        std::snprintf(text, 400, "%s [%s] (%d)", general, detail, pix);
    } else {
        std::snprintf(text, 400, "%s (%d)", general, pix);
    }
    return pix;
}

std::int32_t SDKShowError(SDKDriverBaseC* driver, std::int32_t code) {
    if (code >= 0) return 0;
    char text[400] = {};
    std::int32_t pix = 0;
    std::string caption;
    HWND owner = nullptr;
    if (driver) {
        SDKDriverBaseC::SDKLocaleScopeC scope(*driver);
        pix = SDKGetErrorText(driver, code, text);
        caption = ErrorCaption(driver);
        if (driver->m_Dialog.m_bDialogOpen) owner = driver->m_Dialog.m_hDialogWnd;
    } else {
        pix = SDKGetErrorText(nullptr, code, text);
        caption = ErrorCaption(nullptr);
    }
    qx::ShowMessageBox(owner, qx::Widen(text).c_str(), qx::Widen(caption).c_str(),
                       MB_ICONINFORMATION);
    return pix;
}

std::int32_t VidOdezEntry(void* instance, std::uint32_t message, std::int32_t l1, std::int32_t l2) {
    auto* block = static_cast<InstanceBlock*>(instance);
    message &= 0xFFFF;
    if (message == PIX_DRV_NDRIVER) {
        return Load(reinterpret_cast<isis::StackRecord*>(static_cast<std::intptr_t>(l2)), l1);
    }
    if (message == PIX_DRV_EDRIVER) return End(block, l1, l2);
    SDKDriverBaseC* driver = block ? block->driver : nullptr;
    if (!driver) return 0;
    const std::int32_t result = driver->HandleMessage(block, message, l1, l2);
    if (driver->UnlockAfterMessage()) {
        try {
            driver->UnlockDeviceThrow();
        } catch (...) {
        }
    }
    return result;
}

void LoadRichEdit() {
    if (!g_richEdit) g_richEdit = ::LoadLibraryA("riched32.dll");
}

BOOL ModuleLoadHook(HINSTANCE module, DWORD reason) {
    g_hModule = module;
    // The rich-edit control of the dialogs is loaded by the first dialog (LoadRichEdit), not
    // under the loader lock.
    if (reason == DLL_PROCESS_DETACH) EndTrace();
    if (reason == DLL_PROCESS_DETACH && g_richEdit) {
        ::FreeLibrary(g_richEdit);
    }
    return TRUE;
}

INT_PTR EngineDialogProcedure(HWND dialog, UINT message, WPARAM w, LPARAM l) {
    SDKDialogEngineC* engine = GetDialogEngine();
    return engine ? engine->DialogProcedure()(dialog, message, w, l) : FALSE;
}

}  // namespace sdk
