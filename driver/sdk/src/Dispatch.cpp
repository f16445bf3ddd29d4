// HandleMessage: the framework's answer to every ISIS message, and the callback levels through
// which the driver talks to the next driver of the stack.

#include <cstring>
#include <optional>
#include <span>

#include "common/Format.h"
#include "common/ScopeGuard.h"
#include "sdk/Driver.h"
#include "sdk/Errors.h"
#include "sdk/Settings.h"
#include "sdk/Trace.h"

namespace sdk {
namespace {

constexpr std::uint16_t kTagUseOldAffects = 5374;
constexpr std::uint16_t kTagJobSepDetected = 1448;
constexpr std::uint16_t kTagCounterSwitch = 5777;
constexpr int kConnectionLength = 64;  // characters of the configured connection text
// What a paint callback is told when it begins and ends its service.
constexpr std::int32_t kPaintBegin = 1, kPaintEnd = 2;
/// The range of tags that a set keeps at this driver instead of passing it down.
constexpr std::uint16_t kFirstKeptTag = 1792, kLastKeptTag = 1898;

/// Messages still accepted while the ISIS stack is shared.
bool AllowedWhileShared(std::uint32_t message) {
    switch (message) {
    case PIX_DRV_GETSTRING:
    case 545:
    case 1177:
    case 1280:
    case 1281:
    case 1282:
    case PIX_DRV_EDRIVER:
        return true;
    default:
        return false;
    }
}

template <typename T>
T* Out(std::int32_t l2) {
    auto* p = reinterpret_cast<T*>(static_cast<std::intptr_t>(l2));
    if (!p) throw PIX_ERR_PARAM;
    return p;
}

const char* Text(std::int32_t l) {
    return reinterpret_cast<const char*>(static_cast<std::intptr_t>(l));
}

std::uint16_t TagOf(std::int32_t l1) { return static_cast<std::uint16_t>(l1 & 0xFFFF); }
std::uint16_t HighOf(std::int32_t l1) {
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(l1) >> 16);
}

/// UseOldAffects cleared for a dialog and put back on every way out.
class OldAffectsCleared {
public:
    explicit OldAffectsCleared(SDKDriverBaseC& driver) : m_driver(driver) {
        m_active = driver.FindTagByID(kTagUseOldAffects) != nullptr;
        if (!m_active) return;
        driver.TagSaveValue(kTagUseOldAffects);
        driver.TagSetLong(kTagUseOldAffects, 0, 0);
    }
    ~OldAffectsCleared() {
        if (!m_active) return;
        try {
            m_driver.TagRestoreValue(kTagUseOldAffects);
        } catch (int) {
        }
    }
    OldAffectsCleared(const OldAffectsCleared&) = delete;
    OldAffectsCleared& operator=(const OldAffectsCleared&) = delete;

private:
    SDKDriverBaseC& m_driver;
    bool m_active;
};

/// Runs one of the network and profile operations between its "Enter" and "Exit" trace lines.
template <typename F>
std::int32_t Bracketed(const char* enter, const char* exit, F operation) {
    SDK_TRACE(kTraceIsisMsg, "%s", enter);
    const std::int32_t result = operation();
    SDK_TRACE(kTraceIsisMsg, "%s", exit);
    return result;
}

/// The driver's configuration dialog may have changed the connection: an open device is opened
/// again on the configured one. A connection that names no device leaves it closed.
void ReopenDevice(SDKDriverBaseC& driver) {
    driver.Close();
    const std::string connection = GetSetscanText(SDKDriverBaseC::GetModuleBaseName().c_str(),
                                                  "Connection", "", kConnectionLength);
    try {
        driver.Open(connection.c_str());
    } catch (int code) {
        if (code != PIX_ERR_PARAM) throw;
    }
}

/// A new paint callback replaces the old one: the old is told it ends, the new that it begins;
/// a new one that refuses to begin is not kept.
void SetPaintCallback(SDKDriverBaseC& driver, SDKDriverBaseC::PaintFn callback, std::int32_t data) {
    const SDKDriverBaseC::PaintFn old = driver.m_lpfnPaint;
    if (old && callback != old) old(kPaintEnd, 0, driver.m_lPaintData);
    driver.m_lpfnPaint = callback;
    driver.m_lPaintData = data;
    if (callback && callback != old && callback(kPaintBegin, 0, data) < 0)
        driver.m_lpfnPaint = nullptr;
}

/// The separation that the last sheet reported is forgotten before the next page is asked for.
void ForgetSeparation(SDKDriverBaseC& driver) {
    if (SDKTagBaseC* found = driver.FindTagByID(kTagJobSepDetected); found && found->HasValues())
        found->SetLong(0, 0);
}

// The tag messages by kind; each answers nothing for a message of another kind.

std::optional<std::int32_t> TagValueMessage(SDKDriverBaseC& d, std::uint32_t message,
                                            std::int32_t l1, std::int32_t l2) {
    const std::uint16_t id = TagOf(l1);
    const std::uint16_t high = HighOf(l1);
    switch (message) {
    case PIX_DRV_GET_LONG:
        *Out<std::int32_t>(l2) = d.TagGetLong(id, high);
        return 0;
    case PIX_DRV_GET_RATIONAL:
        *Out<RATIONAL>(l2) = d.TagGetRational(id, high);
        return 0;
    case PIX_DRV_GET_ASCII:
        d.TagGetAscii(id, high, Out<char>(l2));
        return 0;
    case PIX_DRV_GET_LENGTH:
        *Out<std::int32_t>(l2) = d.TagGetLength(id);
        return 0;
    case PIX_DRV_GET_TWAININFO:
        *Out<std::int32_t>(l2) = d.TagGetTwainInfo(id);
        return 0;
    case PIX_DRV_GET_TYPE:
        *Out<std::uint16_t>(l2) = d.GetType(id);
        return 0;
    case PIX_DRV_SET_ASCII:
        d.TagSetAscii(id, Out<const char>(l2));
        return d.AfterSet(id, message, l1, l2);
    case PIX_DRV_SET_LONG:
        d.TagSetLong(id, high, l2);
        return d.AfterSet(id, message, l1, l2);
    case PIX_DRV_SET_RATIONAL: {
        const RATIONAL value = *Out<const RATIONAL>(l2);
        d.TagSetRational(id, high, value.numerator, value.denominator);
        return d.AfterSet(id, message, l1, l2);
    }
    case PIX_DRV_SET_LENGTH:
        d.TagSetLength(id, l2);
        return d.AfterSet(id, message, l1, l2);
    default:
        return std::nullopt;
    }
}

std::optional<std::int32_t> TagDefaultMessage(SDKDriverBaseC& d, std::uint32_t message,
                                              std::int32_t l1, std::int32_t l2) {
    const std::uint16_t id = TagOf(l1);
    const std::uint16_t high = HighOf(l1);
    switch (message) {
    case PIX_DRV_GET_LONG_DEFAULT:
        *Out<std::int32_t>(l2) = d.TagGetLongDefault(id, high);
        return 0;
    case PIX_DRV_GET_RATIONAL_DEFAULT:
        *Out<RATIONAL>(l2) = d.TagGetRationalDefault(id, high);
        return 0;
    case PIX_DRV_GET_ASCII_DEFAULT:
        d.TagGetAsciiDefault(id, high, Out<char>(l2));
        return 0;
    case PIX_DRV_GET_LENGTH_DEFAULT:
        *Out<std::int32_t>(l2) = d.TagGetLengthDefault(id);
        return 0;
    case PIX_DRV_SET_DEFAULT:
        d.TagSetDefault(id);
        return 0;
    default:
        return std::nullopt;
    }
}

/// Saved values and settings files; a file is neither written nor read while a scan runs.
std::optional<std::int32_t> TagStoreMessage(SDKDriverBaseC& d, std::uint32_t message,
                                            std::int32_t l1, std::int32_t l2) {
    const std::uint16_t id = TagOf(l1);
    switch (message) {
    case PIX_DRV_SAVE_VALUE:
        d.TagSaveValue(id);
        return 0;
    case PIX_DRV_FLUSH_VALUE:
        d.TagFlushValue(id);
        return 0;
    case PIX_DRV_RESTORE_VALUE:
        d.TagRestoreValue(id);
        return 0;
    case PIX_DRV_SAVE_FILE:
        if (!d.IsScanActive()) d.TagSaveFile(Text(l1), Text(l2));
        return 0;
    case PIX_DRV_RESTORE_FILE:
        if (!d.IsScanActive()) d.TagRestoreFile(Text(l1), Text(l2));
        return 0;
    case PIX_DRV_SAVE_FILE_EX:
        if (!d.IsScanActive()) d.TagSaveFileEx(l1, l2);
        return 0;
    case PIX_DRV_RESTORE_FILE_EX:
        if (!d.IsScanActive()) d.TagRestoreFileEx(l1, l2);
        return 0;
    default:
        return std::nullopt;
    }
}

std::optional<std::int32_t> TagChoiceMessage(SDKDriverBaseC& d, std::uint32_t message,
                                             std::int32_t l1, std::int32_t l2) {
    const std::uint16_t id = TagOf(l1);
    const std::uint16_t high = HighOf(l1);
    switch (message) {
    case PIX_DRV_GET_AFFECT_COUNT:
        *Out<std::uint16_t>(l2) = d.TagGetAffectCount(id);
        return 0;
    case PIX_DRV_GET_AFFECT:
        *Out<std::uint16_t>(l2) = d.TagGetAffect(id, high);
        return 0;
    case PIX_DRV_GET_CHOICE_COUNT:
        *Out<std::uint16_t>(l2) = d.GetChoiceCount(id);
        return 0;
    case PIX_DRV_GET_CHOICE_LONG:
        *Out<std::int32_t>(l2) = d.GetChoiceLong(id, high);
        return 0;
    case PIX_DRV_GET_CHOICE_RATIONAL:
        *Out<RATIONAL>(l2) = d.GetChoiceRational(id, high);
        return 0;
    case PIX_DRV_GET_CHOICE_ASCII: {
        const std::string text = d.GetChoiceAscii(id, high);
        std::memcpy(Out<char>(l2), text.c_str(), text.size() + 1);
        return 0;
    }
    case PIX_DRV_GET_CHOICE_ASCII_LEN:
        *Out<std::uint16_t>(l2) = d.GetChoiceAsciiLen(id, high);
        return 0;
    case PIX_DRV_GET_CHOICE_FLAGS:
        *Out<std::int32_t>(l2) = d.GetChoiceFlags(id);
        return 0;
    default:
        return std::nullopt;
    }
}

/// The trace name of a begin or end message of a stack, page or zone.
const char* PageZoneName(std::uint32_t message) {
    switch (message) {
    case PIX_DRV_NSTACK:
        return "New Stack";
    case PIX_DRV_NPAGE:
        return "New Page";
    case PIX_DRV_NZONE:
        return "New Zone";
    case PIX_DRV_ESTACK:
        return "End Stack";
    case PIX_DRV_EPAGE:
        return "End Page";
    default:
        return "End Zone";
    }
}

}  // namespace

