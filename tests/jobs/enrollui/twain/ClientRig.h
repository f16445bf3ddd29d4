#pragma once
// A scan front end with a main window, over the scripted data source installed in the source
// manager's folder.

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "enrollui/twain/Scan.h"
#include "twain/ScriptedSource.h"

namespace rig {

/// One page or piece as the main window received it, copied while it was handed over.
struct Delivered {
    lmr::PageRecord record;
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> dib;  // native transfers: the whole bitmap
    std::vector<std::uint32_t> barcodeTypes;
    std::vector<std::string> barcodeTexts;
};

/// A script with the product name of this scanner and no pages.
ScriptedScript EmptyScript();
/// An uncompressed page of `pixelType` (TWPT_GRAY or TWPT_RGB).
ScriptedPage MakePage(int width, int length, std::int16_t pixelType);
void AddCap(ScriptedScript& script, ScriptedCap cap);

/// Installs a scripted source under `fileName` in the manager's folder and answers its module.
HMODULE InstallSource(const char* fileName, const ScriptedScript& script);

class Rig {
public:
    explicit Rig(const ScriptedScript& script, lmr::ClientVariant variant = {});
    ~Rig();

    lmr::CScan& Scan() { return *m_scan; }
    /// Runs the message loop until a batch ends; answers its wParam, or -1 after `ms`.
    int WaitForBatchEnd(DWORD ms = 20000);
    std::vector<Delivered>& Pages() { return m_pages; }
    int PageMessages() const { return m_pageMessages; }
    int PageDoneMessages() const { return m_pageDoneMessages; }
    std::vector<ScriptedEvent> Events() const;
    /// What the owner answers to each page: ask the user, with this text.
    void AskAfterEachPage(const char* text) { m_askText = text; }
    /// Stops or cancels the batch after the page with this number (1-based).
    void StopAfterPage(int page, bool cancel) { m_stopAfter = page, m_stopWithCancel = cancel; }
    int BatchEnds() const { return m_batchEnds; }
    HWND Window() const { return m_window; }
    /// wParam of the last WM_CLOSE that reached the main window, -1 before one.
    int CloseWParam() const { return m_closeWParam; }
    /// Runs the message loop for `ms`.
    void Pump(DWORD ms);

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void OnPage(lmr::PageReply& reply, lmr::PageRecord& page);

    HMODULE m_source = nullptr;
    HWND m_window = nullptr;
    std::unique_ptr<lmr::CScan> m_scan;
    std::vector<Delivered> m_pages;
    int m_pageMessages = 0;
    int m_pageDoneMessages = 0;
    int m_batchEnd = -1;
    int m_batchEnds = 0;
    int m_closeWParam = -1;
    const char* m_askText = nullptr;
    int m_stopAfter = 0;
    bool m_stopWithCancel = false;
};

}  // namespace rig
