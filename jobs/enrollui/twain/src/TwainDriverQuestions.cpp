// The owner's question box after a page, and the bar codes of a page.
#include <algorithm>
#include <cstring>

#include "Boxes.h"
#include "enrollui/twain/ScanLog.h"
#include "enrollui/twain/TwainDriver.h"

namespace lmr {
namespace {

// Lets the user answer the owner's question about a page, and turns the source's extended image
// information into the bar code list that travels with the page. For the question, a hook on the
// current thread waits for the message box to initialise and then renames and rearranges its
// buttons; the hook handle and captions are shared through file-level variables. For the bar
// codes, RequestExtImageInfo leaves its filled request in a member buffer, which BuildBarcodeList
// then reads and clears, so the two must run in that order.
constexpr int kBarcodeTextMost = 255;
constexpr int kButtonGap = 10;
constexpr int kBoxMargin = 60;

/// The texts of the Yes, No and Cancel buttons; an empty slot keeps the system's caption.
char g_buttonTexts[3][128] = {};
// Set only while the box is open, and needed by BoxHook to pass each message on. Being a single
// variable, it serves one box at a time.
HHOOK g_boxHook = nullptr;

// A RECT is laid out as two POINTs, so one call with a count of 2 converts both corners from
// screen to dialog coordinates.
RECT ChildRect(HWND dialog, HWND child) {
    RECT rect;
    ::GetWindowRect(child, &rect);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

/// Lays the three buttons out side by side, each half as wide again as the No button was.
void LayOutButtons(HWND dialog) {
    const int ids[3] = {IDYES, IDNO, IDCANCEL};
    HWND buttons[3];
    for (int i = 0; i < 3; ++i) {
        buttons[i] = ::GetDlgItem(dialog, ids[i]);
        // The hook sees every dialog the thread opens; one without all three buttons is not moved
        // about.
        if (!buttons[i]) return;
        if (g_buttonTexts[i][0]) ::SetWindowTextA(buttons[i], g_buttonTexts[i]);
    }
    const RECT no = ChildRect(dialog, buttons[1]);
    // A No button 80 wide gives 120. The three then need a client area of 3 * 120 + 60 = 420, or
    // else the box is made half as wide again. In a client area of 600 they start at 110, 240 and
    // 370.
    const int width = (no.right - no.left) * 3 / 2;
    const int height = no.bottom - no.top;
    RECT box;
    ::GetWindowRect(dialog, &box);
    RECT client;
    ::GetClientRect(dialog, &client);
    if (client.right < 3 * width + kBoxMargin) {
        const int wider = (box.right - box.left) * 3 / 2;
        ::SetWindowPos(dialog, nullptr, 0, 0, wider, box.bottom - box.top,
                       SWP_NOMOVE | SWP_NOZORDER);
        ::GetClientRect(dialog, &client);
    }
    const int noLeft = (client.right - width) / 2;
    const int lefts[3] = {noLeft - kButtonGap - width, noLeft, noLeft + width + kButtonGap};
    for (int i = 0; i < 3; ++i) {
        ::SetWindowPos(buttons[i], nullptr, lefts[i], no.top, width, height, SWP_NOZORDER);
        ::ShowWindow(buttons[i], SW_SHOW);
    }
}

LRESULT CALLBACK BoxHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) {
        const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
        // This kind of hook runs after the window procedure has handled the message, so the box
        // has already placed its buttons and they can be measured and moved.
        if (call->message == WM_INITDIALOG) LayOutButtons(call->hwnd);
    }
    return ::CallNextHookEx(g_boxHook, code, wParam, lParam);
}

}  // namespace

// Yes leaves the reply as the owner filled it, No clears yes, and Cancel sets cancel without
// touching yes. If the hook cannot be installed the box still appears, with the system's own
// buttons.
void CTwainDriver::AskOwnerQuestion(PageReply& reply) {
    g_boxHook = ::SetWindowsHookExA(WH_CALLWNDPROCRET, BoxHook, nullptr, ::GetCurrentThreadId());
    const int answer = ShowBox(m_mainWindow, reply.text, reply.caption, MB_YESNOCANCEL);
    if (g_boxHook) ::UnhookWindowsHookEx(g_boxHook);
    g_boxHook = nullptr;
    if (answer == IDCANCEL) reply.cancel = 1;
    if (answer == IDNO) reply.yes = 0;
    ScanLogFormat(" MB=%d", answer);
}

