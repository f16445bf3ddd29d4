// The model's layer around the framework's message handling: the message log, the tag-number
// pre-filter, the model handlers found through a cache, the guard around the framework and the
// post-processing of a few answers.

#include <windows.h>

#include <cstdio>

#include "VlmClassLib/VlmPanel.h"
#include "model/DriverLog.h"
#include "model/Handlers.h"
#include "model/Profile.h"
#include "model/SDKDriverC.h"
#include "sdk/Isis.h"
#include "tags/TagRows.h"
#include "sdk/Errors.h"

namespace model {
namespace {

constexpr std::uint16_t kTagBrightness = 1282;
constexpr std::uint16_t kTagContrast = 1281;
constexpr std::uint16_t kTagTextEnhanceBrightness = 1850;
constexpr std::uint16_t kTagTextEnhanceContrast = 1902;
constexpr std::uint16_t kTagFilterTextEnhancedEx = 4880;
constexpr std::uint16_t kTagLastError = 2120;
constexpr std::uint16_t kTagDataOrientation = 276;
constexpr std::uint32_t kUnnamedTagMessage =
    848;  // a tag message that sdk::IsisMessage does not list

struct TagAlias {
    std::uint16_t publicId;
    std::uint16_t internalId;
};
constexpr TagAlias kAliases[] = {{kManualFeedExHostId, tags::RowOf(tags::TagId::ManualFeedEx).id}};

/// The tag messages that the pre-filter looks at.
bool IsFilteredMessage(std::uint32_t message) {
    using namespace sdk;
    switch (message) {
    case PIX_DRV_GET_LONG:
    case PIX_DRV_GET_RATIONAL:
    case PIX_DRV_GET_ASCII:
    case PIX_DRV_GET_LENGTH:
    case PIX_DRV_GET_TWAININFO:
    case PIX_DRV_SET_ASCII:
    case PIX_DRV_SET_LONG:
    case PIX_DRV_SET_RATIONAL:
    case PIX_DRV_SET_LENGTH:
    case PIX_DRV_GET_LONG_DEFAULT:
    case PIX_DRV_GET_RATIONAL_DEFAULT:
    case PIX_DRV_GET_ASCII_DEFAULT:
    case PIX_DRV_GET_LENGTH_DEFAULT:
    case PIX_DRV_GET_CHOICE_COUNT:
    case PIX_DRV_GET_CHOICE_LONG:
    case PIX_DRV_GET_CHOICE_FLAGS:
    case kUnnamedTagMessage:
        return true;
    default:
        // The messages from setting a default through restoring a file.
        return message >= PIX_DRV_SET_DEFAULT && message <= PIX_DRV_RESTORE_FILE;
    }
}

struct CacheEntry {
    std::uint16_t message = 0;
    SDKDriverC* driver = nullptr;
    ModelHandler handler = nullptr;
};

struct Dispatcher {
    CRITICAL_SECTION lock;
    CacheEntry cache[512];
    Dispatcher() { ::InitializeCriticalSection(&lock); }
};

Dispatcher& TheDispatcher() {
    static Dispatcher* dispatcher = new Dispatcher;
    return *dispatcher;
}

std::int32_t g_waitFilterThread = 0;

}  // namespace

std::int32_t PackError(std::int32_t code, std::uint16_t identity) {
    if (identity == 0) return code;
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(code) << 16) | identity);
}

/// The error code of an answer: its high word, or the low word of a plain negative code.
std::int32_t AnswerError(std::int32_t answer) { return sdk::PixError(answer); }

bool SDKDriverC::PreFilter(std::uint32_t message, std::int32_t& p1, std::int32_t& answer) {
    if (!IsFilteredMessage(message)) return true;
    const std::uint16_t tag = static_cast<std::uint16_t>(p1 & 0xFFFF);
    const auto rewrite = [&p1](std::uint16_t to) {
        p1 = static_cast<std::int32_t>((static_cast<std::uint32_t>(p1) & 0xFFFF0000u) | to);
    };
    const auto textEnhanced = [this] {
        sdk::SDKTagBaseC* tagEx = FindTagByID(kTagFilterTextEnhancedEx);
        return tagEx && tagEx->GetLong(0) != 0;
    };
    if (tag == kTagBrightness) {
        if ((pM->m_abTextEnhanceRanges[0] || pM->m_abTextEnhanceRanges[1]) && textEnhanced())
            rewrite(kTagTextEnhanceBrightness);
        return true;
    }
    if (tag == kTagContrast) {
        if (textEnhanced()) rewrite(kTagTextEnhanceContrast);
        return true;
    }
    for (const TagAlias& alias : kAliases) {
        if (tag == alias.publicId) {
            rewrite(alias.internalId);
            WriteDriverLogF("Tag %#04x is converted to %#04x", alias.publicId, alias.internalId);
            return true;
        }
        if (tag == alias.internalId) {
            answer = PackError(sdk::PIX_ERR_NOTAG, m_wSetError);
            return false;
        }
    }
    return true;
}

std::int32_t SDKDriverC::GuardedBaseHandleMessage(sdk::InstanceBlock* block, std::uint32_t message,
                                                  std::int32_t l1, std::int32_t l2) {
    try {
        return sdk::SDKDriverBaseC::HandleMessage(block, message, l1, l2);
    } catch (int code) {
        char text[128];
        std::snprintf(text, sizeof text, "HandleMessage(0x%04x) received exception 0x%08x", message,
                      static_cast<unsigned>(code));
        WriteDriverLog(text);
        ShowMessageBoxText(text, "HandleMessage");
        return code;
    }
}

