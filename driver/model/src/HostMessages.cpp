// The model's handlers that do more than adjust a flag: tag values the model computes, gamma files,
// stacks and the defaults file of a host.

#include <windows.h>

#include <string>
#include <vector>

#include "common/CodePage.h"
#include "common/Interaction.h"
#include "common/SharedFiles.h"
#include "model/DriverLog.h"
#include "model/Handlers.h"
#include "model/Profile.h"
#include "model/SDKDriverC.h"
#include "model/SharedFolder.h"
#include "model/WindowSelector.h"
#include "tags/ModelTags.h"
#include "sdk/Errors.h"

namespace model {
namespace {

using tags::TagId;

constexpr int kNoSection = -4608;

constexpr std::uint16_t IdOf(TagId id) { return tags::RowOf(id).id; }

/// A gamma curve and the tag that holds its number of points.
struct GammaCurve {
    TagId curve;
    const char* length;
};
constexpr GammaCurve kGammaCurves[] = {
    {TagId::GammaRedFront, "GammaRedLength"},   {TagId::GammaGreenFront, "GammaGreenLength"},
    {TagId::GammaBlueFront, "GammaBlueLength"}, {TagId::GammaGrayFront, "GammaGrayLength"},
    {TagId::GammaRedBack, "GammaRedLength"},    {TagId::GammaGreenBack, "GammaGreenLength"},
    {TagId::GammaBlueBack, "GammaBlueLength"},  {TagId::GammaGrayBack, "GammaGrayLength"},
};

/// A front gamma curve and the back curve that a set of it also sets.
struct CurvePair {
    TagId front, back;
};
constexpr CurvePair kFrontAndBackCurves[] = {
    {TagId::GammaRedFront, TagId::GammaRedBack},
    {TagId::GammaGreenFront, TagId::GammaGreenBack},
    {TagId::GammaBlueFront, TagId::GammaBlueBack},
    {TagId::GammaGrayFront, TagId::GammaGrayBack},
};

std::int32_t LongOf(SDKDriverC& driver, const char* name, std::int32_t index = 0) {
    sdk::SDKTagBaseC* tag = driver.FindTagByName(name);
    return tag ? tag->GetLong(index) : 0;
}

}  // namespace

std::int32_t SDKDriverC::ShowMessageBoxText(const char* text, const char* caption, UINT type,
                                            HWND owner) {
    return qx::ShowMessageBox(owner ? owner : ::GetActiveWindow(),
                              qx::Widen(text ? text : "").c_str(),
                              qx::Widen(caption ? caption : "").c_str(), type);
}

bool SDKDriverC::SpreadSizeAnswer(std::uint16_t tag, std::int32_t* value, std::int32_t& answer) {
    if (LongOf(*this, "TagSpreadSize") == 0 || LongOf(*this, "ScanningSide") != 0 ||
        LongOf(*this, "TagBlankSkip") != 0)
        return true;
    const bool width = tag == IdOf(TagId::ImageWidth);
    const std::int32_t orientation = LongOf(*this, "DataOrientation");
    const bool doubled =
        width ? (orientation == 1 || orientation == 3) : (orientation == 2 || orientation == 4);
    const bool rotated = IsRotationPage();
    const std::int32_t base = ComputedImageSize(width != rotated, 0);
    if (value) *value = base * (doubled ? 2 : 1);
    answer = 0;
    return false;
}

bool SDKDriverC::HandleGetLong(std::uint16_t tag, std::uint16_t index, std::int32_t* value,
                               std::int32_t& answer) {
    switch (tag) {
    case IdOf(TagId::ImageWidth):
    case IdOf(TagId::ImageLength): {
        if (g_pageSizeFlag) return true;
        if (!SpreadSizeAnswer(tag, value, answer)) return false;
        if (value) *value = ComputedImageSize(tag == IdOf(TagId::ImageWidth), index);
        answer = 0;
        return false;
    }
    case IdOf(TagId::ScanType):  // the scan type the scan will really use
        if (value) *value = ModelTags().m_ScanType.GetEffectiveScanType(index);
        answer = 0;
        return false;
    case IdOf(TagId::WindowCountBack):  // the windows the scan will really use on that side
        if (value) *value = ModelTags().m_WindowCountBack.GetEffectiveCount();
        answer = 0;
        return false;
    case IdOf(TagId::WindowCountFront):
        if (value) *value = ModelTags().m_WindowCountFront.GetEffectiveCount();
        answer = 0;
        return false;
    case IdOf(TagId::ManualFeedEx):
    case kManualFeedExHostId:
        TestUnitReadyDelayed(-1, -1);
        return true;
    case IdOf(TagId::DetectPageType):
        if (pM->m_AppInfo.record.PageTypeFlags & 0x8000) {
            if (value) *value = 0;
            return false;
        }
        return true;
    default:
        g_pageSizeFlag = false;
        return true;
    }
}

bool SDKDriverC::HandleSetLong(std::uint16_t tag, std::uint16_t index, std::int32_t& value,
                               std::int32_t& answer) {
    (void)index;
    switch (tag) {
    case IdOf(TagId::CropDetect):  // 1 is stored as 2
        if (value == 1) value = 2;
        return true;
    case IdOf(TagId::ExtendedTag): {  // the 16 bytes it points to must be readable
        MEMORY_BASIC_INFORMATION info{};
        const void* record = reinterpret_cast<const void*>(static_cast<std::intptr_t>(value));
        const bool readable = record && ::VirtualQuery(record, &info, sizeof info) == sizeof info &&
                              info.State == MEM_COMMIT &&
                              (info.Protect & (PAGE_READONLY | PAGE_READWRITE | PAGE_EXECUTE_READ |
                                               PAGE_EXECUTE_READWRITE | PAGE_WRITECOPY)) != 0 &&
                              static_cast<const char*>(record) + 16 <=
                                  static_cast<const char*>(info.BaseAddress) + info.RegionSize;
        if (readable) return true;
        answer = PackError(sdk::PIX_ERR_PARAM, m_wSetError);
        return false;
    }
    case IdOf(TagId::GammaRedFront):
    case IdOf(TagId::GammaGreenFront):
    case IdOf(TagId::GammaBlueFront):
    case IdOf(TagId::GammaGrayFront): {  // a front curve also sets its back curve
        for (const CurvePair& pair : kFrontAndBackCurves) {
            if (IdOf(pair.front) != tag) continue;
            if (sdk::SDKTagBaseC* back = FindTagByID(IdOf(pair.back))) back->SetLong(index, value);
        }
        return true;
    }
    default:
        return HandleSetLongOfModel(tag, index, value, answer);
    }
}

bool SDKDriverC::HandleReadGammaFile(std::uint16_t tag, std::int32_t owner, std::int32_t& answer) {
    // A page size that a TWAIN host set keeps the framework's image size through this message.
    if (!m_bStarted || !m_bDeviceInit) return true;
    const GammaCurve* pair = nullptr;
    for (const GammaCurve& curve : kGammaCurves) {
        if (IdOf(curve.curve) == tag) pair = &curve;
    }
    sdk::SDKTagBaseC* curve = pair ? FindTagByID(tag) : nullptr;
    sdk::SDKTagBaseC* length = pair ? FindTagByName(pair->length) : nullptr;
    if (!curve || !length) {
        answer = PackError(sdk::PIX_ERR_PARAM, m_wSetError);
        return false;
    }
    curve->SaveValue();
    // A cancel of the file dialog comes back as the result; read errors are thrown.
    std::int32_t result = 0;
    try {
        result =
            LoadGammaFile(curve, length, reinterpret_cast<HWND>(static_cast<std::intptr_t>(owner)));
    } catch (int code) {
        result = code;
    }
    if (result == 0) {
        answer = 0;
        curve->FlushValue();
    } else {
        answer = PackError(result, m_wSetError);
        curve->RestoreValue();
    }
    return false;
}

bool SDKDriverC::RestoreDefaultsFile() {
    std::string folder;
    if (!GetSharedFolder(SharedFolder::SharedFiles, folder)) return false;
    const std::string file = folder + "default.ini";
    const std::string section = GetModuleBaseName() + "-" + pM->m_AppInfo.FileName();
    std::vector<char> keys(4096);
    if (::GetPrivateProfileSectionA(section.c_str(), keys.data(), static_cast<DWORD>(keys.size()),
                                    file.c_str()) == 0) {
        WriteDriverLogF("default.ini has no section %s : %d", section.c_str(), kNoSection);
        return false;
    }
    TagSetDefault(0);
    TagRestoreFile(section.c_str(), file.c_str());
    return true;
}

}  // namespace model