bool SDKDriverBaseC::HasNext() const { return m_Stack[m_iStackLevel].block != nullptr; }

std::int32_t SDKDriverBaseC::CallNext(std::uint32_t message, std::int32_t l1, std::int32_t l2) {
    const isis::StackRecord& level = m_Stack[m_iStackLevel];
    if (!level.block || !level.proc) return 0;
    return level.proc(level.block, message, l1, l2);
}

std::int32_t SDKDriverBaseC::HandleMessage(InstanceBlock* block, std::uint32_t message,
                                           std::int32_t l1, std::int32_t l2) {
    message &= 0xFFFF;
    m_Scan.m_dwMsgStartTick = ::GetTickCount();
    SDK_TRACE(kTraceDefault, "in handlemessage %08x, %04x, %08x, %08x",
              static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(block)), message,
              static_cast<unsigned>(l1), static_cast<unsigned>(l2));
    std::int32_t result = 0;
    try {
        if (message == PIX_DRV_SDRIVER && block && block->stackState == 0) {
            QdPassDown(block, PIX_DRV_SCANAHEADCLEAR, 0, 0);
        }
        if (block && block->stackState == kStackShared && !AllowedWhileShared(message)) {
            throw PIX_ERR_STACKSHARED;
        }
        result = Route(block, message, l1, l2);
    } catch (int code) {
        result = code;
        // A plain 16-bit code gets the host's extended code as its low word.
        if ((static_cast<std::uint32_t>(code) >> 16) == 0xFFFF) {
            result =
                static_cast<std::int32_t>((static_cast<std::uint32_t>(code) << 16) | m_wSetError);
        }
    } catch (const std::bad_alloc&) {
        result = static_cast<std::int32_t>((static_cast<std::uint32_t>(PIX_ERR_NOMEM) << 16) |
                                           m_wSetError);
    }
    TraceResult(result);
    SDK_TRACE(kTraceDefault, "out of handlemessage %08x, %04x, %08x, %08x",
              static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(block)), message,
              static_cast<unsigned>(l1), static_cast<unsigned>(l2));
    return result;
}

