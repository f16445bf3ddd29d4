// The driver's queue access: every put and get of the model's threads, traced while the log is on,
// and the scan thread stopped once the filter thread or the driver has ended.

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "FilterProcess/AddonFilter.h"
#include "VlmClassLib/Platform.h"
#include "VlmClassLib/VlmPanel.h"
#include "model/DriverLog.h"
#include "model/FilterThread.h"
#include "model/PageRecords.h"
#include "model/SDKDriverC.h"
#include "sdk/Errors.h"

namespace model {
namespace {

/// The panel library's category of constant names that holds the driver's error codes.
constexpr int kErrorNames = 4;

/// The queue's name as the trace calls it.
const char* QueueName(const SDKDriverC& driver, const sdk::SDKQueueC& queue) {
    if (&queue == &driver.m_DriverQueue) return "pM->m_qScan.";
    if (&queue == &driver.m_CustomOutQueue) return "pM->m_qExtra.";
    if (&queue == &driver.m_FilterOutQueue) return "pM->m_qDriver.";
    if (&queue == &driver.m_ExtraQueue) return "pM->m_qNextPage.";
    if (&queue == &driver.m_qExtInfo) return "pM->m_qExtInfo.";
    return "Unknown.";
}

std::string DataDump(sdk::SDKMsgC* message) {
    auto* data = static_cast<sdk::SDKMsgDataBaseC*>(message);
    const std::int32_t size = data->GetSize();
    vlm::DebugAssert(size >= 0, "(signed)pBuf->GetSize() >= 0");
    if (size <= 0) return {};
    const unsigned char* bytes = data->GetData();
    std::string text = " : ";
    char digits[4];
    const auto put = [&](std::int32_t from, std::int32_t to) {
        for (std::int32_t i = from; i < to; ++i) {
            std::snprintf(digits, sizeof digits, "%02X ", bytes[i]);
            text += digits;
        }
    };
    if (size <= 20) {
        put(0, size);
    } else {
        put(0, 10);
        text += "... ";
        put(size - 10, size);
    }
    return text;
}

void DumpMember(const char* pointer, const char* member, std::int32_t value) {
    WriteDriverLogF("%s->%s = %d (0x%08x)", pointer, member, value, static_cast<unsigned>(value));
}

void DumpForwardTags(const ForwardTags& r) {
    const char* p = "lpForwardTags";
#define QX_DUMP(member) DumpMember(p, #member, r.member)
    QX_DUMP(lImageWidth), QX_DUMP(lImageLength), QX_DUMP(lBitsPerSample), QX_DUMP(lSamplesPerPixel),
        QX_DUMP(lDetectBarcodeInfo), QX_DUMP(lOcrStrPointer), QX_DUMP(lImaneNegaPosiPolarity),
        QX_DUMP(lScannerState), QX_DUMP(lScannerState2), QX_DUMP(lBrightness), QX_DUMP(lContrast),
        QX_DUMP(lTrueImageWidth), QX_DUMP(lTrueImageLength), QX_DUMP(lTrueBitsPerSample),
        QX_DUMP(lTrueSamplesPerPixel), QX_DUMP(lMargin), QX_DUMP(lFilterEdgeEmphasisIntensity),
        QX_DUMP(lFilterCropDetect), QX_DUMP(lFilterCropMethod), QX_DUMP(lPhotometricInterpretation),
        QX_DUMP(lPlanarConfiguration), QX_DUMP(lTransferWidthSync), QX_DUMP(lScanPageWidth),
        QX_DUMP(lScanPageLength), QX_DUMP(lXPosition), QX_DUMP(lAbsoluteXPosition),
        QX_DUMP(lYPosition), QX_DUMP(lAbsoluteYPosition), QX_DUMP(lDpiImageSensorValidWidth),
        QX_DUMP(lUpperOffset), QX_DUMP(lLowerOffset), QX_DUMP(lFrontDropOut), QX_DUMP(lBackDropOut),
        QX_DUMP(lColorEnhance), QX_DUMP(lFrontBackShadingPointer), QX_DUMP(lGammaDataPointer),
        QX_DUMP(lAEFaintAdjustment), QX_DUMP(lCondenserLensPosition), QX_DUMP(lBorderMode),
        QX_DUMP(lTransparencyType), QX_DUMP(lUsedBitsPerSample), QX_DUMP(lAddScaleWidth),
        QX_DUMP(lAddScaleLength);
    WriteDriverLogF("%s->ratImageWidthPercentage = %d/%d", p, r.ratImageWidthPercentage[0],
                    r.ratImageWidthPercentage[1]);
    WriteDriverLogF("%s->ratImageLengthPercentage = %d/%d", p, r.ratImageLengthPercentage[0],
                    r.ratImageLengthPercentage[1]);
    // The member after lTextEnhancedBrightness is not shown.
    QX_DUMP(lBorderMaginMM), QX_DUMP(lTextEnhancedMode), QX_DUMP(lTextEnhancedBrightness),
        QX_DUMP(lPagePackingMode), QX_DUMP(lCompression), QX_DUMP(lImageRotate), QX_DUMP(lTrueComp);
#undef QX_DUMP
}

void DumpDeskewParameters(const vlm::filter::DeskewInfo& r) {
    const char* p = "lpDeskewParam";
    const std::pair<const char*, std::int32_t> members[] = {
        {"leftTop.x", r.leftTop.x},         {"leftTop.y", r.leftTop.y},
        {"rightTop.x", r.rightTop.x},       {"rightTop.y", r.rightTop.y},
        {"leftBottom.x", r.leftBottom.x},   {"leftBottom.y", r.leftBottom.y},
        {"rightBottom.x", r.rightBottom.x}, {"rightBottom.y", r.rightBottom.y},
        {"slantVector.x", r.slantVector.x}, {"slantVector.y", r.slantVector.y},
    };
    for (const auto& [name, value] : members) DumpMember(p, name, value);
}

void DumpAddonParameters(const vlm::filter::AddonParam& r) {
    const char* p = "lpAddonParam";
    const std::pair<const char*, std::int32_t> before[] = {
        {"lScannerOffsetX", r.lScannerOffsetX},
        {"lScannerOffsetY", r.lScannerOffsetY},
        {"lPaperOffsetX", r.lPaperOffsetX},
        {"lPaperOffsetY", r.lPaperOffsetY},
        {"lEndorserAddonType", r.lEndorserAddonType},
        {"lDocumentOrientation", r.lDocumentOrientation},
        {"lEndorserOrientation", r.lEndorserOrientation},
        {"lEndorserCharacterOrder", r.lEndorserCharacterOrder},
        {"lFont", r.lFont},
        {"bEndorserSmallFont", r.bEndorserSmallFont},
        {"iEndorserFontSize", r.iEndorserFontSize},
        {"iEndorserFontResolution", r.iEndorserFontResolution},
    };
    for (const auto& [name, value] : before) DumpMember(p, name, value);
    char text[sizeof r.stAddString + 1] = {};
    std::memcpy(text, r.stAddString, sizeof r.stAddString);  // the record need not end it
    WriteDriverLogF("%s->stAddString = %s", p, text);
    const std::pair<const char*, std::int32_t> after[] = {
        {"dwColor", static_cast<std::int32_t>(r.dwColor)},
        {"pImage", static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(r.pImage))},
        {"lPaperBitMapOffsetX", r.lPaperBitMapOffsetX},
        {"lPaperBitMapOffsetY", r.lPaperBitMapOffsetY},
    };
    for (const auto& [name, value] : after) DumpMember(p, name, value);
}

/// The members of the record that a parameter-record message carries, one line each.
void DumpParameterRecord(const sdk::SDKMsgC* message) {
    if (!IsTagLong(message, kTagParameterRecord)) return;
    const auto* record = dynamic_cast<const ParameterRecordMessage*>(message);
    if (!record || !record->m_pRecord) return;
    switch (record->lValue) {
    case ParameterRecordMessage::kForwardTags:
        DumpForwardTags(*static_cast<const ForwardTags*>(record->m_pRecord));
        break;
    case ParameterRecordMessage::kAddonParameters:
        DumpAddonParameters(*static_cast<const vlm::filter::AddonParam*>(record->m_pRecord));
        break;
    case ParameterRecordMessage::kDeskewParameters:
        DumpDeskewParameters(*static_cast<const vlm::filter::DeskewInfo*>(record->m_pRecord));
        break;
    default:
        vlm::DebugAssert(false, "!\"not implemented\"");
        break;
    }
}

}  // namespace