namespace model {

void SDKDriverC::HandleScanAheadClear() {
    NotifyPanelIdle(0);
    SetPanelState(1, true);
    DataErase(0, true, true);
    try {
        InitializeScanner();
    } catch (int) {
    }
    if (IsTwainHost()) {
        pM->m_bScanAheadStack = false;
        CloseDialogBeforeKind(4);
        TraceLeaveNewStack();
    }
}

bool SDKDriverC::HandleStackQuery(std::int32_t* result, std::int32_t& answer) {
    if (pM->m_AppInfo.record.LoadPaperOnStack != 0 && !::IsWindow(m_Dialog.m_hDialogWnd)) {
        try {
            LoadPaper(0, 0, 1);
            if (result) *result = 2;
        } catch (int) {
            if (result) *result = 1;
        }
        answer = 0;
        return false;
    }
    const bool panelHost = IsTwainHost() || pM->m_AppInfo.record.ScanPanelApp != 0;
    // Busy: a scan runs, or the adjustment program that the maintenance button started.
    const bool busy = m_Scan.m_iScanState != sdk::kScanIdle || IsScanActive();
    if (panelHost && !busy && pM->m_lPendingStack == 0 &&
        ::GetTickCount() - pM->m_dwEndOfStackTime > 1000)
        CloseScanPanelForNewStack();
    if (IsTwainHost() && pM->m_bScanAheadStack) TraceEnterNewStack();
    return true;
}

void SDKDriverC::HandleNewStack() {
    if (IsTwainHost() && LongOf(*this, "ScanAhead") == 1) pM->m_bScanAheadStack = true;
    if ((IsTwainHost() || pM->m_AppInfo.record.ScanPanelApp != 0) && FindOpenDialog(5))
        CloseScanPanelForNewStack();
    if (IsTwainHost()) TraceEnterNewStack();
}

HWND SDKDriverC::FindOpenDialog(std::int32_t kind) const {
    for (const auto& entry : m_OpenDialogs.entries) {
        if (entry.kind == kind && entry.hWnd && ::IsWindow(entry.hWnd)) return entry.hWnd;
    }
    return nullptr;
}

void SDKDriverC::CloseDialogBeforeKind(std::int32_t kind) {
    if (HWND dialog = FindOpenDialog(kind)) {
        if (HWND before = ::GetWindow(dialog, GW_HWNDPREV)) ::SendMessageA(before, WM_CLOSE, 0, 0);
    }
}

void SDKDriverC::CloseScanPanelForNewStack() {
    if (!pM->m_pVlmPanel) return;
    if (LongOf(*this, "ManualFeedEx") != 0 && LongOf(*this, "PanelMode") != 0) ShowScanPanel(8, 1);
    for (const auto& entry : m_OpenDialogs.entries) {
        if (entry.kind == 1 && entry.hWnd && ::IsWindow(entry.hWnd))
            ::SendMessageA(entry.hWnd, WM_DESTROY, 0, 0);
    }
    ShowScanPanel(0, 0);
    DestroyScanPanel();
}

}  // namespace model