std::int32_t SDKDriverBaseC::Route(InstanceBlock* block, std::uint32_t message, std::int32_t l1,
                                   std::int32_t l2) {
    for (const auto handler : {&SDKDriverBaseC::HostMessage, &SDKDriverBaseC::DialogMessage,
                               &SDKDriverBaseC::TagMessage, &SDKDriverBaseC::LifeCycleMessage,
                               &SDKDriverBaseC::ToneMessage, &SDKDriverBaseC::NetworkMessage})
        if (const std::optional<std::int32_t> answer = (this->*handler)(message, l1, l2))
            return *answer;
    if (const std::optional<std::int32_t> answer = PageMessage(block, message, l1, l2))
        return *answer;
    return PassDown(message, l1, l2);
}

std::int32_t SDKDriverBaseC::PassDown(std::uint32_t message, std::int32_t l1, std::int32_t l2) {
    SDK_TRACE(kTraceIsisMsg, "HandleMessage(iMessage=0x%04x lParam1=0x%08lx lParam2=0x%08lx)\n",
              message, static_cast<unsigned long>(l1), static_cast<unsigned long>(l2));
    return CallNext(message & 0x0FFF, l1, l2);
}

std::int32_t SDKDriverBaseC::AfterSet(std::uint16_t id, std::uint32_t message, std::int32_t l1,
                                      std::int32_t l2) {
    // Sets of the tags in the kept range end here; every other one goes on down the stack.
    return id >= kFirstKeptTag && id <= kLastKeptTag ? 0 : PassDown(message, l1, l2);
}