namespace {

/// A TWAIN host that asks for the next value of nothing while no pages are scanned waits for the
/// filter thread of the last batch, when the settings ask it to.
void WaitForFilterThread(SDKDriverC& d) {
    if (!d.IsTwainHost() || d.pM->m_bInScanPages || g_waitFilterThread == 0) return;
    if (HANDLE filter = d.DuplicateFilterThread()) {
        WriteDriverLog("Wait for filter thread...");
        ::WaitForSingleObject(filter, INFINITE);
        ::CloseHandle(filter);
        WriteDriverLog("Complete waiting");
    }
}

/// A tag id in the answer goes back to the number the host knows it by.
void MapAnsweredTagId(SDKDriverC& d, std::uint32_t message, std::uint16_t tag,
                      std::int32_t* value) {
    if (!value) return;
    if (message == sdk::PIX_DRV_GET_LONG && tag == 0) {
        for (const TagAlias& alias : kAliases) {
            if (*value == alias.internalId) *value = alias.publicId;
        }
    } else if (tag == kTagDataOrientation) {
        *value = d.MapTagId(*value, 0);
    }
}

void ForgetScanAheadStack(DriverMembersC& m) {
    m.m_dwEndOfStackTime = 0;
    m.m_lPendingStack = 0;
    m.m_bScanAheadStack = false;
}

}  // namespace

void SDKDriverC::PostProcess(std::uint32_t message, std::int32_t p1, std::int32_t p2,
                             std::int32_t& answer) {
    const std::int32_t error = AnswerError(answer);
    const std::uint16_t tag = static_cast<std::uint16_t>(p1 & 0xFFFF);
    auto* value = reinterpret_cast<std::int32_t*>(static_cast<std::intptr_t>(p2));
    switch (message) {
    case sdk::PIX_DRV_SETNEXT:
        if (p1 == 0) WaitForFilterThread(*this);
        break;
    case sdk::PIX_DRV_SET_DIALOG:
    case sdk::PIX_DRV_SET_MORE:
        // These sheets are modal and gone by now: also one that could not open, whose closing
        // callbacks, which give the mode back, never ran.
        pM->m_lDialogMode = 0;
        break;
    case sdk::PIX_DRV_GET_LONG:
    case sdk::PIX_DRV_GET_LONG_DEFAULT:
        MapAnsweredTagId(*this, message, tag, value);
        break;
    case sdk::PIX_DRV_SET_DEFAULT:
        if (tag == 0) ApplyHostOverrideFile();
        break;
    case sdk::PIX_DRV_NSTACK:
        g_waitFilterThread = PixProfileC::GetPixProfileInt("Options", "WaitFilterThread", 0);
        if (error != 0) {
            pM->m_bScanAheadStack = false;
            if (IsTwainHost()) TraceLeaveNewStack();
        }
        break;
    case sdk::PIX_DRV_NPAGE:
        pM->m_bNewPageSeen = false;
        break;
    case sdk::PIX_DRV_NZONE:
    case sdk::PIX_DRV_ESTACK:
        if (IsTwainHost()) TraceLeaveNewStack();
        break;
    case sdk::PIX_DRV_DATA:
        if (error != 0 && error != sdk::PIX_ERR_ENDZONE) pM->m_bScanAheadStack = false;
        break;
    case sdk::PIX_DRV_STACK: {
        CreateScanPanel(0);
        const bool noPage = value && *value == sdk::PIX_DRV_STACKNOPAGE;
        if (error != 0 || noPage) ForgetScanAheadStack(*pM);
        if (noPage && IsTwainHost()) TraceLeaveNewStack();
        break;
    }
    default:
        break;
    }
}

std::int32_t SDKDriverC::HandleMessage(sdk::InstanceBlock* block, std::uint32_t message,
                                       std::int32_t l1, std::int32_t l2) {
    pM->m_pCurrentDriver = this;
    std::int32_t answer = 0;
    if (pM->m_pMessageLog) pM->m_pMessageLog->WriteHandleMessageLog(nullptr, message, l1, l2);
    bool pass = PreFilter(message, l1, answer);
    bool handled = false;
    {
        Dispatcher& dispatcher = TheDispatcher();
        qx::CriticalSectionLock guard(dispatcher.lock);
        CacheEntry& entry = dispatcher.cache[message & 0x1FF];
        if (entry.message != message || entry.driver != this) {
            entry = {static_cast<std::uint16_t>(message), this, FindModelHandler(message)};
        }
        if (entry.handler) {
            handled = true;
            try {
                pass = entry.handler(*this, block, message, l1, l2, answer);
            } catch (int code) {
                answer = PackError(code, m_wSetError);
                pass = false;
            }
        }
    }
    if (!handled) g_pageSizeFlag = false;
    if (pass) answer = GuardedBaseHandleMessage(block, message, l1, l2);
    PostProcess(message, l1, l2, answer);
    const std::int32_t error = AnswerError(answer);
    if (m_bStarted && m_bDeviceInit && error != 0) {
        if (sdk::SDKTagBaseC* last = FindTagByID(kTagLastError)) {
            try {
                for (std::int32_t i = 0; i < last->GetLength(); ++i) last->SetLong(i, error);
            } catch (int) {
            }
        }
    }
    if (pM->m_pMessageLog) pM->m_pMessageLog->WriteHandleMessageLog(nullptr, message, l1, answer);
    return answer;
}

void SDKDriverC::TraceEnterNewStack() { WriteDriverLog("EnterNewStack"); }

void SDKDriverC::TraceLeaveNewStack() { WriteDriverLog("LeaveNewStack"); }

}  // namespace model