namespace model {
namespace {

/// Twice the margin in pixels at `resolution`: Marginmm / 25.4 x resolution, truncated.
std::int32_t MarginPixels(SDKDriverC& driver, const char* resolution) {
    sdk::SDKTagBaseC* margin = driver.FindTagByName("Marginmm");
    sdk::SDKTagBaseC* dpi = driver.FindTagByName(resolution);
    if (!margin || !dpi) return 0;
    const sdk::SDKRatC pixels =
        sdk::SDKRatC(margin->GetLong(0)) / sdk::SDKRatC(254, 10) * dpi->GetRational(0);
    return 2 * pixels.ToLong();
}

/// Whether the Window tag's choice holds `window`.
bool IsWindowOffered(SDKDriverC& driver, std::int32_t window) {
    sdk::SDKTagBaseC* tag = driver.WindowTag();
    const sdk::SDKChoicePtrC choice = tag ? tag->GetChoice() : sdk::SDKChoicePtrC();
    if (!choice) return false;
    if (choice->GetFlags() == sdk::kChoiceRange)
        return window >= choice->GetLong(sdk::kItemFirst) &&
               window <= choice->GetLong(sdk::kItemLast);
    for (std::int32_t i = 0; i < choice->GetCount(); ++i) {
        if (choice->GetLong(i) == window) return true;
    }
    return false;
}

/// Tells the application-check library that the host uses a feature.
void TellCheckLibrary(const char* entry) {
    HMODULE library = vlm::LoadSharedLibrary("vlmchkap.dll", nullptr, 0);
    if (!library) return;
    using SetFn = std::int32_t(__stdcall*)(std::int32_t);
    if (auto set =
            reinterpret_cast<SetFn>(reinterpret_cast<void*>(::GetProcAddress(library, entry))))
        set(1);
    ::FreeLibrary(library);
}

}  // namespace

void SDKDriverC::SetWindowCount(bool back, std::int32_t value) {
    tags::DriverTags& t = ModelTags();
    sdk::SDKTagBaseC& count =
        back ? static_cast<sdk::SDKTagBaseC&>(t.m_WindowCountBack) : t.m_WindowCountFront;
    // A count above one that the choice allows tells the check library of a multi-stream scan.
    if (value > 1) {
        const sdk::SDKChoicePtrC choice = count.GetChoice();
        if (choice && value <= static_cast<std::int32_t>(choice->GetLong(sdk::kItemLast)))
            TellCheckLibrary("SetMultiStreamApp");
    }
    if (back)
        t.m_WindowCountBack.SetCount(value);
    else
        t.m_WindowCountFront.SetCount(value);
}

void SDKDriverC::WriteDeviceCounter(bool panel, std::int32_t value) {
    tags::DriverTags& t = ModelTags();
    if (panel && t.m_ScannerPanelCounter.IsEnabled())
        t.m_ScannerPanelCounter.WriteCounterToDevice(value);
    if (!panel && t.m_ScannerTotalCounter.IsEnabled())
        t.m_ScannerTotalCounter.WriteCounterToDevice(value);
}

bool SDKDriverC::HandleSetLongOfModel(std::uint16_t tag, std::uint16_t index, std::int32_t& value,
                                      std::int32_t& answer) {
    switch (tag) {
    case IdOf(TagId::ImageWidth):
        value -= MarginPixels(*this, "XResolution");
        return true;
    case IdOf(TagId::ImageLength):
        value -= MarginPixels(*this, "YResolution");
        return true;
    case IdOf(TagId::DataOrientation):
        value = MapTagId(value, 1);
        return true;
    // With manual feeding on, the tag decides what a host's choice means.
    case IdOf(TagId::ScanType):
        ModelTags().m_ScanType.SetEffectiveScanType(index, value);
        answer = 0;
        return false;
    case IdOf(TagId::DetectJobSep):
        if (value != 0) TellCheckLibrary("SetBatchSepApp");
        return true;
    case IdOf(TagId::WindowCountBack):
    case IdOf(TagId::WindowCountFront):
        SetWindowCount(tag == IdOf(TagId::WindowCountBack), value);
        answer = 0;
        return false;
    case IdOf(TagId::ScannerPanelCounter):
    case IdOf(TagId::ScannerTotalCounter):
        // A counter goes to the device first; a failed write answers the device's code.
        try {
            WriteDeviceCounter(tag == IdOf(TagId::ScannerPanelCounter), value);
        } catch (int code) {
            answer = PackError(code, m_wSetError);
            return false;
        }
        return true;
    case IdOf(TagId::DetectPageType):
        if (value != 0 && PixProfileC::GetPixProfileInt("Options", "GrayACD", 0) != 0) {
            const bool gray = ShowMessageBoxText("Will you scan ACD with gray and color?", "ACD",
                                                 MB_YESNO) == IDYES;
            SetAcdWindows(gray);
        }
        return true;
    default:
        return true;
    }
}

void SDKDriverC::SetAcdWindows(bool grayOnSecond) {
    sdk::SDKTagBaseC* samples = FindTagByName("SamplesPerPixel");
    sdk::SDKTagBaseC* bits = FindTagByName("BitsPerSample");
    if (!samples || !bits) return;
    struct WindowSetting {
        std::int32_t window, samples, bits;
    };
    const std::int32_t secondBits = grayOnSecond ? 8 : 1;
    const WindowSetting settings[] = {
        {1, 3, 8}, {-1, 3, 8}, {2, 1, secondBits}, {-2, 1, secondBits}};
    WindowSelector selector(*this);  // the host's selection comes back, also when a set throws
    for (const WindowSetting& setting : settings) {
        // A window that the Window tag does not offer would write into a neighbour's values.
        if (!IsWindowOffered(*this, setting.window)) continue;
        selector.Select(setting.window);
        samples->SetLong(0, setting.samples);
        bits->SetLong(0, setting.bits);
    }
}

}  // namespace model

namespace model {

bool SDKDriverC::IsNotInDialog() { return !m_Dialog.m_bDialogOpen; }

}  // namespace model
