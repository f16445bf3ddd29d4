#pragma once
// vlmpanel.dll: the on-screen scan panel, a trace log and settings profiles of the maker. Every
// entry is __stdcall. The driver binds each entry by name and does without those that are missing.

#include <windows.h>

#include <cstdint>

namespace vlmpanel {

/// Codes of NotifyPanel.
inline constexpr int kSendSetting = 6;
inline constexpr int kReceiveSettings = 11;
inline constexpr int kPanelProperty = 12;
inline constexpr int kPanelDialog = 13;
inline constexpr int kPanelReady = 14;
inline constexpr int kLanguage = 15;

/// Answers of the receive request.
inline constexpr int kAskAgain = -4523;
inline constexpr int kNoMoreSettings = -4407;

/// Panel states; bits 16 to 18 of GetPanelState(1) are the keys (start, stop).
inline constexpr int kStateNormal = 0;
inline constexpr int kStatePrescan = 1;
inline constexpr int kStateDone = 2;
inline constexpr int kStateWaiting = 4;
inline constexpr std::uint32_t kStartKey = 0x10000;
inline constexpr std::uint32_t kStopKey = 0x20000;
inline constexpr std::uint32_t kKeyMask = 0x70000;

inline constexpr int kPanelWindow = 1;

}  // namespace vlmpanel

/// The library's calls into the driver.
using PanelNotifyProc = int(WINAPI*)(void* driver, void* data, int code, int value,
                                     const char* text);
/// Text requests: flags 0x1 a translated key, 0x2 a string of the driver by id.
struct PanelTextRequest {
    std::uint32_t flags;
    void* driver;
    const char* key;
    std::int32_t id;
    wchar_t* output;
    std::int32_t length;  ///< characters of `output`
    std::int32_t reserved;
};
static_assert(sizeof(void*) != 4 || sizeof(PanelTextRequest) == 28);
using PanelTextProc = int(WINAPI*)(PanelTextRequest* request);

/// Handed once per panel to SetScannerInfoW.
struct PanelScannerInfo {
    std::uint32_t size;  ///< 552
    void* driver;        ///< the context of the callbacks
    wchar_t panelName[260];
    std::uint32_t driverValue;
    PanelTextProc textCallback;
    PanelNotifyProc notifyCallback;
    std::uint8_t settings[3];  ///< 255 each without a driver
    std::uint8_t padding;
    std::uint32_t noDevice;  ///< 1 when no scanner is connected
    std::uint32_t setting;
};
static_assert(sizeof(void*) != 4 || sizeof(PanelScannerInfo) == 552);

/// One setting of NotifyPanel code 6, and the answers of code 11.
struct PanelSetting {
    std::uint32_t size;  ///< 36 (a record of 32 bytes has no label)
    std::int32_t controlId;
    std::uint32_t flags;  ///< 0x1/0x2 value, 0x4 enabled state, 0x10 with range
    std::int32_t value;
    const char* text;
    std::int32_t enabled;
    std::int32_t position;
    void* extension;    ///< PanelRange or PanelList with flag 0x10, else null
    const char* label;  ///< the item's label, translated; null when it has none
};
static_assert(sizeof(void*) != 4 || sizeof(PanelSetting) == 36);

struct PanelRange {
    std::int32_t count;
    std::int32_t first;
    std::int32_t last;
};

struct PanelListItem {
    char text[64];
    std::int32_t value;
};
static_assert(sizeof(PanelListItem) == 68);

/// The items of a list choice, for the controls that offer them (paper source, page size,
/// resolution); other controls get a PanelRange.
struct PanelList {
    std::int32_t count;
    std::int32_t flag;  ///< 1: the control selects by the value's text (a text setting), else 0
    PanelListItem items[1];  ///< `count` of them
};