bool CTwainDriver::RequestExtImageInfo() {
    constexpr TW_UINT16 kWanted[4][2] = {{TWEI_BARCODECOUNT, TWTY_UINT32},
                                         {TWEI_BARCODETYPE, TWTY_UINT32},
                                         {TWEI_BARCODETEXTLENGTH, TWTY_UINT32},
                                         {TWEI_BARCODETEXT, 0xFFFF}};
    // TW_EXTIMAGEINFO already holds one TW_INFO, so three more make room for four. The buffer is a
    // member because BuildBarcodeList reads the answer from it later.
    m_extImageInfoRequest.assign(sizeof(TW_EXTIMAGEINFO) + 3 * sizeof(TW_INFO), 0);
    auto* request = reinterpret_cast<TW_EXTIMAGEINFO*>(m_extImageInfoRequest.data());
    request->NumInfos = 4;
    for (int i = 0; i < 4; ++i) {
        request->Info[i].InfoID = kWanted[i][0];
        request->Info[i].ItemType = kWanted[i][1];
    }
    return DS(DG_IMAGE, DAT_EXTIMAGEINFO, MSG_GET, request);
}

bool CTwainDriver::BuildBarcodeList() {
    if (m_extImageInfoRequest.empty()) return false;
    const auto* request = reinterpret_cast<const TW_EXTIMAGEINFO*>(m_extImageInfoRequest.data());
    const TW_INFO* types = nullptr;
    const TW_INFO* texts = nullptr;
    std::uint32_t most = 0;
    for (std::uint32_t i = 0; i < 4; ++i) {
        const TW_INFO& info = request->Info[i];
        // The list is as long as the largest item count of the four entries. An entry with fewer
        // items leaves the rest of its fields zero, since the memory is allocated cleared.
        most = std::max<std::uint32_t>(most, info.NumItems);
        if (info.InfoID == TWEI_BARCODETYPE) types = &info;
        if (info.InfoID == TWEI_BARCODETEXT) texts = &info;
    }
    FreeBarcodes();
    const std::size_t bytes = sizeof(std::uint32_t) + (most + 1) * sizeof(BarcodeRecord);
    m_barcodes =
        static_cast<BarcodeList*>(::HeapAlloc(::GetProcessHeap(), HEAP_ZERO_MEMORY, bytes));
    if (!m_barcodes) return false;
    m_barcodes->count = most;

    // A value lies in Item when all of its items fit four bytes, else in a handle. Each entry is
    // read only up to its own count.
    auto valueAt = [](const TW_INFO& info, std::uint32_t index, std::uint32_t itemSize, void* out,
                      std::size_t outSize) {
        if (index >= info.NumItems || itemSize == 0) return false;
        const std::uint64_t total = std::uint64_t(info.NumItems) * ((itemSize + 3) / 4 * 4);
        const std::uint8_t* base = nullptr;
        HGLOBAL handle = nullptr;
        // One 32-bit type takes 4 bytes and is read from Item itself; two take 8, so Item then
        // holds a global handle. The handle is locked for the copy and its size checked against
        // the end of the wanted item.
        if (total > 4) {
            handle = reinterpret_cast<HGLOBAL>(static_cast<std::uintptr_t>(info.Item));
            base = handle ? static_cast<const std::uint8_t*>(::GlobalLock(handle)) : nullptr;
            if (!base || ::GlobalSize(handle) < std::uint64_t(index + 1) * itemSize) {
                if (base) ::GlobalUnlock(handle);
                return false;
            }
        } else {
            base = reinterpret_cast<const std::uint8_t*>(&info.Item);
        }
        std::memcpy(out, base + std::size_t(index) * itemSize,
                    std::min<std::size_t>(itemSize, outSize));
        if (handle) ::GlobalUnlock(handle);
        return true;
    };
    for (std::uint32_t i = 0; i < most; ++i) {
        BarcodeRecord& record = m_barcodes->records[i];
        if (types) valueAt(*types, i, TwainItemSize(TWTY_UINT32), &record.type, sizeof record.type);
        if (texts) {
            // The buffer is cleared and one byte longer than the most that is copied, so the text
            // in it always ends with a zero.
            char text[kBarcodeTextMost + 1] = {};
            const std::uint32_t size = TwainItemSize(texts->ItemType)
                                           ? TwainItemSize(texts->ItemType)
                                           : TwainItemSize(TWTY_STR255);
            valueAt(*texts, i, size, text, kBarcodeTextMost);
            std::memcpy(record.text, text, kBarcodeTextMost);
        }
    }
    m_extImageInfoRequest.clear();
    return true;
}

}  // namespace lmr