bool IsTagLong(const sdk::SDKMsgC* message, std::uint16_t tag) {
    return message && message->GetType() == sdk::SDK_MSG_TAG_LONG &&
           static_cast<const sdk::SDKMsgTagLongC*>(message)->wTag == tag;
}

namespace {
bool IsOfKind(const sdk::SDKMsgC* message, std::int32_t kind) {
    return message && message->GetType() == kind;
}
}  // namespace

bool IsProcessThisPageTag(const sdk::SDKMsgC* message) {
    return IsTagLong(message, kTagProcessThisPage) &&
           static_cast<const sdk::SDKMsgTagLongC*>(message)->lValue != 0;
}
bool IsNextPageMessage(const sdk::SDKMsgC* message) {
    return IsOfKind(message, sdk::SDK_MSG_NEXTPAGE);
}
bool IsWindowDoneMessage(const sdk::SDKMsgC* message) {
    return IsOfKind(message, sdk::SDK_MSG_WINDOW_DONE);
}
bool IsWindowStartMessage(const sdk::SDKMsgC* message) {
    return IsOfKind(message, sdk::SDK_MSG_WINDOW_START);
}
bool IsDataMessage(const sdk::SDKMsgC* message) { return IsOfKind(message, sdk::SDK_MSG_DATA); }