/// The 52-byte image record of the preview that phase 1002 fills (the image library's layout).
struct PanelImage {
    std::uint32_t size;  ///< 52
    std::uint8_t* buffer;
    std::uint32_t x, y, width, height;
    std::uint32_t sync;  ///< bytes from one line to the next
    std::uint32_t bufferSize;
    std::uint32_t bitsPerSample;    ///< 1 or 8
    std::uint32_t samplesPerPixel;  ///< 1 or 3
    std::uint32_t rgbOrder;         ///< 0: the samples of a pixel follow each other
    std::uint32_t xResolution, yResolution;
};
static_assert(sizeof(void*) != 4 || sizeof(PanelImage) == 52);

namespace vlmpanel {
/// Phases of the prescan callback.
inline constexpr int kPrescanReadImage = 1001;
inline constexpr int kPrescanFilterImage = 1002;
inline constexpr int kPrescanTimer = 1003;
inline constexpr int kPrescanViewFinish = 1004;
/// The prescan's answer when the settings are to be taken back.
inline constexpr int kPrescanRestore = -4704;
}  // namespace vlmpanel

/// The prescan's callback into the driver: (driver, image argument, phase, phase argument,
/// output). Phase 1002: the argument points to a word the driver clears, the output to the
/// PanelImage of the preview; phase 1003: the output points to the stop word; phase 1004: the
/// argument is a flags word.
using PanelPrescanProc = int(WINAPI*)(void* driver, void* image, int phase, void* argument,
                                      void* output);
using VMMapProc = int(WINAPI*)(const char* line);

extern "C" {
DWORD WINAPI GetLogMaxSize();
DWORD WINAPI SetLogMaxSize(DWORD bytes);
int WINAPI GetLogFileA(char* buffer, int size);
int WINAPI SetLogFileA(const char* name);
int WINAPI WriteLogA(const char* text);
int WINAPI WriteMemoryLog(const void* data, DWORD length, const char* title);
/// The name of constant `id` of `category` (2 tag names, 4 error names) into `buffer`; its length,
/// 0 for a constant it has no name for.
int WINAPI GetConstantStringA(int id, char* buffer, int size, int category, int extra);
int WINAPI WriteHandleMessageLog(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
int WINAPI VMMap(VMMapProc callback, DWORD processId, DWORD option);

/// A panel handle, 0 on failure.
int WINAPI CreatePanelA(const char* name);
int WINAPI CreatePanelExA(const char* name, DWORD flags);
int WINAPI PrescanA(HWND window, PanelPrescanProc callback);
int WINAPI SetScannerInfoW(int panel, const PanelScannerInfo* info);
int WINAPI DeleteScannerInfo(int panel);
/// Non-zero when the panel is gone.
int WINAPI DestroyPanel(int panel);
int WINAPI ShowPanel(BOOL show, HWND window);
int WINAPI CancelPrescan(HWND window);
/// Non-zero when the state was taken.
int WINAPI SetPanelState(HWND window, int state);
int WINAPI GetPanelState(HWND window, int query);
void* WINAPI VlmMemoryAlloc(DWORD bytes);
void WINAPI VlmMemoryFree(void* block);
int WINAPI NotifyPanel(int panel, void* data, int code, int value, void* extra);
int WINAPI GetVersionA(char* buffer, int size);
int WINAPI GetWindowType(HWND window);
HWND WINAPI GetWindowHandle(int panel, int kind);
int WINAPI SetScrollMode(HWND window, int mode);

/// The settings profiles: the keys of setscan.ini in the Windows folder, answered exactly as the
/// system's private-profile functions answer the same arguments. A write is seen at the next read;
/// so is an edit of the file by anyone else.
int WINAPI GetPixProfileInt(const char* section, const char* key, int def);
/// The characters copied into `buffer`, which is always terminated within `size`.
int WINAPI GetPixProfileString(const char* section, const char* key, const char* def, char* buffer,
                               int size);
/// Non-zero on success; a null `value` removes the key, a null `key` the section.
int WINAPI WritePixProfileString(const char* section, const char* key, const char* value);
}  // extern "C"