void SDKDriverBaseC::TraceResult(std::int32_t result) {
    if (result >= 0) {
        SDK_TRACE(kTraceDefault, "Returning SUCCESS\n");
        return;
    }
    if (TraceOn(kTraceIsisMsg)) {
        char text[400] = {};
        SDKGetErrorText(this, result, text);
        SDK_TRACE(kTraceIsisMsg, "Returning Error 0x%x (%d): \"%s\"\n",
                  static_cast<unsigned>(result), PixError(result), text);
    }
}

std::optional<std::int32_t> SDKDriverBaseC::HostMessage(std::uint32_t message, std::int32_t l1,
                                                        std::int32_t l2) {
    std::int32_t result = 0;
    switch (message) {
    case PIX_DRV_DRIVERPERMS:
        DriverPerms(Text(l1), static_cast<std::uint32_t>(l2));
        break;
    case PIX_DRV_SETNEXT:
        SetNext(reinterpret_cast<const isis::StackRecord*>(static_cast<std::intptr_t>(l1)));
        break;
    case PIX_DRV_GETNEXT:
        GetNext(Out<isis::StackRecord>(l2));
        break;
    case PIX_DRV_SET_ERROR:
        SDK_TRACE(kTraceIsisMsg, "PIX_DRV_SET_ERROR (Err=%d (0x%x)\n", l1,
                  static_cast<unsigned>(l1));
        m_wSetError = static_cast<std::uint16_t>(l1 & 0xFFFF);
        break;
    case PIX_DRV_GETSTRING:
        GetString(l1, Out<char>(l2));
        break;
    default:
        return std::nullopt;
    }
    return result;
}