bool IsEndOfScanMessage(const sdk::SDKMsgC* message) {
    if (!message) return false;
    if (message->GetType() == sdk::SDK_MSG_SCAN_DONE) return true;
    return message->GetType() == sdk::SDK_MSG_ERROR &&
           static_cast<const sdk::SDKMsgErrorC*>(message)->m_lError != sdk::PIX_ERR_BATCHSEP;
}

namespace {

/// "Name(details)", or the name alone without details.
std::string Described(const char* name, const char* details) {
    if (!details[0]) return name;
    return std::string(name) + "(" + details + ")";
}

}  // namespace

std::string SDKDriverC::DescribeTagMessage(sdk::SDKMsgC* message) {
    char details[200] = {};
    switch (message->GetType()) {
    case sdk::SDK_MSG_TAG_LONG: {
        auto* tag = static_cast<sdk::SDKMsgTagLongC*>(message);
        if (auto* pointer = dynamic_cast<VlmMsgPointerC*>(tag))
            return "VlmMsgPointerC(" +
                   DescribeMessage(const_cast<sdk::SDKMsgC*>(pointer->Carried())) + ")";
        std::snprintf(details, sizeof details, "%s(%#x), %d", TagName(tag->wTag).c_str(), tag->wTag,
                      tag->lValue);
        return Described("SDKMsgTagLongC", details);
    }
    case sdk::SDK_MSG_TAG_ASCII: {
        auto* tag = static_cast<sdk::SDKMsgTagAsciiC*>(message);
        std::snprintf(details, sizeof details, "%s(%#x), \"%.127s\"", TagName(tag->wTag).c_str(),
                      tag->wTag, tag->lpcValue.c_str());
        return Described("SDKMsgTagAsciiC", details);
    }
    default: {
        auto* tag = static_cast<sdk::SDKMsgTagRatC*>(message);
        std::snprintf(details, sizeof details, "%s(%#x), %d/%d", TagName(tag->wTag).c_str(),
                      tag->wTag, tag->lNumerator, tag->lDenominator);
        return Described("SDKMsgTagRatC", details);
    }
    }
}

