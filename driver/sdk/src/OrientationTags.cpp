// How the page lies: ScanOrientation and DataOrientation hold the values; PageOrientation,
// FeedOrientation and TotalOrientation are views over them.

#include "sdk/AreaTags.h"
#include "sdk/Errors.h"

namespace sdk {
namespace {

// Both text tables are indexed by value - 1, so their order must follow the stored numbers 1 to 4.
const char* const kOrientationTexts[] = {"Portrait", "Landscape", "180-Degrees", "270-Degrees"};
const char* const kFeedTexts[] = {"Top edge first", "Left edge first", "Bottom edge first",
                                  "Right edge first"};

const SDKLongC kAllFour[] = {1, 2, 3, 4};
const SDKLongC kUpright[] = {1, 3};
const SDKLongC kPortraitLandscape[] = {1, 2};
const SDKLongC kPortrait[] = {1};
// Totals 1 and 5 are pages 1 and 2, both with feed 1, the only feed left when the data cannot be
// turned.
const SDKLongC kTotalUnturned[] = {1, 5};
// These are the totals that need only scan orientations 1 or 3. Total 6 is page 2 with feed 2,
// which gives scan Mod4(2 - 2) + 1 = 1; total 8 is page 2 with feed 4, which gives scan 3.
const SDKLongC kTotalNarrow[] = {1, 3, 6, 8};

/// The non-negative remainder by 4, from the low two bits.
std::int32_t Mod4(std::int32_t v) { return v & 3; }

// The list must not be empty, because its first value is read here.
SDKChoicePtrC List(std::span<const SDKLongC> values) {
    return SDKChoicePtrC(new SDKChoiceListLongC(values, values.front()));
}

std::string TextOf(SDKTagModelC* driver, const char* const (&texts)[4], std::int32_t value) {
    // The range check guards the table index; a value outside 1 to 4 yields a localized text
    // instead.
    if (value < 1 || value > 4) return driver->Localize("Bad Value");
    return driver->Localize(texts[value - 1]);
}

SDKTagBaseC& Required(SDKTagBaseC* tag) {
    if (!tag) throw PIX_ERR_NOTAG;
    return *tag;
}

/// SamplesPerPixel 1 with 2 or 3 bits: such data cannot be turned.
bool FixedDepth(SDKDriverBaseC& driver) {
    SDKTagBaseC* samples = driver.m_Std.pSamplesPerPixel;
    SDKTagBaseC* bits = driver.m_Std.pBitsPerSample;
    // A missing or empty tag counts as turnable data.
    if (!samples || !bits || !samples->HasValues() || !bits->HasValues()) return false;
    const std::int32_t b = bits->GetLong(0);
    return samples->GetLong(0) == 1 && (b == 2 || b == 3);
}

}  // namespace

std::string OrientationText(SDKTagModelC* driver, std::int32_t value) {
    return TextOf(driver, kOrientationTexts, value);
}

std::string FeedText(SDKTagModelC* driver, std::int32_t value) {
    return TextOf(driver, kFeedTexts, value);
}

// the two stored orientations

SDKChoicePtrC SDKTagScanOrientationC::GetChoice() const {
    SDKDriverBaseC& driver = DriverOf(*this);
    const bool fits = driver.IsPageSizeWithinMax();
    // With data rotation, a page size beyond the maximum leaves only 1 and 3; the quarter turns 2
    // and 4 drop out.
    if (driver.m_Caps.m_bDataRotation)
        return List(fits ? std::span<const SDKLongC>(kAllFour) : kUpright);
    if (fits) return List(kPortraitLandscape);
    return SDKChoicePtrC(new SDKChoiceOneLongC(1));  // portrait only: the one value, no list
}

std::string SDKTagScanOrientationC::GetChoiceString(std::int32_t item, std::uint32_t mask) {
    // With no mask, item is a place in the current choice list, not an orientation. In the list
    // {1, 3}, item 1 is value 3, "180-Degrees".
    if (mask != 0) return SDKTagLongC::GetChoiceString(item, mask);
    return OrientationText(m_pDriver, GetChoice()->GetLong(item));
}

void SDKTagScanOrientationC::SetLong(std::int32_t element, std::int32_t value) {
    // The value is stored first, so the scan area is reset with the new orientation already in
    // place.
    SDKTagLongC::SetLong(element, value);
    DriverOf(*this).ResetScanArea();
}

SDKChoicePtrC SDKTagDataOrientationC::GetChoice() const {
    SDKDriverBaseC& driver = DriverOf(*this);
    // When the data cannot be turned, the one choice is whatever the scan orientation currently
    // is.
    if (!driver.m_Caps.m_bDataRotation || FixedDepth(driver))
        return SDKChoicePtrC(new SDKChoiceOneLongC(driver.ScanOrientationValue()));
    return List(kPortraitLandscape);
}

std::string SDKTagDataOrientationC::GetChoiceString(std::int32_t item, std::uint32_t mask) {
    if (mask != 0) return SDKTagLongC::GetChoiceString(item, mask);
    return OrientationText(m_pDriver, GetChoice()->GetLong(item));
}

std::int32_t SDKTagDataOrientationC::GetLong(std::int32_t element) const {
    SDKDriverBaseC& driver = DriverOf(*this);
    // Without data rotation this tag's own stored value is ignored on reading and the scan
    // orientation answers for it.
    if (driver.m_Caps.m_bDataRotation) return SDKTagLongC::GetLong(element);
    return Required(driver.m_Std.pScanOrientation).GetLong(element);
}

void SDKTagDataOrientationC::SetLong(std::int32_t element, std::int32_t value) {
    SDKDriverBaseC& driver = DriverOf(*this);
    if (!driver.m_Caps.m_bDataRotation) {
        SDKTagBaseC& scan = Required(driver.m_Std.pScanOrientation);
        // Writing only a differing value spares the scan tag a needless set and the work its
        // setter does.
        if (scan.GetLong(element) != value) scan.SetLong(element, value);
    }
    // The own copy is stored in both cases, although it is read back only with data rotation.
    SDKTagLongC::SetLong(element, value);
    driver.ResetScanArea();
}

// the views

SDKTagBaseC& SDKTagOrientationViewC::Scan() const {
    return Required(DriverOf(*this).m_Std.pScanOrientation);
}

SDKTagBaseC& SDKTagOrientationViewC::Data() const {
    return Required(DriverOf(*this).m_Std.pDataOrientation);
}

bool SDKTagOrientationViewC::CanTurn() const {
    SDKDriverBaseC& driver = DriverOf(*this);
    return driver.m_Caps.m_bDataRotation && !FixedDepth(driver);
}

SDKChoicePtrC SDKTagPageOrientationC::GetChoice() const {
    SDKDriverBaseC& driver = DriverOf(*this);
    const bool both = driver.m_Caps.m_bDataRotation || driver.IsPageSizeWithinMax();
    return List(both ? std::span<const SDKLongC>(kPortraitLandscape) : kPortrait);
}

std::string SDKTagPageOrientationC::GetChoiceString(std::int32_t item, std::uint32_t mask) {
    if (mask != 0) return SDKTagLongC::GetChoiceString(item, mask);
    return OrientationText(m_pDriver, item + 1);  // by the item's place, not its value
}

std::int32_t SDKTagPageOrientationC::GetLong(std::int32_t element) const {
    return Data().GetLong(element);
}

void SDKTagPageOrientationC::SetLong(std::int32_t element, std::int32_t value) {
    Data().SetLong(element, value);
    // For 1 to 4 the scan orientation becomes equal to the page's, so the feed orientation falls
    // back to 1. A caller that wants another feed must set it after the page.
    Scan().SetLong(element, Mod4(value - 1) + 1);
}

// Default, save, restore and flush reach the data orientation alone, whereas SetLong also writes
// the scan orientation.
void SDKTagPageOrientationC::SetDefault() { Data().SetDefault(); }
void SDKTagPageOrientationC::SaveValue() { Data().SaveValue(); }
void SDKTagPageOrientationC::RestoreValue() { Data().RestoreValue(); }
void SDKTagPageOrientationC::FlushValue() { Data().FlushValue(); }

bool SDKTagFeedOrientationC::IsEnabled() const { return DriverOf(*this).m_Caps.m_bDataRotation; }

SDKChoicePtrC SDKTagFeedOrientationC::GetChoice() const {
    // Data of a fixed depth cannot make up for a turned feed, so only the top edge is offered.
    if (FixedDepth(DriverOf(*this))) return SDKChoicePtrC(new SDKChoiceOneLongC(1));
    const std::int32_t data = Data().GetLong(0);
    SDKChoicePtrC scans = Scan().GetChoice();
    // Feeds run from 1 to 4 and index the array directly; slot 0 stays unused.
    bool reached[5] = {};
    // Each permitted scan orientation is turned into the feed it gives with the current data
    // orientation. Data 2 with scans {1, 3} marks Mod4(1) + 1 = 2 and Mod4(-1) + 1 = 4.
    for (std::int32_t i = 0; i < scans->GetCount(); ++i)
        reached[Mod4(data - scans->GetLong(i)) + 1] = true;
    std::vector<SDKLongC> feeds;
    // This order decides how the choices are listed and which comes first: 1 wherever it can be
    // reached, and 3 last.
    for (std::int32_t feed : {1, 2, 4, 3}) {
        if (reached[feed]) feeds.push_back(feed);
    }
    // The first value is copied before the move empties the vector, as argument evaluation order
    // is not fixed. The scan choices must hold at least one value, or there is no front to read.
    const SDKLongC first = feeds.front();
    return SDKChoicePtrC(new SDKChoiceListLongC(std::move(feeds), first));
}

std::string SDKTagFeedOrientationC::GetChoiceString(std::int32_t item, std::uint32_t mask) {
    if (mask != 0) return SDKTagLongC::GetChoiceString(item, mask);
    return FeedText(m_pDriver, GetChoice()->GetLong(item));
}

std::int32_t SDKTagFeedOrientationC::GetLong(std::int32_t element) const {
    // The feed is the quarter turns between data and scan, counted from 1. Data 1 with scan 2
    // gives Mod4(-1) + 1 = 4, the right edge.
    return Mod4(Data().GetLong(element) - Scan().GetLong(element)) + 1;
}

void SDKTagFeedOrientationC::SetLong(std::int32_t element, std::int32_t value) {
    // This inverts GetLong by moving the scan orientation and leaving the data one alone. Data 1
    // with feed 4 gives Mod4(-3) + 1 = 2, which reads back as 4.
    Scan().SetLong(element, Mod4(Data().GetLong(element) - value) + 1);
}

// These four act on the scan orientation, the one value that setting a feed changes.
void SDKTagFeedOrientationC::SetDefault() { Scan().SetDefault(); }
void SDKTagFeedOrientationC::SaveValue() { Scan().SaveValue(); }
void SDKTagFeedOrientationC::RestoreValue() { Scan().RestoreValue(); }
void SDKTagFeedOrientationC::FlushValue() { Scan().FlushValue(); }

SDKChoicePtrC SDKTagTotalOrientationC::GetChoice() const {
    const bool fits = DriverOf(*this).IsPageSizeWithinMax();
    // Without turning, the feed stays at 1, so the page orientation alone varies.
    if (!CanTurn()) {
        if (fits) return List(kTotalUnturned);
        return SDKChoicePtrC(new SDKChoiceOneLongC(1));
    }
    if (fits) return SDKChoicePtrC(new SDKChoiceRangeC(1, 8, 1, 1));
    return List(kTotalNarrow);
}

std::int32_t SDKTagTotalOrientationC::GetLong(std::int32_t element) const {
    const std::int32_t page = m_pDriver->GetTagByName("PageOrientation").GetLong(element);
    const std::int32_t feed = m_pDriver->GetTagByName("FeedOrientation").GetLong(element);
    // Page and feed are packed into one number: page 2 with feed 3 is 4 * 1 + 3 = 7.
    return 4 * (page - 1) + feed;
}

void SDKTagTotalOrientationC::SetLong(std::int32_t element, std::int32_t value) {
    SDKTagBaseC& page = m_pDriver->GetTagByName("PageOrientation");
    SDKTagBaseC& feed = m_pDriver->GetTagByName("FeedOrientation");
    // The page must be set before the feed, since setting the page puts the feed back to 1. Total
    // 7 unpacks to page 10 / 4 = 2 and feed 10 % 4 + 1 = 3.
    page.SetLong(element, (value + 3) / 4);
    feed.SetLong(element, (value + 3) % 4 + 1);
}

void SDKTagTotalOrientationC::SetDefault() {
    // A total depends on both stored orientations, so this and the three methods below handle the
    // pair; doing one alone could change the feed as well as the page.
    Data().SetDefault();
    Scan().SetDefault();
}
void SDKTagTotalOrientationC::SaveValue() {
    Data().SaveValue();
    Scan().SaveValue();
}
void SDKTagTotalOrientationC::RestoreValue() {
    Data().RestoreValue();
    Scan().RestoreValue();
}
void SDKTagTotalOrientationC::FlushValue() {
    Data().FlushValue();
    Scan().FlushValue();
}

}  // namespace sdk
