/*
 * Traces messages on their way between stages and puts the traced transfers on top of the bounded
 * queue. Push and PushTop dump the message first and then call Insert, while Pop dumps what the
 * base queue has handed out. DumpMessage picks the wording by the message's dynamic type and its
 * kind, with KindName and DescribeTag supplying the text.
 */
#include "Queue.h"

#include <cstdint>
#include <string>

#include "Trace.h"
#include "common/Format.h"

namespace vscan {

// The table is indexed by the kind's number, so its order must follow the message constants; kinds
// outside 0 to 14 get the fallback text.
const char* KindName(int kind) {
    static const char* const kNames[] = {
        "VLM_MSG_ABORT",       "VLM_MSG_BATCH_START", "VLM_MSG_IMAGE_START",
        "VLM_MSG_IMAGE",       "VLM_MSG_IMAGE_DONE",  "VLM_MSG_NEXT_INFORMATION",
        "VLM_MSG_NEXT_PAGE",   "VLM_MSG_BATCH_DONE",  "VLM_MSG_ERROR",
        "VLM_MSG_TAG_LONG",    "VLM_MSG_TAG_ASCII",   "VLM_MSG_TAG_RAT",
        "VLM_MSG_TAG_POINTER", "VLM_MSG_TAG_RASTER",  "VLM_MSG_SEMAPHORE"};
    return kind >= 0 && kind <= 14 ? kNames[kind] : "UnKnownMessage";
}

namespace {
/// A message's address as the trace shows it: 32 bits, as on the product.
unsigned Address(const CVlmMsg* message) {
    // On a 64-bit build the upper half is cut off, so the value serves to match trace lines and
    // not to find the object.
    return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(message));
}

/// What a pointer tag carries, for the trace: its tag and the result it holds.
std::string DescribeTag(const CVlmTagMsg& tag) {
    char text[256] = {};
    const auto* data = dynamic_cast<const CVlmTagPtrMsg<CVlmReadData>*>(&tag);
    const CVlmReadData* r = data != nullptr ? data->m_object.get() : nullptr;
    auto f = [&](CVlmReadData::Field field) {
        // A tag that holds another type of object, or none, shows zeros in place of the fields.
        return r != nullptr ? static_cast<unsigned>(r->GetField(field)) : 0u;
    };
    using R = CVlmReadData;
    switch (tag.GetTagId()) {
    case VLM_FILTER_OBJECT:
        return " tagID :VLM_FILTER_OBJECT";
    case VLM_AUTO_SIZE_RESULT:
        qx::FormatInto(text, " tagID :VLM_AUTO_SIZE_RESULT ulx=0x%x, uly=0x%x, w=0x%x, len=0x%x",
                       f(R::Ulx), f(R::Uly), f(R::Width), f(R::Length));
        return text;
    case VLM_MARGIN_RESULT:
        qx::FormatInto(text,
                       " tagID :VLM_MARGIN_RESULT left=0x%x, top=0x%x, right=0x%x, bottom=0x%x",
                       f(R::Left), f(R::Top), f(R::Right), f(R::Bottom));
        return text;
    case VLM_DETECT_COLOR_OR_GRAY_RESULT:
        qx::FormatInto(text,
                       " tagID :VLM_DETECT_COLOR_OR_GRAY_RESULT DCGResultFront=%d, "
                       "DCGColorLinesFront=%d DCGResultBack=%d, DCGColorLinesBack=%d",
                       f(R::DCGResultFront), f(R::DCGColorLinesFront), f(R::DCGResultBack),
                       f(R::DCGColorLinesBack));
        return text;
    case VLM_DETECT_SLANT_RESULT:
        qx::FormatInto(text, " tagID :VLM_DETECT_SLANT_RESULT (%d,%d) (%d,%d) (%d,%d) (%d,%d)",
                       f(R::LeftTopX), f(R::LeftTopY), f(R::RightTopX), f(R::RightTopY),
                       f(R::LeftBottomX), f(R::LeftBottomY), f(R::RightBottomX),
                       f(R::RightBottomY));
        return text;
    default:
        return {};
    }
}

}  // namespace

bool CVlmTraceLog::DumpMessage(const char* label, const CVlmMsg* message) {
    if (!Enabled() || message == nullptr) return false;
    // An image message without a raster fails this test and gets the general line below, without
    // dimensions.
    if (const auto* image = dynamic_cast<const CVlmImgMsg*>(message); image && image->m_raster) {
        Trace("%s,(pMsg=0x%x)%s w=%d,h=%d,dpi=%d", label, Address(message),
              KindName(message->GetType()), image->m_raster->GetWidth(),
              image->m_raster->GetHeight(), image->m_raster->Info().xres);
        return true;
    }
    const auto* tag = dynamic_cast<const CVlmTagMsg*>(message);
    const std::string detail =
        tag != nullptr && message->GetType() == VLM_MSG_TAG_POINTER ? DescribeTag(*tag) : "";
    Trace("%s,(pMsg=0x%x)%s%s", label, Address(message), KindName(message->GetType()),
          detail.c_str());
    if (const auto* error = dynamic_cast<const CVlmErrorMsg*>(message)) {
        TraceHex("Error Sense Data", error->m_sense.Bytes());
    }
    return true;
}

CVlmSemaphoreMsg::~CVlmSemaphoreMsg() {
    // Tied to the message's destruction, so a message that is dropped by Drain or a discarding
    // queue gives its count back as well as one that was handled.
    if (m_semaphore) m_semaphore->Release();
    Trace("ScanPage close handle end(semaphore)");
}

bool CVlmMsgQueue::Push(MsgPtr& message) {
    if (!message) return false;
    const bool abort = message->GetType() == VLM_MSG_ABORT;
    // Traced before Insert, because the consumer may pop and destroy the message as soon as it is
    // queued.
    CVlmTraceLog::Instance()->DumpMessage(abort ? "PushTop" : "Push", message.get());
    // An abort goes to the front but still waits for room when the queue is full.
    return Insert(message, abort);
}

bool CVlmMsgQueue::PushTop(MsgPtr& message) {
    if (!message) return false;
    CVlmTraceLog::Instance()->DumpMessage("PushTop", message.get());
    return Insert(message, true);
}

MsgPtr CVlmMsgQueue::Pop() {
    MsgPtr message = CVlmQueue::Pop();
    CVlmTraceLog::Instance()->DumpMessage("Pop", message.get());
    return message;
}

}  // namespace vscan
