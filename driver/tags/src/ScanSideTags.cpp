/*
 * Presents scan sides, page order and transfer mode as single codes, while the state itself sits
 * in separate tags such as ScanType, ReverseScanType, TagBlankSkip and TagSpreadSize. A read
 * composes the code from those tags and the document places the driver reports; a write splits it
 * back into them. The side choice lists come from tables of codes and needs, matched against a
 * mask of what currently holds. Side writes compare the composed code before and after to decide
 * whether the panel is told. FrontBackC turns the read-page code into page flags in the shared
 * driver members.
 */
#include "tags/ScanSideTags.h"

#include <span>

#include "model/DriverLog.h"
#include "tags/ModelTags.h"

namespace tags {
namespace {

constexpr std::uint16_t kPanelReadPage = 2122;
// Bits of the value GetSpreadSizeMode returns. PlaceNeeds translates them into the kNeeds bits,
// which are numbered separately: duplex is 0x80 here and 0x8 there.
constexpr std::uint32_t kFlagDuplex = 0x80;
constexpr std::uint32_t kFlagBackFirst = 0x100;
constexpr std::uint32_t kFlagBackOnly = 0x200;

struct Places {
    bool feeder = false, flatbed = false;
    std::uint32_t bits = 0;
    bool Both() const { return feeder && flatbed; }
    bool Duplex() const { return (bits & kFlagDuplex) != 0; }
};

Places AskPlaces(ModelTagDriverI& driver, bool checkSpread) {
    Places p;
    p.bits = driver.GetSpreadSizeMode(p.feeder, p.flatbed, checkSpread);
    return p;
}

sdk::SDKChoicePtrC LongList(std::vector<sdk::SDKLongC> items) {
    // The first item is copied before the vector is moved from, and an empty vector gives 0
    // because front() on it would be undefined.
    const sdk::SDKLongC first = items.empty() ? sdk::SDKLongC(0) : items.front();
    return sdk::SDKChoicePtrC(new sdk::SDKChoiceListLongC(std::move(items), first));
}

// Codes below 16 are built from bits: 1 is back or back first, 2 is duplex, 4 is blank skip. So 7
// = 4 + 2 + 1 is "BlankSkip(Back-Front)".
constexpr LongItem kReadPages[] = {
    {0, "Front"},
    {1, "Back"},
    {2, "Duplex(Front-Back)"},
    {3, "Duplex(Back-Front)"},
    {4, "BlankSkip(Front Only)"},
    {5, "BlankSkip(Back Only)"},
    {6, "BlankSkip(Front-Back)"},
    {7, "BlankSkip(Back-Front)"},
    {16, "Flatbed"},
    {32, "Auto"},
};

// 4 and 6 can share a text because one needs a simplex feeder and the other a duplex one, so they
// are not offered together. 0 is absent since ScanSideC::GetChoiceString picks its text by feeder.
constexpr LongItem kScanSides[] = {
    {2, "Duplex"}, {4, "Skip blank page"}, {6, "Skip blank page"},
    {8, "Folio"},  {16, "Flatbed"},        {32, "Auto"},
};

constexpr LongItem kTransferModes[] = {{0, "Standard"}, {1, "Scan Ahead"}, {2, "Scan Single Page"}};

// What a side code needs to be offered, as bits.
constexpr std::uint32_t kNeedsBoth = 0x1;  // both document places
constexpr std::uint32_t kNeedsFlatbed = 0x2;
constexpr std::uint32_t kNeedsFeeder = 0x4;
constexpr std::uint32_t kNeedsDuplex = 0x8;    // the feeder turns the sheet
constexpr std::uint32_t kNeedsSimplex = 0x10;  // it does not
constexpr std::uint32_t kNeedsBackFirst = 0x20;
constexpr std::uint32_t kNeedsBackOnly = 0x40;
constexpr std::uint32_t kNeedsBlankSkip = 0x80;
constexpr std::uint32_t kNeedsAllSides = 0x100;  // the TWAIN source does not restrict the sides
constexpr std::uint32_t kNeedsSpread = 0x200;

/// A side code and what it needs, in the order of the list.
struct SideCode {
    std::int32_t code;
    std::uint32_t needs;
};

constexpr std::uint32_t kDuplexFeeder = kNeedsFeeder | kNeedsDuplex;
// Row order matters: it is the order of the offered list, and LongList passes the first fitting
// code on separately as well.
constexpr SideCode kReadPageCodes[] = {
    {32, kNeedsBoth},
    {33, kNeedsBoth | kNeedsDuplex | kNeedsBackOnly},
    {16, kNeedsFlatbed},
    {0, kNeedsFeeder},
    {2, kDuplexFeeder},
    {6, kDuplexFeeder | kNeedsBlankSkip},
    {3, kDuplexFeeder | kNeedsBackFirst},
    {7, kDuplexFeeder | kNeedsBackFirst | kNeedsBlankSkip},
    {1, kDuplexFeeder | kNeedsBackOnly},
    {4, kNeedsFeeder | kNeedsSimplex | kNeedsBlankSkip},
};
// The first three rows do not need kNeedsAllSides, so they are what can remain when TwainScanMode
// is not 0.
constexpr SideCode kScanSideCodes[] = {
    {32, kNeedsBoth},
    {16, kNeedsFlatbed},
    {0, kNeedsFeeder},
    {2, kDuplexFeeder | kNeedsAllSides},
    {6, kDuplexFeeder | kNeedsAllSides | kNeedsBlankSkip},
    {8, kDuplexFeeder | kNeedsAllSides | kNeedsSpread},
    {4, kNeedsFeeder | kNeedsSimplex | kNeedsAllSides | kNeedsBlankSkip},
};

/// What the document places give of the needs.
std::uint32_t PlaceNeeds(const Places& p) {
    std::uint32_t holds = 0;
    if (p.Both()) holds |= kNeedsBoth;
    if (p.flatbed) holds |= kNeedsFlatbed;
    if (p.feeder) holds |= kNeedsFeeder;
    // One of these two bits is set even when there is no feeder, so a row that names either must
    // also name the feeder or both places.
    holds |= p.Duplex() ? kNeedsDuplex : kNeedsSimplex;
    if (p.bits & kFlagBackFirst) holds |= kNeedsBackFirst;
    if (p.bits & kFlagBackOnly) holds |= kNeedsBackOnly;
    return holds;
}

/// The codes whose needs all hold, in table order.
sdk::SDKChoicePtrC OfferedCodes(std::span<const SideCode> codes, std::uint32_t holds) {
    std::vector<sdk::SDKLongC> items;
    // A code is offered only if no needed bit is missing. A duplex feeder alone holds 0x4 | 0x8 =
    // 0xC: read-page code 2 needs 0xC and passes, code 3 needs 0x2C and is dropped.
    for (const SideCode& c : codes)
        if ((c.needs & holds) == c.needs) items.emplace_back(c.code);
    return LongList(std::move(items));
}

/// Runs `change`; when it moved what `tag` reads, the panel hears of the read-page setting.
template <typename F>
void NoticeSideChange(sdk::SDKTagBaseC& tag, ModelTagDriverI& driver, F change) {
    // The composed value is compared, not the single tags, so a change that writes several tags
    // sends at most one message from here, and none if the code ends up the same.
    const std::int32_t old = tag.GetLong(0);
    change();
    if (tag.GetLong(0) != old) driver.SendSettingsToPanel(kPanelReadPage, kPanelSettingChanged);
}

}  // namespace

// ReverseScanType

bool ReverseScanTypeC::IsEnabled() const {
    return Caps().m_bReverseScanAvailable && Tag(TagId::TagSpreadSize).GetLong(0) == 0;
}

sdk::SDKChoicePtrC ReverseScanTypeC::GetChoice() const {
    if (AskPlaces(Model(), true).Duplex()) return LongList({0, 1});
    return LongList({0});
}

void ReverseScanTypeC::SetLong(std::int32_t element, std::int32_t value) {
    SetWithNotice(element, value, kPanelReadPage);
}

// TagReadPage

bool TagReadPageC::IsEnabled() const { return Tag(TagId::TwainScanMode).GetLong(0) == 0; }

// With the tag disabled only the page order survives: 1 for reverse scanning, otherwise 0.
std::int32_t TagReadPageC::GetDisabledValue() const {
    return Tag(TagId::ReverseScanType).GetLong(0) != 0 ? 1 : 0;
}

sdk::SDKChoicePtrC TagReadPageC::GetChoice() const {
    std::uint32_t holds = PlaceNeeds(AskPlaces(Model(), true));
    if (Tag(TagId::TagBlankSkip).IsEnabled()) holds |= kNeedsBlankSkip;
    return OfferedCodes(kReadPageCodes, holds);
}

std::string TagReadPageC::GetChoiceString(std::int32_t item, std::uint32_t mask) {
    if (mask != 0) return ModelTagC::GetChoiceString(item, mask);
    // The item is a position in the list as offered now, not a code. On a plain duplex feeder
    // without blank skip, item 1 is code 2.
    return ListItemText(*this, kReadPages, GetChoice()->GetLong(item));
}

// Builds the code from ScanType, blank skip and the places, then adds 1 for reverse scanning.
// ScanType 3 with blank skip on a duplex feeder gives 6, and 7 when reversed.
std::int32_t TagReadPageC::GetLong(std::int32_t) const {
    const Places p = AskPlaces(Model(), true);
    const bool skip = Tag(TagId::TagBlankSkip).GetLong(0) != 0;
    std::int32_t code;
    switch (Tag(TagId::ScanType).GetLong(0)) {
    case 0:
        if (p.Both()) {
            code = 32 + (skip ? 4 : 0);
            break;
        }
        // ScanType 0 means automatic only while both places exist; with one place it reads like
        // the feeder case below.
        [[fallthrough]];
    default:
        code = skip ? (p.Duplex() ? 6 : 4) : 0;
        break;
    case 2:
        code = 16;
        break;
    case 4:
        code = 2;
        break;
    }
    if (Tag(TagId::ReverseScanType).GetLong(0) != 0) code += 1;
    return code;
}

// Inverse of GetLong. Code 3 sets reverse to 1 and ScanType to 4; code 7 sets reverse to 1,
// ScanType to 3 and blank skip to 1. With blank skip the duplex bit is not stored, as GetLong
// takes it from the feeder again. All writes sit in one NoticeSideChange call so that the panel is
// not told of half-made states.
void TagReadPageC::SetLong(std::int32_t, std::int32_t value) {
    DriverTags& t = ModelTags();
    NoticeSideChange(*this, Model(), [&] {
        t.m_ReverseScanType.SetLong(0, value & 1);
        const std::int32_t skip = (value >> 2) & 1;
        if (value & 0x20) {
            t.m_ScanType.SetLong(0, 0);
            t.m_TagBlankSkip.SetLong(0, skip);
        } else if (value & 0x10) {
            t.m_ScanType.SetLong(0, 2);
            t.m_TagBlankSkip.SetLong(0, skip);
        } else if (!skip) {
            t.m_ScanType.SetLong(0, (value & 2) ? 4 : 3);
            t.m_TagBlankSkip.SetLong(0, 0);
        } else {
            t.m_ScanType.SetLong(0, 3);
            t.m_TagBlankSkip.SetLong(0, 1);
        }
    });
}

// ScanSide

bool ScanSideC::IsEnabled() const {
    // With both places the tag stays usable under a nonzero TwainScanMode, because the choice
    // between automatic, flatbed and feeder is still open.
    return AskPlaces(Model(), true).Both() || Tag(TagId::TwainScanMode).GetLong(0) == 0;
}

sdk::SDKChoicePtrC ScanSideC::GetChoice() const {
    std::uint32_t holds = PlaceNeeds(AskPlaces(Model(), false));
    if (Caps().m_bBlankSkipAvailable) holds |= kNeedsBlankSkip;
    if (Tag(TagId::TwainScanMode).GetLong(0) == 0) holds |= kNeedsAllSides;
    if (Tag(TagId::TagSpreadSize).IsEnabled()) holds |= kNeedsSpread;
    return OfferedCodes(kScanSideCodes, holds);
}

std::string ScanSideC::GetChoiceString(std::int32_t item, std::uint32_t mask) {
    if (mask != 0) return ModelTagC::GetChoiceString(item, mask);
    const std::int32_t value = GetChoice()->GetLong(item);
    if (value == 0)
        return Driver().Localize(AskPlaces(Model(), false).Duplex() ? "Simplex" : "Feeder");
    return ListItemText(*this, kScanSides, value);
}

std::int32_t ScanSideC::GetDisabledValue() const {
    if (Tag(TagId::TagSpreadSize).GetLong(0) != 0) return 8;
    const Places p = AskPlaces(Model(), true);
    if (p.Both()) return 32;
    return p.flatbed ? 16 : 0;
}

std::int32_t ScanSideC::GetLong(std::int32_t) const {
    const std::int32_t type = Tag(TagId::ScanType).GetLong(0);
    const Places p = AskPlaces(Model(), true);
    if (type == 0 && p.Both()) return 32;
    if (type == 2) return 16;
    if (type == 4) return 2;
    std::int32_t code = 0;
    if (Tag(TagId::TagBlankSkip).GetLong(0) != 0) code = p.Duplex() ? 6 : 4;
    // Tested last so that the spread wins over blank skip: with both set the code is 8, not 4 or
    // 6.
    if (Tag(TagId::TagSpreadSize).GetLong(0) != 0) code = 8;
    return code;
}

namespace {

/// What each side choice sets: ScanType, TagSpreadSize and TagBlankSkip.
struct SideSetting {
    std::int32_t side, scanType, spread, blankSkip;
};
// Rows 4 and 6 store the same settings; GetLong tells them apart by whether the feeder is duplex.
// Each side appears once, so the lookup in SetLong has one answer.
constexpr SideSetting kSideSettings[] = {
    {32, 0, 0, 0}, {16, 2, 0, 0}, {0, 3, 0, 0}, {2, 4, 0, 0},
    {4, 3, 0, 1},  {6, 3, 0, 1},  {8, 3, 1, 0},
};

}  // namespace

void ScanSideC::SetLong(std::int32_t, std::int32_t value) {
    DriverTags& t = ModelTags();
    const SideSetting* row = nullptr;
    for (const SideSetting& s : kSideSettings)
        if (s.side == value) row = &s;
    // An unknown side leaves the tags untouched, but the scan lock is still recomputed.
    if (!row) {
        model::WriteDriverLog("ScanSide is set to invalid value");
        Model().RecomputeScanLock();
        return;
    }
    NoticeSideChange(*this, Model(), [&] {
        t.m_ScanType.SetLong(0, row->scanType);
        // A folio turns blank skipping off before it asks for the spread.
        if (row->spread != 0) {
            t.m_TagBlankSkip.SetLong(0, row->blankSkip);
            t.m_TagSpreadSize.SetLong(0, row->spread);
        } else {
            // The opposite order here: the spread is cleared before blank skip may go on, so side
            // 6 does not ask for blank skip while a folio is still set.
            t.m_TagSpreadSize.SetLong(0, row->spread);
            t.m_TagBlankSkip.SetLong(0, row->blankSkip);
        }
    });
    Model().RecomputeScanLock();
}

void ScanSideC::RestoreValue() {
    NoticeSideChange(*this, Model(), [this] { SDKTagLongC::RestoreValue(); });
}

// TwainScanModeEx

bool TwainScanModeExC::IsEnabled() const {
    if (!Members().m_bTwainHost) return false;
    return Tag(TagId::ScanType).GetLong(0) != 2 || Tag(TagId::ManualFeedEx).GetLong(0) != 0;
}

sdk::SDKChoicePtrC TwainScanModeExC::GetChoice() const {
    // On the flatbed (ScanType 2) scanning ahead is left out, so item 1 is then code 2.
    // GetChoiceString copes because it looks the code up through this list.
    if (Tag(TagId::ScanType).GetLong(0) == 2) return LongList({0, 2});
    return LongList({0, 1, 2});
}

std::string TwainScanModeExC::GetChoiceString(std::int32_t item, std::uint32_t mask) {
    if (mask != 0) return ModelTagC::GetChoiceString(item, mask);
    return ListItemText(*this, kTransferModes, GetChoice()->GetLong(item));
}

std::int32_t TwainScanModeExC::GetDisabledValue() const {
    if (Tag(TagId::TwainScanMode).GetDisabledLong() == 1) return 2;
    return Tag(TagId::ScanAhead).GetLong(0) != 0 ? 1 : 0;
}

// Folds two tags into one code: TwainScanMode 1 reads as 2, any other nonzero mode as 0, and only
// at mode 0 does ScanAhead decide between 1 and 0.
std::int32_t TwainScanModeExC::GetLong(std::int32_t element) const {
    const std::int32_t mode = Tag(TagId::TwainScanMode).GetLong(element);
    if (mode != 0) return mode == 1 ? 2 : 0;
    return Tag(TagId::ScanAhead).GetLong(element) == 1 ? 1 : 0;
}

void TwainScanModeExC::SetLong(std::int32_t element, std::int32_t value) {
    // Must be read before the writes below, since GetLong is composed from the two tags they
    // change.
    const std::int32_t old = GetLong(element);
    SDKTagLongC::SetLong(element, value);
    DriverTags& t = ModelTags();
    switch (value) {
    case 0:
        t.m_ScanAhead.SetLong(element, 0);
        t.m_TwainScanMode.SetLong(element, 0);
        break;
    case 1:
        t.m_ScanAhead.SetLong(element, 1);
        t.m_TwainScanMode.SetLong(element, 0);
        break;
    case 2:
        t.m_ScanAhead.SetLong(element, 0);
        t.m_TwainScanMode.SetLong(element, 1);
        break;
    // Any other value reaches only the base class; ScanAhead and TwainScanMode keep their state.
    default:
        break;
    }
    if (GetLong(element) != old) SettingChanged(Model());
    // Sent on every call, whereas SettingChanged above runs only if the composed mode moved.
    Model().SendSettingsToPanel(kPanelReadPage, kPanelSettingChanged);
}

void TwainScanModeExC::RestoreValue() { RestoreWithNotice(kPanelReadPage); }

// FrontBack

std::int32_t FrontBackC::GetLong(std::int32_t element) const {
    model::DriverMembersC& m = Members();
    DriverTags& t = ModelTags();
    if (m.m_ScannerState.flags[0] == 0) m.m_bFrontFirst = t.m_ReverseScanType.GetLong(0) == 0;
    const bool flatbed = t.m_DocumentPlace.GetLong(0) == 1;
    // Even a one-sided code can count as a duplex page: for a spread when not on the flatbed, or
    // for hole removal while blank skip is off. The spread is tested first and settles the answer.
    const auto oneSide = [&] {
        if (t.m_TagSpreadSize.GetLong(0) != 0) return !flatbed;
        if (t.m_TagDeleteHole.GetLong(0) != 0) return !Model().IsBlankSkipOn(true);
        return false;
    };
    switch (t.m_TagReadPage.GetLong(element)) {
    case 0:
    case 4:
        m.m_bDuplexPage = oneSide();
        m.m_bVlm_Front = true;
        break;
    case 1:
    case 5:
        m.m_bDuplexPage = oneSide();
        m.m_bVlm_Front = false;
        break;
    case 2:
    case 3:
    case 6:
    case 7:
        m.m_bDuplexPage = !flatbed;
        m.m_bVlm_Front = m.m_bFrontFirst;
        break;
    default:
        m.m_bDuplexPage = false;
        m.m_bVlm_Front = true;
        break;
    }
    model::WriteDriverLogF("FrontBackC::GetLong  m_bVlm_Front is set to %d",
                           m.m_bVlm_Front ? 1 : 0);
    return m.m_bVlm_Front ? 1 : 0;
}

// The value holds only until GetLong recomputes it: m_bFrontFirst is kept while flags[0] is
// nonzero. Setting 0 then makes read-page code 2 return 0, but code 0 still returns 1.
void FrontBackC::SetLong(std::int32_t, std::int32_t value) {
    model::DriverMembersC& m = Members();
    m.m_bFrontFirst = value != 0;
    m.m_bVlm_Front = value != 0;
}

void FrontBackC::SetDefault() {
    // During a scan copy the current side is kept rather than reset.
    if (Driver().ScanCopyActive()) return;
    ListTagC::SetDefault();
}

}  // namespace tags
