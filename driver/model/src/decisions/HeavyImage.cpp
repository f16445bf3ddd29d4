// The most demanding image of all windows: the scan is sized for it. Each window gives a record
// of its area, image form, dither, drop-out, emphasis and text enhancement; two records combine
// into one that covers both.

#include <algorithm>
#include <cstdint>

#include "CFilter/Detectors.h"
#include "FilterProcess/FilterParams.h"
#include "Tags.h"
#include "model/DriverLog.h"
#include "model/FilterRequest.h"
#include "model/SDKDriverC.h"
#include "model/WindowSelector.h"

namespace model {
namespace {

using decisions::TagLong;
using decisions::TagOn;

/// A value in pixels at resolution `from` as pixels at `to`.
std::int32_t Rescale(std::int32_t value, std::int32_t to, std::int32_t from) {
    // A record without a resolution keeps its value unscaled, which also avoids a division by
    // zero.
    if (from == 0) return value;
    // The product is formed in 64 bits, and the division drops the fraction: 101 pixels at 300 dpi
    // become 67 at 200.
    return static_cast<std::int32_t>(std::int64_t{value} * to / from);
}

/// The position of the tag's current text in its choice list; -1 when it is not there.
std::int32_t ChoiceIndex(sdk::SDKTagBaseC& tag) {
    const sdk::SDKChoicePtrC choice = tag.GetChoice();
    if (!choice) return -1;
    const std::string current = tag.GetAscii();
    // The first match wins when a text occurs twice. The index serves as a rank later, because
    // TakeLarger keeps the higher one when two windows differ.
    for (std::int32_t i = 0; i < choice->GetCount(); ++i)
        if (choice->GetAscii(i) == current) return i;
    return -1;
}

// The validity flags are not logged, so a printed drop-out, emphasis or dither value does not show
// whether it counts.
void Dump(const HEAVYIMAGEINFO& h) {
    if (!DriverLogOn()) return;
    WriteDriverLogF("lpHeavyImage->lXpos = %d", h.lXpos);
    WriteDriverLogF("lpHeavyImage->lYpos = %d", h.lYpos);
    WriteDriverLogF("lpHeavyImage->lWidth = %d", h.lWidth);
    WriteDriverLogF("lpHeavyImage->lHeight = %d", h.lHeight);
    WriteDriverLogF("lpHeavyImage->lBps = %d", h.lBps);
    WriteDriverLogF("lpHeavyImage->lSpp = %d", h.lSpp);
    WriteDriverLogF("lpHeavyImage->lXResolution = %d", h.lXResolution);
    WriteDriverLogF("lpHeavyImage->lYResolution = %d", h.lYResolution);
    WriteDriverLogF("lpHeavyImage->lDither = %d", h.lDither);
    WriteDriverLogF("lpHeavyImage->lDropOutFront = %d", h.lDropOutFront);
    WriteDriverLogF("lpHeavyImage->lDropOutBack = %d", h.lDropOutBack);
    WriteDriverLogF("lpHeavyImage->lColorEmphasisFront = %d", h.lColorEmphasisFront);
    WriteDriverLogF("lpHeavyImage->lColorEmphasisBack = %d", h.lColorEmphasisBack);
    WriteDriverLogF("lpHeavyImage->AE_mode = %d", h.AE_mode);
}

/// Drop-out plus 16 times emphasis of one side, or none when the side has neither.
struct SideCode {
    bool present = false;
    std::int32_t code = 0;
};

// Packs both settings into one number so that two windows can be compared at once: drop-out 2 with
// emphasis 1 gives 18. A valid setting of 0 still makes the side present, which is not the same as
// having no setting.
SideCode FrontCode(const HEAVYIMAGEINFO& h) {
    SideCode c;
    if (h.bDropOutFrontValid) c.present = true, c.code += h.lDropOutFront;
    if (h.bEmphasisFrontValid) c.present = true, c.code += h.lColorEmphasisFront * 16;
    return c;
}

SideCode BackCode(const HEAVYIMAGEINFO& h) {
    SideCode c;
    if (h.bDropOutBackValid) c.present = true, c.code += h.lDropOutBack;
    if (h.bEmphasisBackValid) c.present = true, c.code += h.lColorEmphasisBack * 16;
    return c;
}

// Edges are kept instead of sizes, so that the union of two areas is a plain minimum and maximum.
struct Rect {
    std::int64_t left, top, right, bottom;
};

Rect ScaledArea(const HEAVYIMAGEINFO& h, std::int32_t rx, std::int32_t ry) {
    // Both edges are scaled and the size is taken from them afterwards, so rounding cannot move
    // the far edge. Position 1 with width 1 at 200 dpi has edges 1 and 3 at 300 dpi, which makes
    // the width 2; scaling the width alone would give 1.
    return {Rescale(h.lXpos, rx, h.lXResolution), Rescale(h.lYpos, ry, h.lYResolution),
            Rescale(h.lXpos + h.lWidth, rx, h.lXResolution),
            Rescale(h.lYpos + h.lHeight, ry, h.lYResolution)};
}

/// Takes one optional value from the first record that has it.
void TakeOptional(std::int32_t& valid, std::int32_t& value, std::int32_t valid1,
                  std::int32_t value1, std::int32_t valid2, std::int32_t value2) {
    // With neither value valid the outputs are not touched, so the caller must pass fields that
    // are already cleared.
    if (valid1)
        valid = 1, value = value1;
    else if (valid2)
        valid = 1, value = value2;
}

/// The larger of two optional values, or the one present.
void TakeLarger(std::int32_t& valid, std::int32_t& value, std::int32_t valid1, std::int32_t value1,
                std::int32_t valid2, std::int32_t value2) {
    if (valid1 && valid2)
        valid = 1, value = std::max(value1, value2);
    else
        TakeOptional(valid, value, valid1, value1, valid2, value2);
}

}  // namespace

// Reads the tags of the window that is selected at the moment, so the caller must select the
// window first, as GetHeavistImageMulti does.
void SDKDriverC::GetHeavistImageOne(HEAVYIMAGEINFO& h) {
    h = HEAVYIMAGEINFO{};
    h.bAreaValid = 1;
    h.lXpos = TagLong(*this, "XPosition");
    h.lYpos = TagLong(*this, "YPosition");
    h.lWidth = TagLong(*this, "ImageWidth");
    h.lHeight = TagLong(*this, "ImageLength");
    h.lBps = TagLong(*this, "BitsPerSample");
    h.lSpp = TagLong(*this, "SamplesPerPixel");
    h.lXResolution = GetTagByName("XResolution").GetRationalAsLong();
    h.lYResolution = GetTagByName("YResolution").GetRationalAsLong();

    sdk::SDKTagBaseC& dither = GetTagByName("Dither");
    // The entry is valid as soon as the tag is enabled, even if ChoiceIndex finds nothing and
    // gives -1; a listed choice from another window then outranks it.
    if (dither.IsEnabled()) h.bDitherValid = 1, h.lDither = ChoiceIndex(dither);
    sdk::SDKTagBaseC& textEnhanced = GetTagByName("FilterTextEnhancedEx");
    if (textEnhanced.IsEnabled()) {
        // Mode 0 is a valid entry too. It is recorded when FilterTextEnhancedEx is off or
        // FilterTextEnhanced is on, and it yields to a higher mode in TakeLarger.
        h.bAEValid = 1;
        h.AE_mode = textEnhanced.GetLong(0) == 0 || TagOn(*this, "FilterTextEnhanced")
                        ? 0
                        : TagLong(*this, "FilterTextEnhancedMode");
    }
    // A window with more than one sample per pixel leaves these settings invalid, so it cannot
    // conflict with the drop-out or emphasis of another window.
    if (h.lSpp == 1) {
        const std::int32_t w = decisions::WindowValue(*this);
        // Windows -1, 0 and 1 take part in any case, those farther out only when the matching
        // per-window member is set. A negative number goes to the back fields; window 0 counts as
        // front.
        const bool nearWindow = w >= -1 && w <= 1;
        if (pM->m_bDropOutPerWindow || nearWindow) {
            (w < 0 ? h.bDropOutBackValid : h.bDropOutFrontValid) = 1;
            (w < 0 ? h.lDropOutBack : h.lDropOutFront) = TagLong(*this, "DropOut");
        }
        if (pM->m_bEmphasisPerWindow || nearWindow) {
            (w < 0 ? h.bEmphasisBackValid : h.bEmphasisFrontValid) = 1;
            (w < 0 ? h.lColorEmphasisBack : h.lColorEmphasisFront) =
                TagLong(*this, "ColorEmphasis");
        }
    }
    h.lLeading = 1;
    if (DriverLogOn()) {
        WriteDriverLogF("Window = %d", decisions::WindowValue(*this));
        WriteDriverLog("GetHeavistImageOne returns");
        Dump(h);
    }
}

bool SDKDriverC::GetHeavyImageInfo(const HEAVYIMAGEINFO& a, const HEAVYIMAGEINFO& b,
                                   HEAVYIMAGEINFO& r) {
    // The result is cleared before the inputs are read, so r must not be the same object as a or
    // b. The callers merge into a separate record and copy it back for this reason.
    r = HEAVYIMAGEINFO{};
    r.lBps = std::max(a.lBps, b.lBps);
    r.lSpp = std::max(a.lSpp, b.lSpp);

    const SideCode frontA = FrontCode(a), frontB = FrontCode(b);
    const SideCode backA = BackCode(a), backB = BackCode(b);
    // Sides conflict only when both records have a code for them. Front drop-out 1 against front
    // drop-out 2 differs and forces colour, while 1 against a record without a front setting does
    // not.
    const bool frontsDiffer = frontA.present && frontB.present && frontA.code != frontB.code;
    const bool backsDiffer = backA.present && backB.present && backA.code != backB.code;
    // Code 4 forces colour even when the two records agree or only one of them has it.
    const auto lattice = [](const SideCode& c) { return c.present && c.code == 4; };
    if (frontsDiffer || backsDiffer || lattice(frontA) || lattice(frontB) || lattice(backA) ||
        lattice(backB)) {
        // Windows that want different colours dropped: the scanner delivers colour, and the
        // colours are taken out on the host.
        r.lBps = 8;
        // Drop-out and emphasis stay invalid in this result. The depth and sample count cannot
        // fall again in later merges, because each merge starts from the larger of the two.
        r.lSpp = 3;
    } else {
        // No conflict remains here, so where both records have a side's code the codes are equal,
        // and taking the first one present loses nothing.
        TakeOptional(r.bDropOutFrontValid, r.lDropOutFront, a.bDropOutFrontValid, a.lDropOutFront,
                     b.bDropOutFrontValid, b.lDropOutFront);
        TakeOptional(r.bDropOutBackValid, r.lDropOutBack, a.bDropOutBackValid, a.lDropOutBack,
                     b.bDropOutBackValid, b.lDropOutBack);
        TakeOptional(r.bEmphasisFrontValid, r.lColorEmphasisFront, a.bEmphasisFrontValid,
                     a.lColorEmphasisFront, b.bEmphasisFrontValid, b.lColorEmphasisFront);
        TakeOptional(r.bEmphasisBackValid, r.lColorEmphasisBack, a.bEmphasisBackValid,
                     a.lColorEmphasisBack, b.bEmphasisBackValid, b.lColorEmphasisBack);
    }

    // The axes are decided separately, so the result can pair the x resolution of one record with
    // the y resolution of the other.
    r.lXResolution = std::max(a.lXResolution, b.lXResolution);
    r.lYResolution = std::max(a.lYResolution, b.lYResolution);
    if (a.bAreaValid || b.bAreaValid) {
        Rect area;
        if (a.bAreaValid && b.bAreaValid) {
            // Areas can be compared only at a common resolution. Position 100 and width 800 at 200
            // dpi span 150 to 1350 at 300 dpi; joined with 300 to 1200 already at 300 dpi, they
            // give position 150 and width 1200.
            const Rect ra = ScaledArea(a, r.lXResolution, r.lYResolution);
            const Rect rb = ScaledArea(b, r.lXResolution, r.lYResolution);
            area = {std::min(ra.left, rb.left), std::min(ra.top, rb.top),
                    std::max(ra.right, rb.right), std::max(ra.bottom, rb.bottom)};
        } else {
            // A lone area is still rescaled, because the other record may have raised the
            // resolution.
            area = ScaledArea(a.bAreaValid ? a : b, r.lXResolution, r.lYResolution);
        }
        r.bAreaValid = 1;
        r.lXpos = static_cast<std::int32_t>(area.left);
        r.lYpos = static_cast<std::int32_t>(area.top);
        r.lWidth = static_cast<std::int32_t>(area.right - area.left);
        r.lHeight = static_cast<std::int32_t>(area.bottom - area.top);
    }
    TakeLarger(r.bDitherValid, r.lDither, a.bDitherValid, a.lDither, b.bDitherValid, b.lDither);
    TakeLarger(r.bAEValid, r.AE_mode, a.bAEValid, a.AE_mode, b.bAEValid, b.AE_mode);
    return true;
}

bool SDKDriverC::GetHeavistImageMulti(HEAVYIMAGEINFO& result) {
    {
        // The selector lives in its own block, so the caller's window selection is back before the
        // result is logged.
        WindowSelector selector(*this);
        // Back windows have negative numbers and front windows positive ones, with 0 between them.
        // Two back and three front windows on a duplex page run from -2 to 3; a simplex page
        // starts at 0.
        const std::int32_t first = pM->m_bDuplexPage ? -TagLong(*this, "WindowCountBack") : 0;
        const std::int32_t last = TagLong(*this, "WindowCountFront");
        for (std::int32_t w = first; w <= last; ++w) {
            selector.Select(w);
            // The first window is taken as it is, so no blank record enters the merge.
            if (w == first) {
                GetHeavistImageOne(result);
                continue;
            }
            HEAVYIMAGEINFO one, combined;
            GetHeavistImageOne(one);
            GetHeavyImageInfo(result, one, combined);
            result = combined;
        }
    }
    if (DriverLogOn()) {
        WriteDriverLog("GetHeavistImageMulti returns");
        Dump(result);
    }
    return true;
}

}  // namespace model