std::string SDKDriverC::DescribeErrorMessage(const sdk::SDKMsgErrorC& message) {
    const std::int32_t code = message.m_lError;
    char constant[100] = {};
    if (pM->m_pMessageLog)
        pM->m_pMessageLog->GetConstantString(code, constant, sizeof constant, kErrorNames, 0);
    char details[200] = {};
    std::snprintf(details, sizeof details, "%s(%d)", constant, code);
    return Described("SDKMsgErrorC", details);
}

std::string SDKDriverC::DescribeMessage(sdk::SDKMsgC* message) {
    if (!message) return "(null)";
    char details[200] = {};
    switch (message->GetType()) {
    case sdk::SDK_MSG_WINDOW_START:
        std::snprintf(details, sizeof details, "bStarted = %s",
                      static_cast<sdk::SDKMsgWindowStartC*>(message)->m_iWindow ? "TRUE" : "FALSE");
        return Described("SDKMsgWindowStartC", details);
    case sdk::SDK_MSG_WINDOW_DONE:
        return "SDKMsgWindowDoneC";
    case sdk::SDK_MSG_TAG_LONG:
    case sdk::SDK_MSG_TAG_ASCII:
    case sdk::SDK_MSG_TAG_RAT:
        return DescribeTagMessage(message);
    case sdk::SDK_MSG_DATA:
        std::snprintf(details, sizeof details, "Size = %d",
                      static_cast<sdk::SDKMsgDataBaseC*>(message)->GetSize());
        return Described("SDKMsgDataC", details);
    case sdk::SDK_MSG_ERROR:
        return DescribeErrorMessage(*static_cast<sdk::SDKMsgErrorC*>(message));
    case sdk::SDK_MSG_SCAN_DONE:
        return "SDKMsgScanDoneC";
    case sdk::SDK_MSG_BARDATAREADY:
        return "SDKMsgBardataReadyC";
    case sdk::SDK_MSG_NEXTPAGE:
        return "SDKMsgNextPageC";
    default:
        return "Unknown";
    }
}

std::string SDKDriverC::TagName(std::uint16_t id) {
    if (sdk::SDKTagBaseC* tag = FindTagByID(id)) return tag->GetName();
    char name[100];
    if (GetTagIdName(id, name, sizeof name, 0) > 0) return name;
    char number[8];
    std::snprintf(number, sizeof number, "%X", id);
    return number;
}

void SDKDriverC::PutBuffer(sdk::SDKQueueC& queue, sdk::SDKMsgC* message) {
    if (DriverLogOn()) {
        if (&queue == &m_CustomOutQueue)
            WriteDriverLogF(
                "m_qExtra.m_maxBytes: m_dwCount=%d, m_dwMaxCount=%d",
                static_cast<int>(m_CustomOutQueue.QueuedBytes()),
                static_cast<int>(m_Caps.m_dwMaxQueueBytes));  // the limit it gets at page start
        if (IsTagLong(message, kTagParameterRecord))
            vlm::DebugAssert(::GetCurrentThreadId() == m_dwScanThreadId.load(),
                             "GetCurrentThreadId() == m_dwScanThreadId");
        std::string line = std::string(QueueName(*this, queue)) + "PutBuffer(new " +
                           DescribeMessage(message) + ")";
        if (message && message->GetType() == sdk::SDK_MSG_DATA) line += DataDump(message);
        WriteDriverLog(line.c_str());
        DumpParameterRecord(message);
    }
    if (&queue == &m_DriverQueue && (pM->m_bFilterThreadError || pM->m_bEndingDriver)) {
        WriteDriverLog(pM->m_bFilterThreadError
                           ? "Filter thread is terminated unexpectedly.  Abort scan thread."
                           : "Driver is terminated.  Abort scan thread.");
        delete message;
        MODEL_THROW(sdk::PIX_ERR_CANCEL);
    }
    queue.PutBuffer(message);
    if (&queue == &m_CustomOutQueue) WriteDriverLog("PutBuffer done");
}

