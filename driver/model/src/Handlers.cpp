// The model's handlers of host messages, in the order the model's table lists them.

#include <windows.h>

#include <cstring>

#include "model/DriverLog.h"
#include "model/Handlers.h"
#include "model/SDKDriverC.h"
#include "sdk/Isis.h"
#include "tags/TagRows.h"

namespace model {

volatile bool g_pageSizeFlag = false;

namespace {

using Params = std::int32_t&;

template <typename T>
T* Pointer(std::int32_t value) {
    return reinterpret_cast<T*>(static_cast<std::intptr_t>(value));
}

constexpr DWORD kSetNextPauseMs = 500;

std::uint16_t TagOf(std::int32_t p1) { return static_cast<std::uint16_t>(p1 & 0xFFFF); }
std::uint16_t IndexOf(std::int32_t p1) { return static_cast<std::uint16_t>((p1 >> 16) & 0xFFFF); }

bool ClearAndPass(SDKDriverC&, sdk::InstanceBlock*, std::uint32_t, Params, Params, Params) {
    g_pageSizeFlag = false;
    return true;
}

bool Pass(SDKDriverC&, sdk::InstanceBlock*, std::uint32_t, Params, Params, Params) { return true; }

/// The host's permissions text, which the first parameter carries.
bool DriverPerms(SDKDriverC& driver, sdk::InstanceBlock*, std::uint32_t, Params p1, Params,
                 Params) {
    g_pageSizeFlag = false;
    if (const char* text = Pointer<const char>(p1)) {
        const std::size_t size = sizeof driver.pM->m_szDriverPerms;
        std::strncpy(driver.pM->m_szDriverPerms, text, size - 1);
        driver.pM->m_szDriverPerms[size - 1] = 0;
    }
    return true;
}

/// The gamma curves and the mode tag that says how each is made.
struct GammaModePair {
    tags::TagId curve;
    const char* mode;
};
constexpr GammaModePair kGammaModes[] = {
    {tags::TagId::GammaGrayFront, "GammaModeGrayFront"},
    {tags::TagId::GammaGrayBack, "GammaModeGrayBack"},
    {tags::TagId::GammaRedFront, "GammaModeRedFront"},
    {tags::TagId::GammaGreenFront, "GammaModeGreenFront"},
    {tags::TagId::GammaBlueFront, "GammaModeBlueFront"},
    {tags::TagId::GammaRedBack, "GammaModeRedBack"},
    {tags::TagId::GammaGreenBack, "GammaModeGreenBack"},
    {tags::TagId::GammaBlueBack, "GammaModeBlueBack"},
};

void ResetGammaModes(SDKDriverC& driver, std::int32_t p1) {
    g_pageSizeFlag = false;
    for (const GammaModePair& pair : kGammaModes) {
        if (p1 != 0 && TagOf(p1) != tags::RowOf(pair.curve).id) continue;
        if (sdk::SDKTagBaseC* mode = driver.FindTagByName(pair.mode)) mode->SetLong(0, 0);
    }
}

bool SendGamma(SDKDriverC& driver, sdk::InstanceBlock*, std::uint32_t, Params p1, Params,
               Params answer) {
    answer = 0;
    ResetGammaModes(driver, p1);
    return false;
}

bool SendGammaAndPass(SDKDriverC& driver, sdk::InstanceBlock*, std::uint32_t, Params p1, Params,
                      Params) {
    ResetGammaModes(driver, p1);
    return true;
}

bool SetNext(SDKDriverC& driver, sdk::InstanceBlock*, std::uint32_t, Params p1, Params, Params) {
    if (p1 == 0 && driver.IsNotInDialog()) ::Sleep(kSetNextPauseMs);
    return true;
}

bool NewPage(SDKDriverC& driver, sdk::InstanceBlock*, std::uint32_t, Params, Params, Params) {
    driver.pM->m_bNewPageSeen = true;
    return true;
}

bool EndZone(SDKDriverC& driver, sdk::InstanceBlock*, std::uint32_t, Params, Params, Params) {
    if (driver.IsTwainHost()) driver.TraceEnterNewStack();
    return true;
}

bool EndStack(SDKDriverC& driver, sdk::InstanceBlock*, std::uint32_t, Params, Params, Params) {
    g_pageSizeFlag = false;
    driver.pM->m_dwEndOfStackTime = ::GetTickCount();
    return true;
}

bool GetErrorText(SDKDriverC& driver, sdk::InstanceBlock*, std::uint32_t, Params p1, Params p2,
                  Params answer) {
    driver.GetErrorString(p1, Pointer<char>(p2));
    answer = 0;
    return false;
}

bool SwapWindowValues(SDKDriverC& driver, sdk::InstanceBlock*, std::uint32_t, Params p1, Params p2,
                      Params answer) {
    driver.SwapWindows(p1, p2);
    answer = 0;
    return false;
}

/// The dialog flags that the model's dialogs always have, and those they never have.
constexpr std::int32_t kForcedDialogFlags = 0x2002;
constexpr std::int32_t kRefusedDialogFlags = 0x4200;

std::int32_t DialogFlags(std::int32_t flags) {
    return (flags | kForcedDialogFlags) & ~kRefusedDialogFlags;
}

bool SetDialog(SDKDriverC& driver, sdk::InstanceBlock*, std::uint32_t message, Params, Params p2,
               Params) {
    driver.pM->m_lDialogMode = message == sdk::PIX_DRV_SET_DIALOG ? 1 : 2;
    p2 = DialogFlags(p2);
    return true;
}

/// A record {word, settings-only flag, dialog flags}, which may be missing. The flag is what the
/// dialogs ask through GetDialogFlag: "OK" in place of "Scan", and no preview buttons.
bool ExtendedDialog(SDKDriverC& driver, sdk::InstanceBlock*, std::uint32_t, Params, Params p2,
                    Params) {
    auto* record = Pointer<std::int32_t>(p2);
    if (record) {
        record[2] = DialogFlags(record[2]);
        driver.pM->m_bDialogFlag = record[1] != 0;
    } else {
        driver.pM->m_bDialogFlag = false;
    }
    driver.pM->m_lDialogMode = 3;
    return true;
}

bool GetRational(SDKDriverC&, sdk::InstanceBlock*, std::uint32_t, Params p1, Params, Params) {
    if (TagOf(p1) != tags::RowOf(tags::TagId::XResolution).id) g_pageSizeFlag = false;
    return true;
}

bool GetTwainInfo(SDKDriverC& driver, sdk::InstanceBlock*, std::uint32_t, Params, Params, Params) {
    g_pageSizeFlag = false;
    if (driver.IsNotInDialog()) driver.pM->m_bTwainHost = true;
    return true;
}

bool SaveValue(SDKDriverC& driver, sdk::InstanceBlock*, std::uint32_t, Params p1, Params, Params) {
    if (TagOf(p1) != 0) return true;
    ++driver.pM->m_lSaveDepth;
    driver.pM->m_bAllTagsSaved = true;
    if (driver.IsNotInDialog() || !driver.HasMultipleWindows()) {
        try {
            driver.ScanReadPanel();
        } catch (int) {
        }
    }
    return true;
}

bool RestoreValue(SDKDriverC& driver, sdk::InstanceBlock*, std::uint32_t, Params p1, Params,
                  Params) {
    // A restore that no save preceded leaves the depth at 0, so that the next save counts.
    if (TagOf(p1) == 0 && driver.pM->m_lSaveDepth > 0) --driver.pM->m_lSaveDepth;
    return true;
}

bool SetAscii(SDKDriverC& driver, sdk::InstanceBlock*, std::uint32_t, Params p1, Params, Params) {
    if (TagOf(p1) == 1294) {
        if (driver.IsTwainHost()) g_pageSizeFlag = true;
    } else {
        g_pageSizeFlag = false;
    }
    return true;
}

bool SaveFile(SDKDriverC& driver, sdk::InstanceBlock*, std::uint32_t, Params, Params,
              Params answer) {
    answer = 0;
    return driver.pM->m_AppInfo.record.SaveFileMode != 1;
}

bool RestoreFile(SDKDriverC& driver, sdk::InstanceBlock*, std::uint32_t, Params, Params,
                 Params answer) {
    answer = 0;
    switch (driver.pM->m_AppInfo.record.RestoreFileMode) {
    case 1:
        return false;
    case 2:
        driver.TagSetDefault(0);
        return false;
    case 3:
        return !driver.RestoreDefaultsFile();
    default:
        return true;
    }
}

/// Window counts of a single-window model, and the hidden page-type detection.
bool ChoiceCount(SDKDriverC& driver, sdk::InstanceBlock*, std::uint32_t, Params p1, Params p2,
                 Params) {
    const std::uint16_t tag = TagOf(p1);
    const bool windowCount = (tag == 1707 || tag == 1708) && driver.pM->m_bFixedWindowCount;
    const bool hiddenType = tag == 5792 && (driver.pM->m_AppInfo.record.PageTypeFlags & 0x8000);
    if (!windowCount && !hiddenType) return true;
    if (auto* count = Pointer<std::uint16_t>(p2)) *count = 1;
    return false;
}

bool ChoiceLong(SDKDriverC& driver, sdk::InstanceBlock* block, std::uint32_t message, Params p1,
                Params p2, Params answer) {
    const std::uint16_t tag = TagOf(p1);
    auto* value = Pointer<std::int32_t>(p2);
    if (tag == 256 || tag == 257) return driver.SpreadSizeAnswer(tag, value, answer);
    if ((tag == 1707 || tag == 1708) && driver.pM->m_bFixedWindowCount) {
        if (value) *value = 1;
        return false;
    }
    if (message == 1041 && tag == 5792 && (driver.pM->m_AppInfo.record.PageTypeFlags & 0x8000)) {
        if (value) *value = 0;
        return false;
    }
    (void)block;
    return true;
}

bool GetLongDefault(SDKDriverC& driver, sdk::InstanceBlock* block, std::uint32_t message, Params p1,
                    Params p2, Params answer) {
    const std::uint16_t tag = TagOf(p1);
    if (tag == 5792) return true;
    return ChoiceLong(driver, block, message, p1, p2, answer);
}

bool GetLong(SDKDriverC& driver, sdk::InstanceBlock*, std::uint32_t, Params p1, Params p2,
             Params answer) {
    return driver.HandleGetLong(TagOf(p1), IndexOf(p1), Pointer<std::int32_t>(p2), answer);
}

bool SetLong(SDKDriverC& driver, sdk::InstanceBlock*, std::uint32_t, Params p1, Params p2,
             Params answer) {
    g_pageSizeFlag = false;
    return driver.HandleSetLong(TagOf(p1), IndexOf(p1), p2, answer);
}

bool ReadGammaFile(SDKDriverC& driver, sdk::InstanceBlock*, std::uint32_t, Params p1, Params p2,
                   Params answer) {
    return driver.HandleReadGammaFile(TagOf(p1), p2, answer);
}

bool ScanAheadClear(SDKDriverC& driver, sdk::InstanceBlock*, std::uint32_t, Params, Params,
                    Params) {
    g_pageSizeFlag = false;
    driver.HandleScanAheadClear();
    return true;
}

bool Stack(SDKDriverC& driver, sdk::InstanceBlock*, std::uint32_t, Params, Params p2,
           Params answer) {
    g_pageSizeFlag = false;
    return driver.HandleStackQuery(Pointer<std::int32_t>(p2), answer);
}

bool NewStack(SDKDriverC& driver, sdk::InstanceBlock*, std::uint32_t, Params, Params, Params) {
    driver.HandleNewStack();
    return true;
}

struct HandlerRow {
    std::uint16_t message;
    ModelHandler handler;
};

// Messages without a name in sdk::IsisMessage stand as their codes.
constexpr HandlerRow kHandlers[] = {
    {0x648, ClearAndPass},
    {sdk::PIX_DRV_DRIVERPERMS, DriverPerms},
    {sdk::PIX_DRV_READ_GAMMA_FILE, ReadGammaFile},
    {0x60D, ClearAndPass},
    {0x645, ClearAndPass},
    {sdk::PIX_DRV_SCANAHEADCLEAR, ScanAheadClear},
    {sdk::PIX_DRV_SEND_GAMMA, SendGamma},
    {0x60C, SendGammaAndPass},
    {0x649, ClearAndPass},
    {sdk::PIX_DRV_SETNEXT, SetNext},
    {sdk::PIX_DRV_STACK, Stack},
    {sdk::PIX_DRV_NSTACK, NewStack},
    {sdk::PIX_DRV_NPAGE, NewPage},
    {sdk::PIX_DRV_EZONE, EndZone},
    {sdk::PIX_DRV_ESTACK, EndStack},
    {sdk::PIX_DRV_GETSTRING, GetErrorText},
    {0x130, SwapWindowValues},
    {sdk::PIX_DRV_SET_DIALOG, SetDialog},
    {sdk::PIX_DRV_SET_MORE, SetDialog},
    {sdk::PIX_DRV_EXTENDED_DIALOG, ExtendedDialog},
    {sdk::PIX_DRV_GET_LONG, GetLong},
    {sdk::PIX_DRV_GET_RATIONAL, GetRational},
    {sdk::PIX_DRV_GET_ASCII, Pass},
    {sdk::PIX_DRV_GET_LENGTH, Pass},
    {sdk::PIX_DRV_GET_TWAININFO, GetTwainInfo},
    {sdk::PIX_DRV_SAVE_VALUE, SaveValue},
    {sdk::PIX_DRV_RESTORE_VALUE, RestoreValue},
    {sdk::PIX_DRV_SET_ASCII, SetAscii},
    {sdk::PIX_DRV_SET_LONG, SetLong},
    {sdk::PIX_DRV_SET_DEFAULT, ClearAndPass},
    {sdk::PIX_DRV_GET_LONG_DEFAULT, GetLongDefault},
    {sdk::PIX_DRV_SAVE_FILE, SaveFile},
    {sdk::PIX_DRV_RESTORE_FILE, RestoreFile},
    {sdk::PIX_DRV_SAVE_FILE_EX, SaveFile},
    {sdk::PIX_DRV_RESTORE_FILE_EX, RestoreFile},
    {sdk::PIX_DRV_GET_CHOICE_COUNT, ChoiceCount},
    {sdk::PIX_DRV_GET_CHOICE_LONG, ChoiceLong},
    {sdk::PIX_DRV_GET_CHOICE_ASCII, Pass},
    {sdk::PIX_DRV_GET_CHOICE_ASCII_LEN, Pass},
};
static_assert(sizeof kHandlers / sizeof kHandlers[0] == 39);

}  // namespace

ModelHandler FindModelHandler(std::uint32_t message) {
    for (const HandlerRow& row : kHandlers) {
        if (row.message == message) return row.handler;
    }
    return nullptr;
}

}  // namespace model
