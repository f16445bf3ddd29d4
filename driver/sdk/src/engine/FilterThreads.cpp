// The framework's pass-through filter threads (the additional and the post filter thread), the
// rule that names the ISIS filter pipe, and the drain that a filter thread runs when it gives up.

#include <memory>
#include <optional>

#include "FilterSupport.h"
#include "sdk/Errors.h"
#include "sdk/Trace.h"

namespace sdk {
namespace {

// Copies messages from one queue to another on a filter thread, following the parts of a window
// with a small state machine, and names the filter pipe that the current settings call for.
// CustomFilterPages and PostFilterPages differ only in their queues, traces and running flag; both
// run RunPassThrough, which drives a PassCopy. An end message that the copy accepts is handed back
// and put on the output last. On an unexpected message the copy calls GiveUp instead, which drains
// the input where needed and puts out a single error. A batch separator arrives as an error
// message but does not end the copy.
constexpr std::int32_t kFilterModeOtherPipe = 2;
constexpr std::int32_t kCompressionGroup4 = 4;

/// The traces of one pass-through thread.
struct PassTexts {
    const char* called;
    const char* returning;
    // The three tag texts are used as printf formats, so their conversions must match the
    // arguments in TraceTag: the ID and the value, or for a rational the ID, the numerator and the
    // denominator.
    const char* longTag;
    const char* ratTag;
    const char* asciiTag;
};

constexpr PassTexts kExtraTexts = {
    "CustomFilterPages called.\n", "Returning from CustomFilterPages.\n",
    "Extra thread got longtag %d set to %d", "Extra thread got rattag %d set to %d/%d",
    "Extra thread got asciitag %d set to [%s]"};
constexpr PassTexts kPostTexts = {"PostFilterPages called.\n", "Returning from PostFilterPages.\n",
                                  "Post thread got longtag %d set to %d",
                                  "Post thread got rattag %d set to %d/%d",
                                  "Post thread got asciitag %d set to [%s]"};

/// One pass-through thread: its traces, its queues and its running flag.
struct PassThrough {
    const PassTexts& texts;
    SDKQueueC* in;
    SDKQueueC* out;
    // A reference to the driver's own flag, so that what RunPassThrough writes is seen in the
    // driver.
    bool& running;
};

void TraceTag(const PassThrough& p, const SDKMsgC* message) {
    if (!TraceOn(kTraceFilterThread)) return;
    switch (message->GetType()) {
    case SDK_MSG_TAG_LONG: {
        const auto* t = static_cast<const SDKMsgTagLongC*>(message);
        SDKPrintf(kTraceFilterThread, p.texts.longTag, t->wTag, t->lValue);
        break;
    }
    case SDK_MSG_TAG_RAT: {
        const auto* t = static_cast<const SDKMsgTagRatC*>(message);
        SDKPrintf(kTraceFilterThread, p.texts.ratTag, t->wTag, t->lNumerator, t->lDenominator);
        break;
    }
    case SDK_MSG_TAG_ASCII: {
        const auto* t = static_cast<const SDKMsgTagAsciiC*>(message);
        SDKPrintf(kTraceFilterThread, p.texts.asciiTag, t->wTag, t->lpcValue.c_str());
        break;
    }
    default:
        break;
    }
}

// A normal window runs kStart, kTags, kData, kAfterWindow and back to kStart on the next-page
// message. A batch separator among the tags or the data leads straight to kAfterWindow, since no
// window end follows it.
enum class PassState { kStart, kTags, kData, kAfterWindow };

// The type is tested before the cast, because only an error message has m_lError.
bool IsBatchSeparator(const SDKMsgC* message) {
    return message->GetType() == SDK_MSG_ERROR &&
           static_cast<const SDKMsgErrorC*>(message)->m_lError == PIX_ERR_BATCHSEP;
}

/// The copy of one pass-through thread, a state for each part of a window. Each state reads one
/// message and answers the state to go on in, or nothing when the copy ends.
class PassCopy {
public:
    PassCopy(SDKDriverBaseC& driver, const PassThrough& p) : m_driver(driver), m_p(p) {}

    /// Copies until the scan ends; answers the message in hand when it ended (the end message,
    /// or null when the thread gave up on an unexpected one).
    std::unique_ptr<SDKMsgC> Run() {
        std::optional<PassState> state = PassState::kStart;
        while (state) state = Step(*state);
        return std::move(m_last);
    }

private:
    std::optional<PassState> Step(PassState state) {
        switch (state) {
        case PassState::kStart:
            return AtStart();
        case PassState::kTags:
            return InTags();
        case PassState::kData:
            return InData();
        case PassState::kAfterWindow:
            return AfterWindow();
        }
        return std::nullopt;
    }