std::optional<std::int32_t> SDKDriverBaseC::DialogMessage(std::uint32_t message, std::int32_t l1,
                                                          std::int32_t l2) {
    std::int32_t result = 0;
    switch (message) {
    case PIX_DRV_SET_DIALOG: {
        SDK_TRACE(kTraceIsisMsg, "PIX_DRV_SET_DIALOG\n");
        OldAffectsCleared cleared(*this);
        result = SetDialog(l1, l2);
        m_lpfnPaint = nullptr;
        m_lPaintData = 0;
        break;
    }
    case PIX_DRV_ABOUT_DIALOG:
        SDK_TRACE(kTraceIsisMsg, "About Dialog\n");
        AboutDialog(l1);
        break;
    case PIX_DRV_CONFIGURE_DIALOG:
        ConfigureDialog(reinterpret_cast<HWND>(static_cast<std::intptr_t>(l1)));
        if (m_bStarted) ReopenDevice(*this);
        break;
    case PIX_DRV_SET_MORE: {
        SDK_TRACE(kTraceIsisMsg, "PIX_DRV_SET_MORE\n");
        OldAffectsCleared cleared(*this);
        MoreDialog(l1);
        break;
    }
    case PIX_DRV_AREA_DIALOG:
        SDK_TRACE(kTraceIsisMsg, "Area Dialog\n");
        AreaDialog(l1, l2);
        break;
    case PIX_DRV_EXTENDED_DIALOG: {
        SDK_TRACE(kTraceIsisMsg, "PIX_DRV_EXTENDED_DIALOG\n");
        OldAffectsCleared cleared(*this);
        result = ExtendedDialog(l1, l2);
        break;
    }
    case PIX_DRV_WIA_DIALOG: {
        SDK_TRACE(kTraceIsisMsg, "PIX_DRV_WIA_DIALOG\n");
        OldAffectsCleared cleared(*this);
        result = WiaDialog(l1, l2);
        break;
    }
    case PIX_DRV_SET_PAINT_CALLBACK:
        SDK_TRACE(kTraceIsisMsg, "PIX_DRV_SET_PAINT_CALLBACK\n");
        SetPaintCallback(
            *this, reinterpret_cast<SDKDriverBaseC::PaintFn>(static_cast<std::intptr_t>(l1)), l2);
        break;
    default:
        return std::nullopt;
    }
    return result;
}

std::optional<std::int32_t> SDKDriverBaseC::TagMessage(std::uint32_t message, std::int32_t l1,
                                                       std::int32_t l2) {
    for (const auto group : {TagValueMessage, TagDefaultMessage, TagStoreMessage, TagChoiceMessage})
        if (const std::optional<std::int32_t> answer = group(*this, message, l1, l2)) return answer;
    return std::nullopt;
}

std::optional<std::int32_t> SDKDriverBaseC::LifeCycleMessage(std::uint32_t message, std::int32_t,
                                                             std::int32_t) {
    std::int32_t result = 0;
    switch (message) {
    case PIX_DRV_NDRIVER:
        NewDriver();
        break;
    case PIX_DRV_SDRIVER:
        StartDriver();
        SDK_TRACE(kTraceIsisMsg, "SDriver fixing up tag IDs");
        for (TagEntry& entry : m_Tags) {
            if (entry.tag->GetTagID() != entry.id) {
                SDK_TRACE(kTraceIsisMsg, "SDriver fixing up tag ID: %x", entry.tag->GetTagID());
                entry.id = entry.tag->GetTagID();
            }
        }
        break;
    case PIX_DRV_EDRIVER:
        EndDriver();
        break;
    default:
        return std::nullopt;
    }
    return result;
}