sdk::SDKMsgC* SDKDriverC::TracedGet(sdk::SDKQueueC& queue, std::int32_t timeout,
                                    std::int32_t level) {
    sdk::SDKMsgC* message = queue.GetBuffer(timeout, nullptr, level);
    if (DriverLogOn() && message) {
        char call[64];
        std::snprintf(call, sizeof call, "%sGetBuffer(%d, %08x, %08x) return ",
                      QueueName(*this, queue), timeout, 0u, static_cast<unsigned>(level));
        std::string line = call + DescribeMessage(message);
        if (message->GetType() == sdk::SDK_MSG_DATA) line += DataDump(message);
        WriteDriverLog(line.c_str());
        if (IsTagLong(message, kTagParameterRecord))
            vlm::DebugAssert(::GetCurrentThreadId() == m_dwCustomFilterThreadId,
                             "GetCurrentThreadId() == m_dwCustomFilterThreadId");
        DumpParameterRecord(message);
    }
    return message;
}

void SDKDriverC::PutTagMessage(sdk::SDKMsgC* message) {
    const DWORD thread = ::GetCurrentThreadId();
    const DWORD scan = m_dwScanThreadId.load();
    if (scan != 0 && thread == scan) {
        PutBuffer(m_DriverQueue, new VlmMsgPointerC(message));
    } else if (thread == m_dwCustomFilterThreadId && m_dwCustomFilterThreadId != 0) {
        PutBuffer(m_qExtInfo, message);
    } else {
        delete message;
    }
}

void SDKDriverC::PutTagMessage(std::int32_t tag, std::int32_t value) {
    PutTagMessage(new sdk::SDKMsgTagLongC(static_cast<std::uint16_t>(tag), value));
}

void SDKDriverC::EndDriverScanWaitProc() {
    WriteDriverLog("EndDriverScanWaitProc start");
    bool flushed = false;
    std::int32_t error = 0;
    for (;;) {
        HANDLE filter = DuplicateFilterThread();
        const bool running = filter != nullptr;
        if (m_CustomOutQueue.IsEmpty() && !running) break;
        if (!m_CustomOutQueue.IsEmpty()) {
            WriteDriverLog("Flush m_qExtra");
            while (!m_CustomOutQueue.IsEmpty()) {
                sdk::SDKMsgC* message = TracedGet(m_CustomOutQueue, sdk::kWaitForever, 64);
                flushed = true;
                if (message && message->GetType() == sdk::SDK_MSG_ERROR)
                    error = static_cast<sdk::SDKMsgErrorC*>(message)->m_lError;
                // A window end taken here is one the host never took: the scan thread may wait
                // for it at its scan-ahead limit.
                if (message && message->GetType() == sdk::SDK_MSG_WINDOW_DONE)
                    m_DriverQueue.FinishedWindow();
                delete message;
            }
        }
        if (filter) {
            WriteDriverLog("WaitForSingleObject(pM->m_hFilterThread)");
            ::WaitForSingleObject(filter, 1000);
            ::CloseHandle(filter);
        }
    }
    if (flushed) {
        WriteDriverLog("Put SDKMsgErrorC and SDKMsgScanDoneC");
        if (error != 0) PutBuffer(m_CustomOutQueue, new sdk::SDKMsgErrorC(error));
        PutBuffer(m_CustomOutQueue, new sdk::SDKMsgScanDoneC);
    }
    WriteDriverLog("EndDriverScanWaitProc end");
}

}  // namespace model