    std::optional<PassState> AtStart() {
        SDK_TRACE(kTraceFilterThread, "Waiting in start state for WINDOW_START or SCAN_DONE\n");
        auto message = Read();
        switch (message->GetType()) {
        case SDK_MSG_WINDOW_START:
            Pass(std::move(message));
            return PassState::kTags;
        case SDK_MSG_ERROR:
            // Any other error ends the copy. It is kept rather than passed here, so that
            // RunPassThrough puts it out exactly once.
            if (!IsBatchSeparator(message.get())) return End(std::move(message));
            Pass(std::move(message));  // the host reads on after it
            return PassState::kStart;
        case SDK_MSG_SCAN_DONE:
            return End(std::move(message));
        case SDK_MSG_WINDOW_DONE:
        case SDK_MSG_TAG_LONG:
        case SDK_MSG_DATA:
            return Unexpected(std::move(message));
        default:
            return PassState::kTags;  // dropped
        }
    }

    std::optional<PassState> InTags() {
        SDK_TRACE(kTraceFilterThread, "Waiting in tags state for TAG_LONG, TAG_RAT, TAG_ASCII\n");
        auto message = Read();
        switch (message->GetType()) {
        case SDK_MSG_TAG_LONG:
        case SDK_MSG_TAG_RAT:
        case SDK_MSG_TAG_ASCII:
            PassTag(std::move(message));
            return PassState::kTags;
        case SDK_MSG_DATA:
            // kData starts by reading a new message, so the first block travels there in m_pending
            // and is passed on at the top of that state.
            m_pending = std::move(message);
            return PassState::kData;
        case SDK_MSG_ERROR:
            if (!IsBatchSeparator(message.get())) return End(std::move(message));
            Pass(std::move(message));  // it ends the window
            return PassState::kAfterWindow;
        case SDK_MSG_WINDOW_START:
        case SDK_MSG_WINDOW_DONE:
        case SDK_MSG_SCAN_DONE:
            return Unexpected(std::move(message));
        default:
            return PassState::kData;
        }
    }

    std::optional<PassState> InData() {
        SDK_TRACE(kTraceFilterThread,
                  "FilterPages:  waiting in data state for DATA or WINDOW_DONE\n");
        // The block from the step before goes out ahead of the next read, which may wait without
        // limit. It also keeps the block in front of a window end, separator or error that
        // follows.
        if (m_pending) Pass(std::move(m_pending));
        auto message = Read();
        switch (message->GetType()) {
        case SDK_MSG_DATA:
            m_pending = std::move(message);
            return PassState::kData;
        case SDK_MSG_WINDOW_DONE:
            Pass(std::move(message));
            return PassState::kAfterWindow;
        case SDK_MSG_ERROR:
            if (!IsBatchSeparator(message.get())) return End(std::move(message));
            Pass(std::move(message));  // it ends the window
            return PassState::kAfterWindow;
        case SDK_MSG_WINDOW_START:
        case SDK_MSG_TAG_LONG:
        case SDK_MSG_SCAN_DONE:
            return Unexpected(std::move(message));
        default:
            return PassState::kData;  // dropped
        }
    }

    std::optional<PassState> AfterWindow() {
        SDK_TRACE(kTraceFilterThread, "Waiting in tags state for TAG_LONG, TAG_RAT, TAG_ASCII\n");
        auto message = Read();
        switch (message->GetType()) {
        case SDK_MSG_TAG_LONG:
        case SDK_MSG_TAG_RAT:
        case SDK_MSG_TAG_ASCII:
            PassTag(std::move(message));
            return PassState::kAfterWindow;
        case SDK_MSG_NEXTPAGE:
            SDK_TRACE(kTraceFilterThread, "got NEXTPAGE message in ScanNext state (good)\n");
            Pass(std::move(message));
            return PassState::kStart;
        case SDK_MSG_ERROR:
            if (!IsBatchSeparator(message.get())) return End(std::move(message));
            Pass(std::move(message));
            // The window has already ended, so a separator here changes no state; tags and the
            // next-page message may still follow.
            return PassState::kAfterWindow;
        default:
            return PassState::kStart;  // dropped
        }
    }

    std::unique_ptr<SDKMsgC> Read() {
        return std::unique_ptr<SDKMsgC>(
            m_p.in->GetBuffer(kWaitForever, nullptr, kTraceFilterThread));
    }
    void Pass(std::unique_ptr<SDKMsgC> message) { m_p.out->PutBuffer(message.release()); }
    void PassTag(std::unique_ptr<SDKMsgC> message) {
        // The trace must come before Pass: once the message is in the output queue, its reader may
        // already have deleted it.
        TraceTag(m_p, message.get());
        Pass(std::move(message));
    }
    std::optional<PassState> End(std::unique_ptr<SDKMsgC> message) {
        m_last = std::move(message);
        return std::nullopt;
    }
    std::optional<PassState> Unexpected(std::unique_ptr<SDKMsgC> message) {
        SDK_TRACE(kTraceFilterThread, "unexpected message; throwing PIX_ERR_SOFTWARE\n");
        // GiveUp only looks at the type of the message, which is still owned here and deleted on
        // return. m_last stays null, so RunPassThrough adds no second end message after the error.
        GiveUp(m_driver, *m_p.in, message.get(), *m_p.out, PIX_ERR_SOFTWARE);
        return std::nullopt;
    }

