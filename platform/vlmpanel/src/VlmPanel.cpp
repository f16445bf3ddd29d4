// A stand-in of the maker's panel library: a plain small window with Start and Stop, the values
// the driver sends, a status line and the prescan picture. The window lives on a thread of the
// library's own, so that it answers whichever thread of the driver shows it or writes into it (the
// scan thread writes its status line while the host's thread waits inside the driver and pumps no
// messages). Its prescan runs the driver's phases on another thread. Tests script it through the
// entries of PanelScript.h. Its settings profiles are in Profiles.cpp.

#include "vlmpanel/vlmpanel.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "vlmpanel/PanelScript.h"

namespace {

constexpr int kPanelHandle = 1;
constexpr int kStartButton = 1000;
constexpr int kStopButton = 1001;
constexpr int kFirstItem = 1004;
constexpr int kLastItem = 1015;
/// The controls that offer the items of their setting: paper source, page size, resolution.
constexpr int kFirstListItem = 1006;
constexpr int kLastListItem = 1008;
constexpr std::uint32_t kWithItems = 0x10;  ///< a setting's flag: its range or list goes along
constexpr int kStatusLine = 1026;
constexpr int kJobButtons[] = {1025, 1024, 1023};
constexpr int kPicture = 1100;
constexpr UINT kShowPreview = WM_APP + 1;
constexpr UINT kShowItem = WM_APP + 2;      ///< wParam: the item whose value came
constexpr UINT kDestroyPanel = WM_APP + 3;  ///< the window goes, and its thread with it
constexpr int kTimerMs = 50;

struct Item {
    bool sent = false;
    int value = 0;
    std::string text;
    std::string label;  ///< as the driver sent it
    int enabled = 0;
    bool hasList = false;  ///< a list control was sent its items
    std::vector<PanelListItem> list;
};

/// Everything the panel holds. The window lives on the panel's own thread; the others reach it by
/// posted messages, or by messages sent to a thread that always answers.
struct Panel {
    std::mutex lock;
    std::atomic<HWND> window{nullptr};
    std::atomic<HWND> picture{nullptr};
    PanelScannerInfo info{};
    bool hasInfo = false;
    int state = 0;
    std::uint32_t keys = 0;
    std::map<int, Item> items;
    std::map<int, int> codes;
    std::atomic<int> prescanEnd{1};  // 1: not decided yet
    std::atomic<bool> prescanRunning{false};
    std::atomic<bool> refilter{false};  // a change during the prescan asks for a new preview
    std::atomic<int> previews{0};
    int previewWidth = 0, previewHeight = 0;
    int previewMean = -1;
};

Panel& State() {
    static Panel panel;
    return panel;
}

HINSTANCE g_module = nullptr;

const char* ItemLabel(int item) {
    switch (item) {
    case 1004:
        return "Brightness";
    case 1006:
        return "Paper source";
    case 1007:
        return "Page size";
    case 1008:
        return "Dots per inch";
    case 1011:
        return "Contrast";
    case 1015:
        return "Prescan";
    default:
        return nullptr;
    }
}

/// On the panel's thread: the item's value as the driver last sent it.
void ShowItem(Panel& p, int item) {
    Item it;
    {
        std::lock_guard hold(p.lock);
        it = p.items[item];
    }
    const char* label = it.label.empty() ? ItemLabel(item) : it.label.c_str();
    HWND window = p.window;
    HWND control = window ? ::GetDlgItem(window, item) : nullptr;
    if (!label || !control) return;
    char text[160];
    if (!it.text.empty())
        std::snprintf(text, sizeof text, "%s: %s", label, it.text.c_str());
    else
        std::snprintf(text, sizeof text, "%s: %d", label, it.value);
    ::SetWindowTextA(control, text);
    ::EnableWindow(control, it.enabled != 0);
}

LRESULT CALLBACK PanelProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    Panel& p = State();
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(w) == kStartButton) QxPanelPress(1);
        if (LOWORD(w) == kStopButton) QxPanelPress(2);
        return 0;
    case kShowItem:
        ShowItem(p, static_cast<int>(w));
        return 0;
    case kDestroyPanel:
        ::DestroyWindow(window);
        ::PostQuitMessage(0);
        return 0;
    case kShowPreview: {
        auto bitmap = reinterpret_cast<HBITMAP>(l);
        HBITMAP old = reinterpret_cast<HBITMAP>(::SendMessageA(
            p.picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
        if (old) ::DeleteObject(old);
        return 0;
    }
    case WM_CLOSE:
        ::ShowWindow(window, SW_HIDE);  // the driver destroys it
        return 0;
    default:
        return ::DefWindowProcA(window, message, w, l);
    }
}