std::optional<std::int32_t> SDKDriverBaseC::PageMessage(InstanceBlock* block, std::uint32_t message,
                                                        std::int32_t l1, std::int32_t l2) {
    const auto tick = [this] { m_Scan.m_dwLastMsgEndTick = ::GetTickCount(); };
    std::int32_t result = 0;
    switch (message) {
    case PIX_DRV_NSTACK:
    case PIX_DRV_NPAGE:
    case PIX_DRV_NZONE:
        SDK_TRACE(kTraceIsisMsg, "%s (lParam1=%ld)\n", PageZoneName(message),
                  static_cast<long>(l1));
        result = NewStackPageZone(block, message, l1, l2);
        break;
    case PIX_DRV_SSTACK:
    case PIX_DRV_SZONE:
        SDK_TRACE(kTraceIsisMsg, "%s\n",
                  message == PIX_DRV_SSTACK ? "PIX_DRV_SSTACK" : "PIX_DRV_SZONE");
        tick();
        break;
    case PIX_DRV_SPAGE:
        if (m_Scan.m_iScanState != kScanTags) ForgetSeparation(*this);
        StartPage(true);
        tick();
        break;
    case PIX_DRV_ESTACK:
    case PIX_DRV_EPAGE:
    case PIX_DRV_EZONE:
        SDK_TRACE(kTraceIsisMsg, "%s\n", PageZoneName(message));
        result = EndStackPageZone(block, message, l1, l2);
        tick();
        break;
    case PIX_DRV_NDATA:
        result = NewData(block, message, l1, l2);
        tick();
        break;
    case PIX_DRV_DATA:
        result = PutData(reinterpret_cast<void*>(static_cast<std::intptr_t>(l2)), l1 & 0xFFFF);
        tick();
        break;
    case PIX_DRV_FORWARD:
        Forward(l1);
        CallNext(message, l1, l2);
        break;
    case PIX_DRV_STACK:
        if (block) QdPassDown(block, message, l1, l2);
        SDK_TRACE(kTraceIsisMsg, "PIX_DRV_STACK\n");
        ForgetSeparation(*this);
        *Out<std::int32_t>(l2) = PageLoaded(l1);
        tick();
        break;
    case PIX_DRV_SCANAHEADCLEAR:
        if (block) QdPassDown(block, message, l1, l2);
        result = ScanAheadClear();
        tick();
        break;
    default:
        return std::nullopt;
    }
    return result;
}

std::optional<std::int32_t> SDKDriverBaseC::ToneMessage(std::uint32_t message, std::int32_t l1,
                                                        std::int32_t l2) {
    const std::uint16_t id = TagOf(l1);
    std::int32_t result = 0;
    switch (message) {
    case PIX_DRV_SEND_GAMMA:
        SDK_TRACE(kTraceIsisMsg, "SendGamma\n");
        result = SendGamma(id);
        break;
    case PIX_DRV_SEND_DITHER:
        SDK_TRACE(kTraceIsisMsg, "SendDither\n");
        result = SendDither(id);
        break;
    case PIX_DRV_READ_GAMMA_FILE:
        SDK_TRACE(kTraceIsisMsg, "ReadGammaFile\n");
        result = ReadGammaFile(id, reinterpret_cast<HWND>(static_cast<std::intptr_t>(l2)));
        break;
    case PIX_DRV_READ_DITHER_FILE:
        SDK_TRACE(kTraceIsisMsg, "ReadDitherFile\n");
        result = ReadDitherFile(id, reinterpret_cast<HWND>(static_cast<std::intptr_t>(l2)));
        break;
    case PIX_DRV_GET_COUNTER_TAGS: {
        // Only a model with the counter-mode tag keeps counters; without it this answers 0.
        SDK_TRACE(kTraceIsisMsg, "Get Counter Tags\n");
        const SDKTagBaseC* mode = FindTagByID(kTagCounterSwitch);
        if (mode && mode->GetLong(0) != 0) {
            char* text = Out<char>(l2);
            GetCounterTags(static_cast<std::uint16_t>(l1 & 0xFFFF), text);
            SDK_TRACE(kTraceIsisMsg, "Get Counter Tags returns [%s]\n", text);
        }
        break;
    }
    case PIX_DRV_SET_COUNTER_TAGS: {
        SDK_TRACE(kTraceIsisMsg, "Set Counter Tags gets [%s]\n", l2 ? Text(l2) : "");
        const SDKTagBaseC* mode = FindTagByID(kTagCounterSwitch);
        if (mode && mode->GetLong(0) != 0) SetCounterTags(Text(l2));
        break;
    }
    default:
        return std::nullopt;
    }
    return result;
}

