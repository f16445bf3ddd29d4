/*
 * Gives the tests a scan front end: it copies a scripted source into the manager's folder, loads
 * it with its script, creates an owner window and attaches a scan object to it. The scan's
 * messages reach the window procedure, which finds the rig through a global pointer and records
 * pages, their outcome and the batch's end. A test starts a scan, pumps messages until the batch
 * ends, then reads the recorded copies. Since the pointer is shared by the process, messages go to
 * the rig built last.
 */
#include "ClientRig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

namespace rig {
namespace {

constexpr const char* kWindowClass = "TwainClientTestMain";
constexpr const char* kScannerSource = "Velmo QX-410 TWAIN";
Rig* g_rig = nullptr;

std::string SourceFolder() {
    char folder[MAX_PATH] = {};
    ::GetWindowsDirectoryA(folder, MAX_PATH);
    return std::string(folder) + "\\twain_32\\";
}

/// The installation's scanner source steps aside while a scripted source stands in under its
/// name: the manager would otherwise open whichever of the two it lists first.
void SetInstalledSourceAside() {
    const std::string installed = SourceFolder() + "Velmo\\VelmoQX410.ds";
    ::MoveFileExA(installed.c_str(), (installed + ".aside").c_str(), MOVEFILE_REPLACE_EXISTING);
}

}  // namespace

ScriptedScript EmptyScript() {
    ScriptedScript script{};
    std::strcpy(script.productName, kScannerSource);
    script.uiClose = 1;
    return script;
}

ScriptedPage MakePage(int width, int length, std::int16_t pixelType) {
    ScriptedPage page{};
    page.width = width;
    page.length = length;
    page.pixelType = pixelType;
    page.bitsPerPixel = pixelType == TWPT_RGB ? 24 : pixelType == TWPT_GRAY ? 8 : 1;
    // Seven does not divide the usual page heights, so the last chunk is short: 20 rows make
    // chunks of 7, 7 and 6.
    page.rowsPerChunk = 7;
    page.resolution = 200;
    return page;
}

void AddCap(ScriptedScript& script, ScriptedCap cap) { script.caps[script.capCount++] = cap; }

HMODULE InstallSource(const char* fileName, const ScriptedScript& script) {
    char staged[MAX_PATH] = {};
    if (!::SearchPathA(nullptr, "ScriptedSource.ds", nullptr, MAX_PATH, staged, nullptr))
        return nullptr;
    // The comparison is exact, so a second source whose name differs in case leaves the installed
    // one where it is.
    if (std::strcmp(script.productName, kScannerSource) == 0) SetInstalledSourceAside();
    const std::string target = SourceFolder() + fileName;
    ::CreateDirectoryA(SourceFolder().c_str(), nullptr);
    // Windows locks the file of a loaded module, so a source still loaded is not copied again;
    // loading it below just adds a reference.
    if (!::GetModuleHandleA(target.c_str())) ::CopyFileA(staged, target.c_str(), FALSE);
    HMODULE module = ::LoadLibraryA(target.c_str());
    if (!module) return nullptr;
    // The script is handed over inside this process: a later load of the same path shares this
    // module and therefore its script.
    auto setup = reinterpret_cast<ScriptedSetupProc>(
        reinterpret_cast<void*>(::GetProcAddress(module, "ScriptedSetup")));
    if (setup) setup(&script);
    return module;
}

Rig::Rig(const ScriptedScript& script, lmr::ClientVariant variant) {
    m_source = InstallSource("ScriptedSource.ds", script);
    // A constructor cannot use ASSERT_TRUE, which returns from the function, so a missing source
    // is recorded and construction goes on.
    EXPECT_TRUE(m_source) << "the scripted source is not staged";
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = ::GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kWindowClass;
    ::RegisterClassA(&windowClass);
    m_window = ::CreateWindowExA(0, kWindowClass, "Owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200,
                                 nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
    // Set before the scan object exists, so that messages sent during its construction already
    // find the rig.
    g_rig = this;
    m_scan = std::make_unique<lmr::CScan>(m_window, variant);
}

Rig::~Rig() {
    // The scan object ends first, while the window and g_rig can still serve its last messages;
    // the source's library goes last.
    m_scan.reset();
    ::DestroyWindow(m_window);
    g_rig = nullptr;
    if (m_source) ::FreeLibrary(m_source);
}

std::vector<ScriptedEvent> Rig::Events() const {
    auto events = reinterpret_cast<ScriptedEventsProc>(
        reinterpret_cast<void*>(::GetProcAddress(m_source, "ScriptedEvents")));
    std::vector<ScriptedEvent> out(kScriptedMostEvents);
    out.resize(events ? events(out.data(), kScriptedMostEvents) : 0);
    return out;
}

int Rig::WaitForBatchEnd(DWORD ms) {
    const DWORD until = ::GetTickCount() + ms;
    // The signed difference survives the tick counter's wrap: until 0x10 and now 0xFFFFFFF0 leave
    // 32 ms. An end that came before the call is answered at once.
    while (m_batchEnd < 0 && static_cast<LONG>(until - ::GetTickCount()) > 0) {
        MSG message;
        while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageA(&message);
        }
        if (m_batchEnd < 0) ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    // Resetting to -1 makes the next call wait for a new batch.
    return std::exchange(m_batchEnd, -1);
}

void Rig::Pump(DWORD ms) {
    const DWORD until = ::GetTickCount() + ms;
    while (static_cast<LONG>(until - ::GetTickCount()) > 0) {
        MSG message;
        while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageA(&message);
        }
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

void Rig::OnPage(lmr::PageReply& reply, lmr::PageRecord& page) {
    ++m_pageMessages;
    Delivered copy;
    // The copied record still holds the page's own pointers, so pixels, bitmap and barcodes are
    // copied separately below.
    copy.record = page;
    if (page.image.lpImage && page.image.bufferSize)
        copy.pixels.assign(page.image.lpImage, page.image.lpImage + page.image.bufferSize);
    if (page.nativeImage) {
        const auto* bytes = static_cast<const std::uint8_t*>(::GlobalLock(page.nativeImage));
        copy.dib.assign(bytes, bytes + ::GlobalSize(page.nativeImage));
        ::GlobalUnlock(page.nativeImage);
    }
    if (page.barcodes) {
        for (std::uint32_t i = 0; i < page.barcodes->count; ++i) {
            copy.barcodeTypes.push_back(page.barcodes->records[i].type);
            copy.barcodeTexts.push_back(page.barcodes->records[i].text);
        }
    }
    m_pages.push_back(std::move(copy));
    if (m_askText) {
        reply.ask = 1;
        reply.yes = 1;
        // The bare pointer is passed on, so the test's string must outlive the batch.
        reply.text = m_askText;
        reply.caption = "Question";
    }
    // The count runs over the rig's whole life, not per batch; 0 switches the stop off.
    if (m_stopAfter && static_cast<int>(m_pages.size()) == m_stopAfter) {
        if (m_stopWithCancel)
            m_scan->ScanCancel();
        else
            m_scan->ScanStop();
    }
}

LRESULT CALLBACK Rig::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Rig* rig = g_rig;
    if (rig) {
        switch (message) {
        case lmr::kPageMessage:
            rig->OnPage(*reinterpret_cast<lmr::PageReply*>(wParam),
                        *reinterpret_cast<lmr::PageRecord*>(lParam));
            return 0;
        case lmr::kPageDoneMessage: {
            ++rig->m_pageDoneMessages;
            auto* page = reinterpret_cast<lmr::PageRecord*>(lParam);
            // The outcome goes to the page recorded last, so this message must come before the
            // next page's.
            if (!rig->m_pages.empty()) rig->m_pages.back().record.failed = page->failed;
            rig->m_scan->ReleaseImage(page->nativeImage);
            return 0;
        }
        // Answered here because the default handling would destroy the window.
        case WM_CLOSE:
            rig->m_closeWParam = static_cast<int>(wParam);
            return 0;
        case lmr::kBatchEndMessage:
            rig->m_batchEnd = static_cast<int>(wParam);
            ++rig->m_batchEnds;
            return 0;
        default:
            break;
        }
    }
    return ::DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace rig