HWND Control(HWND parent, const char* type, const char* text, DWORD style, int x, int y, int cx,
             int cy, int id) {
    HWND control =
        ::CreateWindowExA(0, type, text, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, parent,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), g_module, nullptr);
    ::SendMessageA(control, WM_SETFONT,
                   reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    return control;
}

/// The panel's layout: two buttons on top, the values, the status line and the picture.
HWND MakeWindow() {
    static const bool registered = [] {
        WNDCLASSA c{};
        c.lpfnWndProc = PanelProc;
        c.hInstance = g_module;
        c.hCursor = ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));
        c.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        c.lpszClassName = "QxScanPanel";
        return ::RegisterClassA(&c) != 0;
    }();
    (void)registered;
    RECT frame{0, 0, 300, 300};
    const DWORD style = WS_CAPTION | WS_SYSMENU | WS_POPUP;
    ::AdjustWindowRectEx(&frame, style, FALSE, WS_EX_TOOLWINDOW);
    HWND window = ::CreateWindowExA(WS_EX_TOOLWINDOW, "QxScanPanel", "Scan panel", style,
                                    CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                                    frame.bottom - frame.top, nullptr, nullptr, g_module, nullptr);
    if (!window) return nullptr;
    constexpr int kMargin = 10, kRow = 18;
    Control(window, "BUTTON", "Start", BS_DEFPUSHBUTTON | WS_TABSTOP, kMargin, kMargin, 88, 26,
            kStartButton);
    Control(window, "BUTTON", "Stop", BS_PUSHBUTTON | WS_TABSTOP, kMargin + 96, kMargin, 88, 26,
            kStopButton);
    int y = kMargin + 34;
    for (int item : {1004, 1011, 1006, 1007, 1008, 1015}) {
        // A value too long for its column ends in "..." rather than being cut off.
        Control(window, "STATIC", ItemLabel(item), SS_LEFT | SS_ENDELLIPSIS, kMargin, y, 140,
                kRow - 2, item);
        y += kRow;
    }
    // The captions of the scanner's three job buttons, which the driver fills.
    Control(window, "STATIC", "Scanner buttons", SS_LEFT, 160, kMargin + 34, 130, kRow - 2, -1);
    for (int i = 0; i < 3; ++i) {
        const char number[] = {static_cast<char>('1' + i), ':', 0};
        Control(window, "STATIC", number, SS_LEFT, 160, kMargin + 34 + (i + 1) * kRow, 16, kRow - 2,
                -1);
        Control(window, "STATIC", "", SS_LEFT, 178, kMargin + 34 + (i + 1) * kRow, 112, kRow - 2,
                kJobButtons[i]);
    }
    Control(window, "STATIC", "", SS_LEFT | SS_SUNKEN, kMargin, y + 2, 280, kRow, kStatusLine);
    y += kRow + 8;
    State().picture = Control(window, "STATIC", "", SS_BITMAP | SS_CENTERIMAGE | WS_BORDER, kMargin,
                              y, 280, 300 - y - kMargin, kPicture);
    return window;
}

/// What the panel's thread is asked to make, and how it answers.
struct WindowRequest {
    std::string startCaption, stopCaption;  ///< empty: the window's own
    HANDLE made = nullptr;                  ///< set once `window` is decided
    HWND window = nullptr;
};