// Each network and profile operation runs between its pair of trace lines.
std::optional<std::int32_t> SDKDriverBaseC::NetworkMessage(std::uint32_t message, std::int32_t l1,
                                                           std::int32_t l2) {
    std::int32_t result = 0;
    switch (message) {
    case PIX_DRV_NETWORK_RESPOND:
        result = Bracketed("Enter Network Respond message.\n", "Exit Network Respond message.\n",
                           [&] { return NetworkRespond(); });
        break;
    case PIX_DRV_NETWORK_OPEN:
        result = Bracketed("Enter Network Open message.\n", "Exit Network Open message.\n",
                           [&] { return NetworkOpen(); });
        break;
    case PIX_DRV_ENDORSER_PRINT_STRING:
        result = Bracketed("Enter Endorser Print String message.\n",
                           "Exit Endorser Print String message.\n",
                           [&] { return EndorserPrintString(Text(l2)); });
        break;
    case PIX_DRV_NETWORK_OPEN_DIALOG:
        result =
            Bracketed("Enter Network Open Dialog message.\n", "Exit Network Open Dialog message.\n",
                      [&] { return NetworkOpenDialog(l1, l2); });
        break;
    case PIX_DRV_NETWORK_SHARE_SCANNER:
        result = Bracketed("Enter Network Share Scanner message.\n",
                           "Exit Network Share Scanner message.\n",
                           [&] { return NetworkShareScanner(l2); });
        break;
    case PIX_DRV_NETWORK_STOP_SHARING:
        result = Bracketed("Enter Network Stop Sharing Scanner message.\n",
                           "Exit Network Stop Sharing Scanner message.\n",
                           [&] { return NetworkStopSharing(l1, l2); });
        break;
    case PIX_DRV_NETWORK_ADD_CONFIG:
        result =
            Bracketed("Enter Network Add Config message.\n", "Exit Network Add Config message.\n",
                      [&] { return NetworkAddConfig(l2); });
        break;
    case PIX_DRV_NETWORK_DELETE_CONFIG:
        result = Bracketed("Enter Network Delete Config message.\n",
                           "Exit Network Delete Config message.\n",
                           [&] { return NetworkDeleteConfig(l2); });
        break;
    case PIX_DRV_PROFILE_SAVE:
        result = Bracketed("Enter Profile Save message.\n", "Exit Profile Save message.\n",
                           [&] { return ProfileSave(l2); });
        break;
    case PIX_DRV_PROFILE_DELETE:
        result = Bracketed("Enter Profile Delete message.\n", "Exit Profile Delete message.\n",
                           [&] { return ProfileDelete(l2); });
        break;
    case PIX_DRV_PROFILE_IMPORT:
        result = Bracketed("Enter Profile Import message.\n", "Exit Profile Import message.\n",
                           [&] { return ProfileImport(l2); });
        break;
    default:
        return std::nullopt;
    }
    return result;
}

void SDKDriverBaseC::SetNext(const isis::StackRecord* record) {
    SDK_TRACE(kTraceIsisMsg, "SetNext\n");
    if (record) {
        m_Stack[m_iStackLevel] = *record;
    } else {
        m_Stack[m_iStackLevel].proc = nullptr;
        m_Stack[m_iStackLevel].block = nullptr;
    }
}

void SDKDriverBaseC::GetNext(isis::StackRecord* record) const {
    SDK_TRACE(kTraceIsisMsg, "GetNext\n");
    *record = m_Stack[m_iStackLevel];
}