    SDKDriverBaseC& m_driver;
    const PassThrough& m_p;
    std::unique_ptr<SDKMsgC> m_pending;  // data held until the next message shows it is not last
    std::unique_ptr<SDKMsgC> m_last;
};

void RunPassThrough(SDKDriverBaseC& driver, const PassThrough& p) {
    p.running = true;
    SDK_TRACE(kTraceFilterThread, "%s", p.texts.called);
    std::unique_ptr<SDKMsgC> last;
    try {
        last = PassCopy(driver, p).Run();
    } catch (int code) {
        SDK_TRACE(kTraceFilterThread, "pass-through filter thread caught %d", code);
    }
    // The end message goes out after everything the copy passed. After a give-up `last` is null,
    // because GiveUp has already put its error on the output.
    if (last && (last->GetType() == SDK_MSG_ERROR || last->GetType() == SDK_MSG_SCAN_DONE))
        p.out->PutBuffer(last.release());
    SDK_TRACE(kTraceFilterThread, "%s", p.texts.returning);
    // Cleared only after the last message is queued, so a cleared flag means that this thread puts
    // nothing more on its output.
    p.running = false;
}

// Decides where a drain stops. A batch separator does not count, because more messages of the same
// scan follow it.
bool IsEndMessage(const SDKMsgC* message) {
    if (message->GetType() == SDK_MSG_SCAN_DONE) return true;
    return message->GetType() == SDK_MSG_ERROR && !IsBatchSeparator(message);
}

}  // namespace

void CancelAndDrain(SDKDriverBaseC& driver, SDKQueueC& input) {
    // Cancelling comes first, so that the scan is told to stop before this thread starts to wait
    // for its end message.
    driver.SetScanCancel();
    for (;;) {
        // The end message must still be on its way: the wait has no limit, so a caller that has
        // already taken it would wait here for good. GiveUp checks for that case.
        std::unique_ptr<SDKMsgC> message(
            input.GetBuffer(kWaitForever, nullptr, kTraceFilterThread));
        if (message->GetType() == SDK_MSG_WINDOW_DONE) driver.m_DriverQueue.FinishedWindow();
        if (IsEndMessage(message.get())) return;
    }
}

void GiveUp(SDKDriverBaseC& driver, SDKQueueC& input, const SDKMsgC* taken, SDKQueueC& output,
            std::int32_t code) {
    if (!taken || !IsEndMessage(taken)) {
        // A window end in hand is already off the input, so the drain cannot count it. It is
        // released here, or the scan thread would be one window short.
        if (taken && taken->GetType() == SDK_MSG_WINDOW_DONE) driver.m_DriverQueue.FinishedWindow();
        CancelAndDrain(driver, input);
    }
    // Put last and on both paths, so that the reader of the output gets an end even when the
    // scan's own end message was used up here.
    output.PutBuffer(new SDKMsgErrorC(code));
}

void SDKDriverBaseC::CustomFilterPages() {
    // Queues set in m_Scan take precedence; without them the thread reads the driver queue and
    // writes m_CustomOutQueue. Each end falls back on its own.
    SDKQueueC* in = m_Scan.m_pCustomIn ? m_Scan.m_pCustomIn : &m_DriverQueue;
    SDKQueueC* out = m_Scan.m_pCustomOut ? m_Scan.m_pCustomOut : &m_CustomOutQueue;
    RunPassThrough(*this, {kExtraTexts, in, out, m_bCustomRunning});
}

void SDKDriverBaseC::PostFilterPages() {
    // Thrown before RunPassThrough starts, so the running flag is untouched and the error reaches
    // the caller instead of the catch there.
    if (!m_pPostIn || !m_pPostOut) throw PIX_ERR_SOFTWARE;  // nothing wired a post thread
    RunPassThrough(*this, {kPostTexts, m_pPostIn, m_pPostOut, m_bPostRunning});
}

// The tests run in the order engine, rotation, compression, and the first match wins. With image
// processing on, an engine other than 2 and rotation code 3, the answer is "PIXROT,1|PIXIP"
// whatever the compression is. With image processing off and rotation code 1 it is the empty
// string, meaning that no filter is named.
std::string SDKDriverBaseC::GetFilterPipe() {
    // The model table's rotation rule and engine selection as the driver read them at its start,
    // with the table's defaults for a key that the model leaves out.
    const std::int32_t rotation = m_Caps.m_lRotationRule == 0 ? 1 : GetRotationCode();
    const bool filters = AnyImageProcessingEnabled();
    if (filters && m_Caps.m_lIPEngine == kFilterModeOtherPipe) return "fake pipe";
    if (filters) {
        if (rotation != 1) return "PIXROT,1|PIXIP";
        // Reached only with rotation code 1. A compression value of 4 puts two more stages in
        // front of PIXIP; a driver without a compression tag gets PIXIP alone.
        if (m_Std.pCompression && m_Std.pCompression->DriverGetLong(0) == kCompressionGroup4)
            return "G42RUN|RUN2RAS|PIXIP";
        return "PIXIP";
    }
    if (rotation == 1) return {};
    if (m_Std.pCompression && m_Std.pCompression->GetLong(0) == kCompressionGroup4) return "PIXROT";
    return "PIXROT,1";
}

}  // namespace sdk
