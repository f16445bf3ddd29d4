// The questions that the scan flow, the tags and the filters ask the driver while a batch runs:
// which side comes first, whether both sides share a setting, how a paper error counts under
// jam-less feeding, the side shifts, and the text-enhancement settings.

#include <cstdlib>

#include "Tags.h"
#include "model/DriverLog.h"
#include "model/Profile.h"
#include "model/SDKDriverC.h"
#include "model/WindowSelector.h"
#include "sdk/Errors.h"

namespace model {
namespace {

using decisions::TagLong;
using decisions::TagOn;

// Decides how the batch reacts to paper errors and when a page is read early, and works out values
// for each side from the tags. CheckFeederJamless uses this list to turn a paper error into the
// no-page code. JamLessScan chooses whether JamLessPreRead runs, and both look at the same two
// page buffers through HoldsData. Settings that belong to one window are read under a
// WindowSelector, so the caller's window comes back afterwards.
bool IsJamlessPaperError(std::int32_t code) {
    switch (code) {
    case -4426:  // jam
    case -4429:  // cover open
    case -4619:  // double feed
    case -4709:
    case -4710:
        return true;
    default:
        return false;
    }
}

}  // namespace

bool SDKDriverC::WillBeMemoryNotEnough(std::int32_t) {
    WriteDriverLog("WillBeMemoryNotEnough");
    return false;
}

std::int32_t SDKDriverC::CheckFeederJamless(std::int32_t code) {
    // Any other error, and every error while FeederJamless is not 1, goes back unchanged.
    if (TagLong(*this, "FeederJamless") != 1 || !IsJamlessPaperError(code)) return code;
    // With ManualFeedEx on, the no-page code leaves as an exception, so a caller has to expect it
    // both thrown and returned.
    if (TagOn(*this, "ManualFeedEx")) MODEL_THROW(sdk::PIX_ERR_NOPAGE);
    return sdk::PIX_ERR_NOPAGE;
}

void SDKDriverC::JamLessScan(std::int32_t type) {
    if (TagLong(*this, "FeederJamless") != 1) return;
    const bool beforePage = type == 1 || type == 2;
    const ReSamplingSwitch& resampling = pM->m_ReSamplingSwitch;
    const bool resamplingOn = resampling.decided && resampling.on;
    // Once a page is finished, every type reads early. Before that, only types 1 and 2 can, under
    // the conditions below.
    bool preRead = pM->m_lPagesFinished != 0;
    if (!preRead && beforePage) {
        const bool scanning = pM->m_ScannerState.flags[0] != 0;
        // With ScanAhead at 1, the early read waits for an idle state: without resampling,
        // flags[0] must be clear; with resampling, the two counters must add up to less than 1.
        preRead =
            TagLong(*this, "ScanAhead") != 1 || (!resamplingOn && !scanning) ||
            (resamplingOn && pM->m_lReSamplingCounterFront + pM->m_lReSamplingCounterBack < 1);
    }
    if (preRead) JamLessPreRead(type);
    // This has to follow the early read, which looks at the same buffers. The back is considered
    // only when the front holds nothing, so one call erases one side at most.
    if (!beforePage && resamplingOn) {
        // The page that the scanner keeps for the next one is given up.
        if (HoldsData(pM->m_pPageFrontImageBuffer))
            DataErase(0, true, false);
        else if (HoldsData(pM->m_pPageBackImageBuffer))
            DataErase(0, false, true);
    }
}

bool SDKDriverC::HoldsData(const PageImageBufferC* buffer) {
    // A buffer of size zero still counts as holding data while its pPage is set; a null buffer
    // counts as empty.
    return buffer && (buffer->GetSize() > 0 || buffer->pPage);
}

void SDKDriverC::JamLessPreRead(std::int32_t type) {
    WriteDriverLog("JamLessScan START");
    // A page already waiting on either side is kept and no new one is read. The panel wait below
    // is set in both cases.
    if (!HoldsData(pM->m_pPageFrontImageBuffer) && !HoldsData(pM->m_pPageBackImageBuffer)) {
        ReScanConditionSetup(nullptr, 0, nullptr, -1, false);
        try {
            ReadPageImage(5, nullptr);
        } catch (int code) {
            // PIX_ERR_ENDZONE ends the read quietly and the panel wait is still set. Any other
            // code is logged and passed on, and the wait is then not set.
            if (code != sdk::PIX_ERR_ENDZONE) {
                WriteDriverLog("JamLessScan Error");
                TraceThrow(__FILE_NAME__, __LINE__, code);
                throw;
            }
        }
    }
    pM->m_ManualFeedPanelWait.SetTime(TagLong(*this, "DocumentPlace"), type);
    WriteDriverLog("JamLessScan END");
}

std::int32_t SDKDriverC::GetDuplexReadMode() { return 1; }

std::int32_t SDKDriverC::GetImageBytes(std::int32_t bytesPerLine, std::int32_t lines,
                                       std::int32_t samplesPerPixel) {
    const std::int32_t bytes = bytesPerLine * lines;
    // With a planar configuration of 1 a line already holds all samples. Otherwise each sample has
    // its own plane: 1000 bytes by 100 lines with 3 samples take 300000 bytes.
    return TagLong(*this, "PlanarConfiguration") == 1 ? bytes : bytes * samplesPerPixel;
}

bool SDKDriverC::IsRotationPage() { return TagOn(*this, "TagRotationPage"); }

void SDKDriverC::SetSideXShift(bool duplex, bool front) {
    const std::int32_t offset = pM->m_lSideXOffset;
    const std::int32_t x = GetTagByName("XResolution").GetRationalAsLong();
    // The product is formed in 64 bits before the division. An offset of -254 at 300 gives 254 *
    // 300 / 25400 = 3, and taking the magnitude first rounds both signs alike.
    const auto shift = static_cast<std::int32_t>(std::int64_t{std::abs(offset)} * x / 25400);
    std::int32_t* shifts = pM->m_lSideXShift;
    if (pM->m_abModelFeature[4] || duplex) {
        // The sign says which side is ahead of the other: on the front a negative offset is the
        // first shift and a positive one the second, on the back the other way round.
        if (offset != 0) {
            // For an offset of -254 at 300, the front gets the shifts 3 and 0, and the back gets 0
            // and 3.
            const bool first = (offset < 0) == front;
            shifts[0] = first ? shift : 0;
            shifts[1] = first ? 0 : shift;
        }
    } else {
        shifts[0] = shifts[1] = 0;
    }
    // This comes last because it overrides the shifts set above, even when feature 4 asked for
    // them.
    if (!pM->m_abModelFeature[5]) {
        const std::int32_t readPage = TagLong(*this, "TagReadPage");
        const bool oneSided = readPage == 0 || readPage == 1 || readPage == 4 || readPage == 5;
        if (oneSided && !duplex) shifts[0] = shifts[1] = 0;
    }
}

bool SDKDriverC::IsSameFrontBackSetting() {
    // In these cases comparing window 1 with window -1 would not settle the question, so the sides
    // are reported as different at once.
    if (TagOn(*this, "TagAutoSize") || TagOn(*this, "RecognizeDirection") ||
        HasMultipleWindowTags())
        return false;
    if (TagLong(*this, "ScanType") != 4) return true;
    struct Setting {
        std::int32_t mode;
        sdk::SDKRatC x, y;
    };
    // Each call has a selector of its own, so the original window is back before the other side is
    // read.
    const auto read = [this](std::int32_t window) {
        WindowSelector selector(*this, window);
        return Setting{TagLong(*this, "ModeEx"), GetTagByName("XResolution").GetRationalValue(),
                       GetTagByName("YResolution").GetRationalValue()};
    };
    const Setting front = read(1), back = read(-1);
    return front.mode == back.mode && front.x == back.x && front.y == back.y;
}

std::int32_t SDKDriverC::GetTextEnhancedFront() {
    WindowSelector selector(*this, 1);
    return TagOn(*this, "FilterTextEnhancedEx") ? 1 : 0;
}

std::int32_t SDKDriverC::GetTextEnhancedBrightness() {
    // The current value goes into the profile read and is replaced by its answer, so the profile
    // is consulted again on every call.
    pM->m_lTextEnhancedBrightness = PixProfileC::GetPixProfileInt(
        GetModuleBaseName().c_str(), "TextEnhancedBrightness", pM->m_lTextEnhancedBrightness);
    return pM->m_lTextEnhancedBrightness;
}

std::int32_t SDKDriverC::GetTextEnhancedContrast() {
    pM->m_lTextEnhancedContrast = PixProfileC::GetPixProfileInt(
        GetModuleBaseName().c_str(), "TextEnhancedContrast", pM->m_lTextEnhancedContrast);
    return pM->m_lTextEnhancedContrast;
}

std::int32_t SDKDriverC::GetTextEnhanceLevel(const char* tag) {
    const std::int32_t v = TagLong(*this, tag);
    if (TagLong(*this, "FilterTextEnhancedMode") != 1) return v;
    // Mode 1 turns the scale round and centres it on zero: 1 gives 50, 128 gives 50 - 50 = 0, and
    // 255 gives 50 - 100 = -50. The integer division drops the fraction.
    return 50 - (v - 1) * 101 / 255;
}

void SDKDriverC::SizeNotice(vlm::filter::CFilterParams*, std::int32_t, PageImageBufferC*) {}

}  // namespace model
