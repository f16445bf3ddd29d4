/*
 * Decides where paper is taken from, which sides are scanned and how sheets are fed. The choices
 * follow from what the driver reports about feeder and flatbed, asked afresh when needed. Changing
 * the place or the side stores the value, refreshes the document source and then gives notice, in
 * that order. The TWAIN tags are views that translate the document place, and the manual feed tag
 * joins the separation button and the feed option into one list.
 */
#include "tags/FeedingTags.h"

#include "tags/ModelTags.h"

namespace tags {
namespace {

constexpr std::uint32_t kModelFlagBackSide = 0x80;
constexpr std::uint16_t kPanelReadPage = 2122;

constexpr LongItem kPlaces[] = {{0, "Auto"}, {1, "Flatbed"}, {2, "Feeder"}};
constexpr LongItem kSides[] = {{0, "Simplex"}, {1, "Duplex"}};
constexpr LongItem kFeedings[] = {
    {0, "Standard Feeding"}, {1, "Manual Feeding"}, {2, "Panel-Feeding"}, {3, "Automatic Feeding"}};

constexpr std::uint32_t kModelFlagNotSeparate = 0x2000;
constexpr std::uint32_t kModelFlagPanelFeeding = 0x4000;
constexpr std::uint32_t kModelFlagAutoFeeding = 0x8000;

// Holds one answer of the driver: which paper places exist, and the mode bits that are tested
// against the kModelFlag constants.
struct Places {
    bool feeder = false, flatbed = false;
    std::uint32_t bits = 0;
    bool Both() const { return feeder && flatbed; }
};

Places AskPlaces(ModelTagDriverI& driver) {
    Places p;
    p.bits = driver.GetSpreadSizeMode(p.feeder, p.flatbed, true);
    return p;
}

sdk::SDKChoicePtrC LongList(std::vector<sdk::SDKLongC> items) {
    return sdk::SDKChoicePtrC(new sdk::SDKChoiceListLongC(std::move(items), 0));
}

// The first entry becomes the default, where LongList uses 0. An empty list gets 0 as its default,
// as front() must not be called on it.
sdk::SDKChoicePtrC FirstDefaultList(std::vector<sdk::SDKLongC> items) {
    const sdk::SDKLongC first = items.empty() ? sdk::SDKLongC(0) : items.front();
    return sdk::SDKChoicePtrC(new sdk::SDKChoiceListLongC(std::move(items), first));
}

sdk::SDKChoicePtrC One(std::int32_t value) {
    return sdk::SDKChoicePtrC(new sdk::SDKChoiceOneLongC(value));
}

}  // namespace

// Derives the document source from the scan type: type 2 gives 1, types 3 to 6 give 2, and the
// rest give 0. It has to run after a new place or side is stored, since it reads the resulting
// type.
void UpdateDocumentSource(ModelTagDriverI& driver) {
    const std::int32_t type = driver.ModelTags().m_ScanType.GetLong(0);
    driver.Members().m_lDocumentSource = type == 2 ? 1 : (type >= 3 && type <= 6 ? 2 : 0);
}

// DocumentPlace

sdk::SDKChoicePtrC DocumentPlaceC::GetChoice() const {
    const Places p = AskPlaces(Model());
    if (p.feeder && p.flatbed) return LongList({0, 1, 2});
    if (p.flatbed) return LongList({0, 1});
    if (p.feeder) return LongList({0, 2});
    return LongList({0});
}

std::string DocumentPlaceC::GetChoiceString(std::int32_t item, std::uint32_t mask) {
    if (mask != 0) return ModelTagC::GetChoiceString(item, mask);
    return ListItemText(*this, kPlaces, GetChoice()->GetLong(item));
}

void DocumentPlaceC::SetLong(std::int32_t element, std::int32_t value) {
    Change(element, [&] { SDKTagLongC::SetLong(element, value); });
}

void DocumentPlaceC::RestoreValue() {
    Change(0, [this] { SDKTagLongC::RestoreValue(); });
}

// Setting and restoring share this sequence. Old value and resolution must be read before store()
// runs, as they are compared afterwards. The document source is refreshed before the notice, so
// whoever is notified finds it up to date.
template <typename F>
void DocumentPlaceC::Change(std::int32_t element, F store) {
    const std::int32_t old = GetLong(element);
    sdk::SDKTagBaseC& x = ModelTags().m_XResolution;
    const sdk::SDKRatC resolution = x.GetRational(0);
    store();
    UpdateDocumentSource(Model());
    if (GetLong(element) != old) SettingChanged(Model(), kPanelReadPage);
    const sdk::SDKRatC now = x.GetRational(0);
    // A new place can make the resolution read differently. The value now read is then written
    // back through SetRationalAll so that it is stored explicitly.
    if (now != resolution) x.SetRationalAll(now);
}

// ScanningSide

bool ScanningSideC::IsEnabled() const {
    const Places p = AskPlaces(Model());
    if (p.feeder && p.flatbed) return ModelTags().m_DocumentPlace.GetLong(0) == 2;
    return p.feeder;
}

sdk::SDKChoicePtrC ScanningSideC::GetChoice() const {
    const Places p = AskPlaces(Model());
    // Duplex needs both the back side bit and the feeder as chosen place; otherwise simplex is the
    // only entry.
    if ((p.bits & kModelFlagBackSide) && ModelTags().m_DocumentPlace.GetLong(0) == 2)
        return LongList({0, 1});
    return LongList({0});
}

std::string ScanningSideC::GetChoiceString(std::int32_t item, std::uint32_t mask) {
    if (mask != 0) return ModelTagC::GetChoiceString(item, mask);
    return ListItemText(*this, kSides, GetChoice()->GetLong(item));
}

void ScanningSideC::SetLong(std::int32_t element, std::int32_t value) {
    const std::int32_t old = GetLong(element);
    SDKTagLongC::SetLong(element, value);
    // The comparison reads the tag back instead of using the argument, so a set that has no
    // visible effect causes no notice.
    if (GetLong(element) == old) return;
    UpdateDocumentSource(Model());
    SettingChanged(Model(), kPanelReadPage);
}

void ScanningSideC::RestoreValue() {
    const std::int32_t old = GetLong(0);
    SDKTagLongC::RestoreValue();
    if (GetLong(0) == old) return;
    UpdateDocumentSource(Model());
    SettingChanged(Model(), kPanelReadPage);
}

// the TWAIN source's views

sdk::SDKChoicePtrC TwainScanTypeAutoC::GetChoice() const {
    if (AskPlaces(Model()).Both()) return LongList({0, 1});
    return One(0);
}

// Reports 1 only when there is a real choice between two places and the place is Auto.
std::int32_t TwainScanTypeAutoC::GetLong(std::int32_t) const {
    return AskPlaces(Model()).Both() && ModelTags().m_DocumentPlace.GetLong(0) == 0 ? 1 : 0;
}

// Switching automatic off moves Auto to the feeder, place 2. If a place was already chosen, 0
// leaves it alone, so an explicit flatbed is not lost.
void TwainScanTypeAutoC::SetLong(std::int32_t, std::int32_t value) {
    sdk::SDKTagBaseC& place = ModelTags().m_DocumentPlace;
    if (value == 1) {
        place.SetLongAll(0);
    } else if (value == 0 && place.GetLong(0) == 0) {
        place.SetLongAll(2);
    }
}

sdk::SDKChoicePtrC TwainDocumentPlaceC::GetChoice() const {
    const Places p = AskPlaces(Model());
    if (p.Both()) return LongList({0, 1, 2});
    if (p.flatbed) return One(1);
    if (p.feeder) return One(2);
    return One(0);
}

// Auto is passed on only when both places exist. With just one, that place is named: a stored 0 on
// a flatbed-only scanner reads as 1.
std::int32_t TwainDocumentPlaceC::GetLong(std::int32_t) const {
    const std::int32_t place = ModelTags().m_DocumentPlace.GetLong(0);
    if (place != 0) return place;
    const Places p = AskPlaces(Model());
    if (p.Both()) return 0;
    return p.flatbed ? 1 : 2;
}

void TwainDocumentPlaceC::SetLong(std::int32_t element, std::int32_t value) {
    ModelTags().m_DocumentPlace.SetLong(element, value);
}

// feeding

std::int32_t ScanAheadExC::GetLong(std::int32_t) const {
    return ModelTags().m_ScanAhead.GetLong(0);
}

sdk::SDKChoicePtrC FeedOptionC::GetChoice() const {
    const Places p = AskPlaces(Model());
    std::vector<sdk::SDKLongC> items{0};
    if (p.bits & kModelFlagPanelFeeding) items.emplace_back(2);
    // Automatic feeding is left out while the flatbed is the chosen place.
    if ((p.bits & kModelFlagAutoFeeding) && ModelTags().m_DocumentPlace.GetLong(0) != 1)
        items.emplace_back(3);
    return LongList(std::move(items));
}

// With both places present, a stored 3 reads as 2 while the flatbed is chosen or the panel wait is
// active. The store keeps 3, so automatic feeding comes back once neither applies.
std::int32_t FeedOptionC::GetLong(std::int32_t element) const {
    const std::int32_t stored = SDKTagLongC::GetLong(element);
    if (stored != 3 || !AskPlaces(Model()).Both()) return stored;
    if (ModelTags().m_DocumentPlace.GetLong(0) == 1 || Members().m_ManualFeedPanelWait.IsWaiting())
        return 2;
    return stored;
}

void FeedOptionC::SetLong(std::int32_t element, std::int32_t value) {
    SetWithNotice(element, value);
}

std::string FeedOptionC::GetChoiceString(std::int32_t item, std::uint32_t mask) {
    if (mask != 0) return ModelTagC::GetChoiceString(item, mask);
    return ListItemText(*this, kFeedings, GetChoice()->GetLong(item));
}

bool NotSeparateButtonC::IsEnabled() const {
    return (AskPlaces(Model()).bits & kModelFlagNotSeparate) != 0;
}

void NotSeparateButtonC::SetLong(std::int32_t element, std::int32_t value) {
    const std::int32_t old = GetLong(element);
    SDKTagLongC::SetLong(element, value);
    const std::int32_t now = GetLong(element);
    if (now == old) return;
    // The notice goes out before the scanner is told, and both happen only if the value read back
    // has changed.
    SettingChanged(Model());
    ReportToDevice(now);
}

void NotSeparateButtonC::RestoreValue() {
    const std::int32_t old = GetLong(0);
    SDKTagLongC::RestoreValue();
    const std::int32_t now = GetLong(0);
    if (now == old) return;
    SettingChanged(Model());
    ReportToDevice(now);
}

void NotSeparateButtonC::ReportToDevice(std::int32_t value) {
    try {
        Model().SetNotSeparateFeed(value);
    } catch (int) {
        // The tag keeps its value even when the scanner did not take it.
    }
}

// Disabled when the button offers a single value that is not 0, because manual feeding is then
// fixed and nothing is left to choose.
bool ManualFeedExC::IsEnabled() const {
    sdk::SDKChoicePtrC choice = ModelTags().m_NotSeparateButton.GetChoice();
    return !(choice->GetCount() == 1 && choice->GetLong(0) != 0);
}

std::int32_t ManualFeedExC::GetDisabledValue() const {
    return ModelTags().m_NotSeparateButton.GetChoice()->GetLong(0);
}

// Merges manual feeding, value 1, into the feed options at its place in ascending order. It is
// added only if the button is enabled and offers 1. Feed options 0, 2, 3 become 0, 1, 2, 3.
sdk::SDKChoicePtrC ManualFeedExC::GetChoice() const {
    DriverTags& t = ModelTags();
    bool pending = false;
    if (t.m_NotSeparateButton.IsEnabled()) {
        sdk::SDKChoicePtrC buttons = t.m_NotSeparateButton.GetChoice();
        for (std::int32_t i = 0; i < buttons->GetCount(); ++i) pending |= buttons->GetLong(i) == 1;
    }
    std::vector<sdk::SDKLongC> items;
    sdk::SDKChoicePtrC feeds = t.m_FeedOption.GetChoice();
    for (std::int32_t i = 0; i < feeds->GetCount(); ++i) {
        const std::int32_t value = feeds->GetLong(i);
        // The first option above 1 marks the place for manual feeding; clearing the flag keeps it
        // from being added twice.
        if (pending && value > 1) {
            items.emplace_back(1);
            pending = false;
        }
        items.emplace_back(value);
    }
    // No option was above 1, so manual feeding goes last: 0 alone becomes 0, 1.
    if (pending) items.emplace_back(1);
    return FirstDefaultList(std::move(items));
}

// The button hides the feed option: while it is not 0, the result is 1 whatever option is stored.
std::int32_t ManualFeedExC::GetLong(std::int32_t) const {
    DriverTags& t = ModelTags();
    if (t.m_NotSeparateButton.GetLong(0) != 0) return 1;
    return t.m_FeedOption.GetLong(0);
}

void ManualFeedExC::SetLong(std::int32_t element, std::int32_t value) {
    DriverTags& t = ModelTags();
    if (value == 1) {
        t.m_NotSeparateButton.SetLong(element, 1);
    } else {
        // The button has to be cleared as well, or GetLong would go on returning 1 and the new
        // option would not show. Choosing manual feeding leaves the feed option untouched.
        t.m_NotSeparateButton.SetLong(element, 0);
        t.m_FeedOption.SetLong(element, value);
    }
    // Stores what the two tags now yield, not the requested value, so this tag's own copy agrees
    // with them if either did not take the change.
    SDKTagLongC::SetLong(element, GetLong(element));
}

std::string ManualFeedExC::GetChoiceString(std::int32_t item, std::uint32_t mask) {
    if (mask != 0) return ModelTagC::GetChoiceString(item, mask);
    return ListItemText(*this, kFeedings, GetChoice()->GetLong(item));
}

}  // namespace tags