/// The panel's thread: makes the window, then answers its messages until the window is destroyed.
/// The library stays loaded for the process (see DllMain), so it is never unloaded under it.
DWORD WINAPI WindowThread(void* argument) {
    auto* request = static_cast<WindowRequest*>(argument);
    HWND window = MakeWindow();
    if (window) {
        if (!request->startCaption.empty())
            ::SetDlgItemTextA(window, kStartButton, request->startCaption.c_str());
        if (!request->stopCaption.empty())
            ::SetDlgItemTextA(window, kStopButton, request->stopCaption.c_str());
    }
    request->window = window;
    ::SetEvent(request->made);  // `request` belongs to the caller from here on
    if (window) {
        MSG message;
        while (::GetMessageA(&message, nullptr, 0, 0) > 0) {
            ::TranslateMessage(&message);
            ::DispatchMessageA(&message);
        }
    }
    return 0;
}

/// The window, made on a new panel thread; null when it could not be made.
HWND MakeWindowOnItsThread(WindowRequest& request) {
    request.made = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread =
        request.made ? ::CreateThread(nullptr, 0, WindowThread, &request, 0, nullptr) : nullptr;
    if (!thread) {
        if (request.made) ::CloseHandle(request.made);
        return nullptr;
    }
    ::WaitForSingleObject(request.made, INFINITE);
    ::CloseHandle(request.made);
    ::CloseHandle(thread);  // it ends with its window
    return request.window;
}

int Notify(Panel& p, void* data, int code, int value, const char* text) {
    PanelScannerInfo info;
    {
        std::lock_guard hold(p.lock);
        if (!p.hasInfo || !p.info.notifyCallback) return -1;
        info = p.info;
    }
    return info.notifyCallback(info.driver, data, code, value, text);
}

/// A picture of the preview, scaled to the picture's box, for the window's thread to show.
HBITMAP PreviewBitmap(const PanelImage& image, int boxWidth, int boxHeight) {
    if (image.size < sizeof(PanelImage) || !image.buffer || image.width == 0 || image.height == 0)
        return nullptr;
    const int w = static_cast<int>(image.width), h = static_cast<int>(image.height);
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
    bmi.bmiHeader.biWidth = w;
    bmi.bmiHeader.biHeight = -h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
    for (int row = 0; row < h; ++row) {
        const std::uint8_t* line = image.buffer + static_cast<std::size_t>(row) * image.sync;
        for (int x = 0; x < w; ++x) {
            std::uint8_t r, g, b;
            if (image.bitsPerSample == 1) {
                const bool set = (line[x / 8] >> (7 - x % 8)) & 1;
                r = g = b = set ? 0 : 255;  // a set bit is black
            } else if (image.samplesPerPixel == 3) {
                r = line[3 * x], g = line[3 * x + 1], b = line[3 * x + 2];
            } else {
                r = g = b = line[x];
            }
            pixels[static_cast<std::size_t>(row) * w + x] = (r << 16) | (g << 8) | b;
        }
    }
    const double scale = std::min(
        1.0, std::min(static_cast<double>(boxWidth) / w, static_cast<double>(boxHeight) / h));
    const int sw = std::max(1, static_cast<int>(w * scale)),
              sh = std::max(1, static_cast<int>(h * scale));
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, sw, sh);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    ::SetStretchBltMode(dc, HALFTONE);
    ::StretchDIBits(dc, 0, 0, sw, sh, 0, 0, w, h, pixels.data(), &bmi, DIB_RGB_COLORS, SRCCOPY);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    return bitmap;
}

/// The mean of the preview's samples, as the user would judge how light it is.
int PreviewMean(const PanelImage& image) {
    if (image.size < sizeof(PanelImage) || !image.buffer || image.width == 0 || image.height == 0)
        return -1;
    const std::uint32_t samples =
        image.bitsPerSample == 1 ? 0
                                 : image.width * std::max<std::uint32_t>(1, image.samplesPerPixel);
    std::uint64_t sum = 0, count = 0;
    for (std::uint32_t row = 0; row < image.height; ++row) {
        const std::uint8_t* line = image.buffer + static_cast<std::size_t>(row) * image.sync;
        if (samples == 0) {
            for (std::uint32_t x = 0; x < image.width; ++x)
                sum += ((line[x / 8] >> (7 - x % 8)) & 1) ? 0 : 255;
            count += image.width;
        } else {
            for (std::uint32_t x = 0; x < samples; ++x) sum += line[x];
            count += samples;
        }
    }
    return count ? static_cast<int>(sum / count) : -1;
}