namespace model {
namespace {

/// The image that a filter's parameter block asks for, as a record to merge; marked as one that
/// a detector or a page filter needs.
HEAVYIMAGEINFO FromBlock(const vlm::DefaultParamBlock& block) {
    HEAVYIMAGEINFO h;
    h.bDitherValid = 1;
    h.lBps = Requested(block, kRequestBitsPerSample);
    h.lSpp = Requested(block, kRequestSamplesPerPixel);
    h.lXResolution = Requested(block, kRequestXResolution);
    h.lYResolution = Requested(block, kRequestYResolution);
    h.lDither = Requested(block, kRequestDither);
    return h;
}

}  // namespace

// Widens the record of the windows by what the filters need, then reports only resolution and
// samples per pixel from it. Without a list it returns false and leaves the requirement untouched.
bool SDKDriverC::GetHeavistImageScan(const HEAVYIMAGEINFO& first, vlm::filter::CFilterParams* list,
                                     ImageRequirement& requirement) {
    if (!list) return false;
    HEAVYIMAGEINFO r = first;
    // Merging can only raise resolution, depth and samples, so the order of the candidates does
    // not affect these maxima.
    const auto merge = [&](const HEAVYIMAGEINFO& candidate) {
        HEAVYIMAGEINFO merged;
        if (GetHeavyImageInfo(candidate, r, merged)) r = merged;
    };
    // The filter is created only to be asked for its parameter block and is not run here. The
    // block is merged while the filter still exists, and a filter without a block adds nothing.
    const auto mergeFilter = [&](vlm::CFilterParamClient& filter) {
        if (vlm::DefaultParamBlock* block = filter.DefaultParams()) merge(FromBlock(*block));
    };
    // Entries that have a page are passed over; the others add their block if they have one.
    for (int i = 0; i < list->GetCount(); ++i)
        if (!list->HasPage(i))
            if (vlm::DefaultParamBlock* block = list->GetAt(i)) merge(FromBlock(*block));
    // From here on, each detector counts only if its tag turns it on, so a feature that is off
    // cannot raise the scan's demands.
    if (TagOn(*this, "TagAutoSize") && TagLong(*this, "TagAutoSizeMedthod") == 1) {
        vlm::CDetectWidth detector(true);
        mergeFilter(detector);
    }
    if (TagLong(*this, "TagReadPage") & 0x4) {
        vlm::CIsBlankPage detector(20, 128, 0);
        mergeFilter(detector);
    }
    // This filter is built with the resolution from the tags, not with the one merged so far.
    if (TagOn(*this, "TagDeleteHole")) {
        vlm::CDeleteHole holes(GetTagByName("XResolution").GetRationalAsLong(),
                               GetTagByName("YResolution").GetRationalAsLong());
        mergeFilter(holes);
    }
    if (TagOn(*this, "RecognizeDirection")) {
        vlm::CRecognizeDirection direction;
        mergeFilter(direction);
    }
    HEAVYIMAGEINFO page;
    const bool textEnhanced = TagOn(*this, "FilterTextEnhanced");
    // Software text enhancement works from grey, so a bitonal page then asks for 8 bits and one
    // sample in place of its own format.
    page.lBps = textEnhanced ? 8 : TagLong(*this, "BitsPerSample");
    page.lSpp = textEnhanced ? 1 : TagLong(*this, "SamplesPerPixel");
    page.lXResolution = GetTagByName("XResolution").GetRationalAsLong();
    page.lYResolution = GetTagByName("YResolution").GetRationalAsLong();
    // The page itself comes last, so the scan is never coarser than the resolution the tags ask
    // for, even when the list is empty.
    merge(page);

    requirement.lXResolution = r.lXResolution;
    requirement.lYResolution = r.lYResolution;
    requirement.lSamplesPerPixel = r.lSpp;
    // The merged depth in r therefore reaches the log but not the requirement.
    requirement.lBitsPerSample = 8;  // the one scan is always read at 8 bits
    if (DriverLogOn()) {
        WriteDriverLog("GetHeavistImageScan returns");
        Dump(r);
    }
    return true;
}

}  // namespace model