std::int32_t SDKDriverBaseC::NewStackPageZone(InstanceBlock* block, std::uint32_t message,
                                              std::int32_t l1, std::int32_t l2) {
    if (!block) throw PIX_ERR_PARAM;
    auto* out = Out<isis::StackRecord>(l2);
    // A filled fourth level has no level above it to hand out.
    if (m_iStackLevel >= 3 && HasNext()) throw PIX_ERR_SOFTWARE;
    *out = block->callback;
    std::int32_t answer = 0;
    if (block->callback.proc) {
        answer = block->callback.proc(block->callback.block, message + 16, 0, 0);
    }
    if (answer >= 0 && HasNext()) {
        const isis::StackRecord& level = m_Stack[m_iStackLevel];
        answer = level.proc ? level.proc(level.block, message, l1,
                                         static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(
                                             &m_Stack[m_iStackLevel + 1])))
                            : 0;
        if (answer >= 0) ++m_iStackLevel;
    }
    return answer;
}

std::int32_t SDKDriverBaseC::EndStackPageZone(InstanceBlock*, std::uint32_t message,
                                              std::int32_t l1, std::int32_t l2) {
    if (m_Scan.m_iScanState != kScanIdle && m_Scan.m_iScanState != kScanStart) {
        SDK_TRACE(kTraceIsisMsg, "End Stack/Page/Zone called prematurely; cancelling scan\n");
        ScanAheadClearInternal();
    }
    if (HasNext()) {
        CallNext(message, l1, l2);
        if (m_iStackLevel > 0) m_Stack[m_iStackLevel].block = nullptr;
    }
    if (m_iStackLevel > 0) --m_iStackLevel;
    if (message == PIX_DRV_ESTACK) EndStackDrain();
    return 0;
}

std::int32_t SDKDriverBaseC::NewData(InstanceBlock* block, std::uint32_t message, std::int32_t l1,
                                     std::int32_t l2) {
    SDK_TRACE(kTraceIsisMsg, "NewData\n");
    const std::int32_t answer = CallNext(message, l1, l2);
    if (answer < 0) return answer;
    return HandleMessage(block, PIX_DRV_NDATA_MODEL, l1, l2);
}

bool SDKDriverBaseC::GetString(std::int32_t code, char* text) {
    std::uint32_t value = static_cast<std::uint32_t>(code);
    if ((value >> 16) == 0xFFFF) value <<= 16;
    const std::uint16_t low = static_cast<std::uint16_t>(value & 0xFFFF);
    if (low != 0 && low != m_wSetError) {
        if (HasNext() && m_Stack[m_iStackLevel].proc &&
            CallNext(PIX_DRV_GETSTRING, static_cast<std::int32_t>(value),
                     static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(text))) >= 0) {
            SDK_TRACE(kTraceIsisMsg, "GetString (0x%x string=\"%s\")\n", value, text);
            return true;
        }
        value = static_cast<std::uint32_t>(low) << 16;
    }
    const std::int16_t pix = static_cast<std::int16_t>(value >> 16);
    char found[132] = {};
    if (::LoadStringA(g_hModule, static_cast<UINT>(-pix), found, 128) <= 0 &&
        QdErrorText(0, nullptr, static_cast<std::int32_t>(value & 0xFFFF0000u), found, 127) < 0) {
        return true;
    }
    if (found[0] == '\0') return true;
    // The host's buffer holds 128 characters; a translation may be longer.
    qx::CopyText(std::span<char>(text, kHostTextSize), Localize(found).c_str());
    SDK_TRACE(kTraceIsisMsg, "GetString (0x%x string=\"%s\")\n", value, text);
    return true;
}

void SDKDriverBaseC::DriverPerms(const char* model, std::uint32_t permissions) {
    SDK_TRACE(kTraceIsisMsg, "DriverPerms(model=%s  dwDrvPerm=0x%x)", model ? model : "",
              permissions);
    if (model && *model) {
        if (SDKTagBaseC* id = FindTagByID(kTagScannerID); id && id->HasValues())
            id->SetAscii(model);
    }
}

}  // namespace sdk