struct PrescanRun {
    HWND window;
    PanelPrescanProc callback;
    void* driver;
    int result;
};

/// Has the driver filter the page into a preview and shows it.
int ShowPreview(PrescanRun& run) {
    Panel& p = State();
    std::uint32_t cleared = 1;
    PanelImage image{};
    image.size = sizeof image;
    const int result =
        run.callback(run.driver, nullptr, vlmpanel::kPrescanFilterImage, &cleared, &image);
    if (result != 0) return result;
    RECT box{};
    if (p.picture) ::GetClientRect(p.picture, &box);
    {
        std::lock_guard hold(p.lock);
        p.previewWidth = static_cast<int>(image.width);
        p.previewHeight = static_cast<int>(image.height);
        p.previewMean = PreviewMean(image);
    }
    ++p.previews;
    if (HBITMAP bitmap = PreviewBitmap(image, box.right, box.bottom))
        ::PostMessageA(run.window, kShowPreview, 0, reinterpret_cast<LPARAM>(bitmap));
    return 0;
}

/// The phases, on the library's own thread: read, filter into a preview, poll until the user
/// decides (or the driver asks to stop), finish the view. A change the user makes meanwhile
/// has the page filtered anew, as the maker's panel shows the result of its sliders.
DWORD WINAPI PrescanThread(void* argument) {
    auto* run = static_cast<PrescanRun*>(argument);
    Panel& p = State();
    p.refilter = false;
    p.prescanRunning = true;
    int result = run->callback(run->driver, nullptr, vlmpanel::kPrescanReadImage, nullptr, nullptr);
    if (result == 0) result = ShowPreview(*run);
    while (result == 0 && p.prescanEnd.load() == 1) {
        std::uint32_t stop = 0;
        result = run->callback(run->driver, nullptr, vlmpanel::kPrescanTimer, nullptr, &stop);
        if (stop & vlmpanel::kStopKey) result = -4526;
        if (result == 0 && p.refilter.exchange(false)) result = ShowPreview(*run);
        if (result == 0) ::Sleep(kTimerMs);
    }
    p.prescanRunning = false;
    if (result == 0) result = p.prescanEnd.exchange(1);
    std::uint32_t flags = 0x2;
    run->callback(run->driver, nullptr, vlmpanel::kPrescanViewFinish,
                  reinterpret_cast<void*>(static_cast<std::uintptr_t>(flags)), nullptr);
    run->result = result;
    return 0;
}

}  // namespace

// Once loaded, the library stays for the life of the process, which keeps the panel's thread from
// running in a library that was unloaded.
BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, void*) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    g_module = module;
    HMODULE pinned = nullptr;
    return ::GetModuleHandleExA(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
        reinterpret_cast<const char*>(&DllMain), &pinned);
}

extern "C" {

DWORD WINAPI GetLogMaxSize() { return 0x80000; }
DWORD WINAPI SetLogMaxSize(DWORD) { return 1; }
int WINAPI GetLogFileA(char* buffer, int size) {
    if (buffer && size > 0) buffer[0] = 0;
    return 0;
}
int WINAPI SetLogFileA(const char*) { return 1; }
int WINAPI WriteLogA(const char*) { return 0; }
int WINAPI WriteMemoryLog(const void*, DWORD, const char*) { return 0; }
int WINAPI GetConstantStringA(int, char* buffer, int size, int, int) {
    if (buffer && size > 0) buffer[0] = 0;
    return 0;
}
int WINAPI WriteHandleMessageLog(HWND, UINT, WPARAM, LPARAM) { return 0; }
int WINAPI VMMap(VMMapProc, DWORD, DWORD) { return 0; }

int WINAPI CreatePanelExA(const char*, DWORD) {
    Panel& p = State();
    if (p.window) return kPanelHandle;
    {
        // A new panel has no state and no press waiting, whatever happened to the one before.
        std::lock_guard hold(p.lock);
        p.state = 0;
        p.keys = 0;
    }
    // The buttons' captions come from the driver, asked on the caller's thread.
    WindowRequest request;
    for (int id : {kStartButton, kStopButton}) {
        char caption[260] = {};
        if (Notify(p, caption, 22, id, caption) == 0 && caption[0])
            (id == kStartButton ? request.startCaption : request.stopCaption) = caption;
    }
    p.window = MakeWindowOnItsThread(request);
    return p.window ? kPanelHandle : 0;
}
int WINAPI CreatePanelA(const char* name) { return CreatePanelExA(name, 0); }

int WINAPI SetScannerInfoW(int, const PanelScannerInfo* info) {
    if (!info || info->size != sizeof(PanelScannerInfo)) return 0;
    Panel& p = State();
    std::lock_guard hold(p.lock);
    p.info = *info;
    p.hasInfo = true;
    return 1;
}
int WINAPI DeleteScannerInfo(int) {
    Panel& p = State();
    std::lock_guard hold(p.lock);
    p.hasInfo = false;
    return 1;
}
int WINAPI DestroyPanel(int panel) {
    Panel& p = State();
    HWND window = p.window;
    if (panel != kPanelHandle || !window) return 0;
    ::SendMessageA(window, kDestroyPanel, 0, 0);
    p.window = nullptr;
    p.picture = nullptr;
    return 1;
}
int WINAPI ShowPanel(BOOL show, HWND window) {
    if (!window || window != State().window) return 0;
    ::ShowWindow(window, show ? SW_SHOWNOACTIVATE : SW_HIDE);
    return 1;
}
int WINAPI CancelPrescan(HWND) {
    State().prescanEnd = -4526;
    return 1;
}
int WINAPI SetPanelState(HWND window, int state) {
    Panel& p = State();
    if (!window || window != p.window) return 0;
    std::lock_guard hold(p.lock);
    p.state = state;
    return 1;
}
int WINAPI GetPanelState(HWND window, int query) {
    Panel& p = State();
    if (!window || window != p.window) return 0;
    std::lock_guard hold(p.lock);
    if (query != 1) return p.state;
    const std::uint32_t keys = p.keys;  // a press is answered once
    p.keys = 0;
    return static_cast<int>(keys);
}
void* WINAPI VlmMemoryAlloc(DWORD bytes) { return ::HeapAlloc(::GetProcessHeap(), 0, bytes); }
void WINAPI VlmMemoryFree(void* block) {
    if (block) ::HeapFree(::GetProcessHeap(), 0, block);
}

int WINAPI NotifyPanel(int, void* data, int code, int, void*) {
    Panel& p = State();
    {
        std::lock_guard hold(p.lock);
        ++p.codes[code];
    }
    if (code == vlmpanel::kSendSetting && data) {
        const auto* setting = static_cast<const PanelSetting*>(data);
        if (setting->size < sizeof(PanelSetting)) return -4501;
        if (setting->controlId < kFirstItem || setting->controlId > kLastItem) return 0;
        std::lock_guard hold(p.lock);
        Item& item = p.items[setting->controlId];
        item.sent = true;
        item.value = setting->value;
        item.text = setting->text ? setting->text : "";
        item.enabled = setting->enabled;
        item.label = setting->label ? setting->label : "";
        const bool listControl =
            setting->controlId >= kFirstListItem && setting->controlId <= kLastListItem;
        if (listControl && (setting->flags & kWithItems) && setting->extension) {
            const auto* list = static_cast<const PanelList*>(setting->extension);
            item.hasList = true;
            item.list.assign(list->items, list->items + std::max(list->count, 0));
        }
        if (HWND window = p.window) ::PostMessageA(window, kShowItem, setting->controlId, 0);
        return 0;
    }
    if (code == vlmpanel::kReceiveSettings) return vlmpanel::kNoMoreSettings;  // changes go at once
    return 0;
}

int WINAPI PrescanA(HWND window, PanelPrescanProc callback) {
    Panel& p = State();
    if (!callback || !window || window != p.window) return -4501;
    PrescanRun run{window, callback, nullptr, 0};
    {
        std::lock_guard hold(p.lock);
        if (!p.hasInfo) return -4501;
        run.driver = p.info.driver;
    }
    HANDLE thread = ::CreateThread(nullptr, 0, PrescanThread, &run, 0, nullptr);
    if (!thread) return -4500;
    ::WaitForSingleObject(thread, INFINITE);
    ::CloseHandle(thread);
    return run.result;
}

int WINAPI GetVersionA(char* buffer, int size) {
    if (buffer && size > 0) lstrcpynA(buffer, "1.0 (stand-in)", size);
    return 1;
}
int WINAPI GetWindowType(HWND window) { return window && window == State().window ? 1 : 0; }
HWND WINAPI GetWindowHandle(int panel, int kind) {
    return panel == kPanelHandle && kind == vlmpanel::kPanelWindow ? State().window.load()
                                                                   : nullptr;
}
int WINAPI SetScrollMode(HWND, int) { return 1; }

// ---- the test's side ----

void WINAPI QxPanelPress(int key) {
    Panel& p = State();
    std::lock_guard hold(p.lock);
    p.keys |= key == 1 ? vlmpanel::kStartKey : key == 2 ? vlmpanel::kStopKey : 0x40000;
}

int WINAPI QxPanelChange(int item, int value, const char* text) {
    PanelSetting setting{};
    setting.size = sizeof setting;
    setting.controlId = item;
    setting.value = value;
    setting.text = text;
    setting.enabled = 1;
    Panel& p = State();
    const int answer = Notify(p, &setting, vlmpanel::kSendSetting, value, text);
    if (p.prescanRunning) p.refilter = true;
    return answer;
}

int WINAPI QxPanelItemLabel(int item, char* label, int size) {
    Panel& p = State();
    std::lock_guard hold(p.lock);
    const auto found = p.items.find(item);
    if (found == p.items.end() || !found->second.sent) return 0;
    if (label && size > 0) lstrcpynA(label, found->second.label.c_str(), size);
    return 1;
}

int WINAPI QxPanelItem(int item, int* value, char* text, int size, int* enabled) {
    Panel& p = State();
    std::lock_guard hold(p.lock);
    const auto found = p.items.find(item);
    if (found == p.items.end() || !found->second.sent) return 0;
    if (value) *value = found->second.value;
    if (text && size > 0) lstrcpynA(text, found->second.text.c_str(), size);
    if (enabled) *enabled = found->second.enabled;
    return 1;
}

int WINAPI QxPanelListItem(int item, int index, char* text, int size, int* value) {
    Panel& p = State();
    std::lock_guard hold(p.lock);
    const auto found = p.items.find(item);
    if (found == p.items.end() || !found->second.hasList) return -1;
    const std::vector<PanelListItem>& list = found->second.list;
    if (index >= 0 && index < static_cast<int>(list.size())) {
        if (text && size > 0) lstrcpynA(text, list[static_cast<std::size_t>(index)].text, size);
        if (value) *value = list[static_cast<std::size_t>(index)].value;
    }
    return static_cast<int>(list.size());
}

int WINAPI QxPanelNotifyDriver(int code, int value, char* text) {
    return Notify(State(), text, code, value, text);
}

void WINAPI QxPanelEndPrescan(int answer) { State().prescanEnd = answer; }

int WINAPI QxPanelPreviews(int* width, int* height) {
    Panel& p = State();
    std::lock_guard hold(p.lock);
    if (width) *width = p.previewWidth;
    if (height) *height = p.previewHeight;
    return p.previews.load();
}

int WINAPI QxPanelPreviewMean() {
    Panel& p = State();
    std::lock_guard hold(p.lock);
    return p.previewMean;
}

int WINAPI QxPanelState() {
    Panel& p = State();
    std::lock_guard hold(p.lock);
    return p.window ? p.state : -1;
}

int WINAPI QxPanelCodeCount(int code) {
    Panel& p = State();
    std::lock_guard hold(p.lock);
    return p.codes[code];
}

}  // extern "C"
