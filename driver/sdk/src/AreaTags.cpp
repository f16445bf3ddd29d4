// The paper size and the scan window. Only the inch tags store the window; the pixel tags convert
// at the resolution of the moment, so a change of resolution keeps the window's place on the paper.

#include <algorithm>

#include "sdk/AreaTags.h"
#include "sdk/Errors.h"
#include "sdk/Settings.h"

namespace sdk {
namespace {

// GetIndexTags returns a span over this array and copies nothing, so the names need static
// lifetime.
const char* const kWindowAndSub[] = {"Window", "SubWindow"};
const char* const kWindowOnly[] = {"Window"};

// The code relies on two of these values: 0 means pixels and 1 means inches, as the tests in
// CustomUnitsOf and in the tags below show.
const SDKLongC kUnits[] = {0, 1, 2, 3};
const SDKLongC kOffOn[] = {0, 1};

/// The configuration number that DefaultPageSize saw last, for every driver of the module.
std::int32_t g_lastPageConfiguration = 0;

// The items are copied, so the returned choice is a snapshot. A later rebuild of the page list, or
// a new custom size, does not reach a choice already handed out.
SDKChoicePtrC PageSizeList(const SDKPageGeometry& g) {
    return SDKChoicePtrC(new SDKChoiceListAsciiC(std::vector<SDKAsciiChoiceItemC>(g.m_PageSizes),
                                                 SDKAsciiChoiceItemC(g.m_szDefaultText.c_str())));
}

// A missing tag reads as a default-built rational instead of a null dereference. Unlike UnitsOf,
// this does not ask whether the tag has values.
SDKRatC RationalOf(SDKTagBaseC* tag) { return tag ? tag->GetRational(0) : SDKRatC(); }

// A driver without a units tag, or with one that holds no value yet, counts as working in inches
// (1).
std::int32_t UnitsOf(SDKDriverBaseC& driver) {
    SDKTagBaseC* units = driver.m_Std.pUnits;
    return units && units->HasValues() ? units->GetLong(0) : 1;
}

/// The unit of the custom size tags: pixels have no size of their own, so they show inches.
std::int32_t CustomUnitsOf(SDKDriverBaseC& driver) {
    const std::int32_t units = UnitsOf(driver);
    return units == 0 ? 1 : units;
}

/// Scan and data orientation differ by a quarter turn: a width lies along the scanner's Y axis.
bool Turned(SDKDriverBaseC& driver) {
    // Only the lowest bit of the two values matters: 1 and 2 differ in it and count as turned, 1
    // and 3 do not.
    return ((driver.ScanOrientationValue() ^ driver.DataOrientationValue()) & 1) != 0;
}

// The result is null when the driver lacks the tag, which is why callers pass it through
// RationalOf.
SDKTagBaseC* ResolutionOf(SDKDriverBaseC& driver, std::int32_t axis) {
    return axis == kAxisX ? driver.m_Std.pXResolution : driver.m_Std.pYResolution;
}

/// The pixel limit that applies to a size along `axis`: the X limit for an X size that is not
/// turned or a Y size that is, the Y limit otherwise. 0 is none.
std::int32_t PixelLimit(SDKDriverBaseC& driver, std::int32_t axis, std::int32_t* limitAxis) {
    // The != works as an exclusive or: an X size that is turned gives false and takes the Y limit.
    // The axis goes back to the caller because a pixel limit becomes inches only when divided by
    // the resolution of the same axis.
    const bool useX = (axis == kAxisX) != Turned(driver);
    *limitAxis = useX ? kAxisX : kAxisY;
    const SDKPageGeometry& g = driver.m_Caps.m_Geometry;
    return useX ? g.m_lMaxPixelsX : g.m_lMaxPixelsY;
}

// Division truncates toward zero, so only a positive remainder needs the extra step: 10 with step
// 4 gives 12, and -10 gives -8. A step of 1 or less returns the value unchanged, which also keeps
// a zero step out of the division.
std::int32_t CeilMultiple(std::int32_t value, std::int32_t step) {
    if (step <= 1) return value;
    std::int32_t q = value / step;
    if (value % step > 0) ++q;
    return q * step;
}

// The mirror of CeilMultiple: only a negative remainder needs correcting, so 10 with step 4 gives
// 8 and -10 gives -12.
std::int32_t FloorMultiple(std::int32_t value, std::int32_t step) {
    if (step <= 1) return value;
    std::int32_t q = value / step;
    if (value % step < 0) --q;
    return q * step;
}

/// The companion of an area part: the position before a size of the same axis.
const SDKAreaPart& PositionOf(const SDKAreaPart& part) {
    return part.axis == kAxisX ? kXPositionPart : kYPositionPart;
}

// For tags the caller cannot do without: null becomes an error here, whereas RationalOf lets it
// pass as a default value.
SDKTagBaseC& Required(SDKTagBaseC* tag) {
    if (!tag) throw PIX_ERR_NOTAG;
    return *tag;
}

}  // namespace

// The last two entries are pointers to members, not tags, so one constant serves any driver:
// driver.m_Std.*part.inch picks that driver's own tag. The second entry tells a size (true) from a
// position (false).
const SDKAreaPart kXPositionPart{
    kAxisX, false, 1048593, 286, &SDKStandardTags::pXPositionInch, &SDKStandardTags::pXPosition};
const SDKAreaPart kYPositionPart{
    kAxisY, false, 1048594, 287, &SDKStandardTags::pYPositionInch, &SDKStandardTags::pYPosition};
const SDKAreaPart kImageWidthPart{
    kAxisX, true, 1048595, 256, &SDKStandardTags::pImageWidthInch, &SDKStandardTags::pImageWidth};
const SDKAreaPart kImageLengthPart{
    kAxisY, true, 1048596, 257, &SDKStandardTags::pImageLengthInch, &SDKStandardTags::pImageLength};

// PageSize

void SDKTagPageSizeC::Initialize() {
    SDKTagAsciiC::Initialize();
    SDKDriverBaseC& driver = DriverOf(*this);
    // The list has to be built before the search below, because m_iCustom is an index into it. It
    // stays -1 when the driver offers no custom size.
    driver.BuildPageSizeList();
    m_iCustom = -1;
    const auto& sizes = driver.m_Caps.m_Geometry.m_PageSizes;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        if (EqualNoCase(sizes[i].text.ToString(), "Custom")) {
            m_iCustom = static_cast<std::int32_t>(i);
            break;
        }
    }
}

// Although const, this writes to the driver's shared page list: the custom entry takes the present
// values of the two custom size tags before the list is copied. Whoever needs current custom
// dimensions must therefore go through GetChoice and not read the list directly.
SDKChoicePtrC SDKTagPageSizeC::GetChoice() const {
    SDKDriverBaseC& driver = DriverOf(*this);
    auto& sizes = driver.m_Caps.m_Geometry.m_PageSizes;
    // The index dates from Initialize, so it is checked against the list as it is now.
    if (m_iCustom >= 0 && m_iCustom < static_cast<std::int32_t>(sizes.size())) {
        SDKTagBaseC* width = driver.FindTagByName("CustomPageSizeWidthInch");
        SDKTagBaseC* length = driver.FindTagByName("CustomPageSizeLengthInch");
        // Both sizes must be there. With only one of them the entry keeps its former width and
        // length instead of mixing old and new.
        if (width && length && width->HasValues() && length->HasValues()) {
            SDKAsciiChoiceItemC& custom = sizes[static_cast<std::size_t>(m_iCustom)];
            custom.value = PackInches(width->GetRational(0));
            custom.extra = PackInches(length->GetRational(0));
        }
    }
    return PageSizeList(driver.m_Caps.m_Geometry);
}

void SDKTagPageSizeC::SetAscii(const char* text) {
    // The new size is stored first, so that the reset of the scan area meets the new page and not
    // the old one.
    SDKTagAsciiC::SetAscii(text);
    DriverOf(*this).ResetScanArea();
}

bool SDKTagPageSizeC::IsCustom() const { return EqualNoCase(GetAscii().c_str(), "Custom"); }

void SDKTagPageSizeC::GetPageDimensions(SDKRatC* width, SDKRatC* length, bool data) const {
    SDKDriverBaseC& driver = DriverOf(*this);
    std::int32_t extra = 0;
    // One lookup yields both dimensions: the item's value is the packed width and its extra the
    // packed length. GetChoice has just refreshed the custom entry. A text that is not in the list
    // gives 0 for both.
    const std::int32_t value = GetChoice()->FindAscii(GetAscii().c_str(), &extra);
    SDKRatC w = UnpackInches(value);
    SDKRatC l = UnpackInches(extra);
    SDKTagBaseC* orientation = data ? driver.m_Std.pDataOrientation : driver.m_Std.pScanOrientation;
    // An even orientation exchanges the sides: a page listed as 8.5 by 11 inches comes back as 11
    // by 8.5 with orientation 2, and unchanged with 1. Without an orientation value the listed
    // order stands.
    if (orientation && orientation->HasValues() && orientation->GetLong(0) % 2 == 0)
        std::swap(w, l);
    if (width) *width = w;
    if (length) *length = l;
}

// DefaultPageSize

SDKChoicePtrC SDKTagDefaultPageSizeC::GetChoice() const {
    // The order matters: the configuration number is looked up first, the page list is rebuilt if
    // that number has changed, and only then is the default text read and the list copied.
    SDKDriverBaseC& driver = DriverOf(*this);
    if (SDKTagBaseC* config = driver.FindTagByName("Config_1"); config && config->HasValues()) {
        SDKChoicePtrC choice = config->GetChoice();
        // FindAscii throws for kinds of choice that do not implement it, so only a choice flagged
        // as a list is searched.
        if (choice && (choice->GetFlags() & kChoiceList))
            driver.m_iModel = choice->FindAscii(config->GetAscii().c_str(), nullptr);
    }
    if (driver.m_iModel != g_lastPageConfiguration) {
        g_lastPageConfiguration = driver.m_iModel;
        driver.BuildPageSizeList();
    }
    SDKPageGeometry& g = driver.m_Caps.m_Geometry;
    const std::string section = SDKDriverBaseC::GetModuleBaseName();
    // Read again at each call, under the section and key that SetAscii writes, so a newly stored
    // default appears in the next list.
    g.m_szDefaultText =
        GetSetscanText(section.c_str(), "DefaultPageSize", g.m_szDefaultText.c_str(), 128);
    return PageSizeList(g);
}

void SDKTagDefaultPageSizeC::SetAscii(const char* text) {
    SDKTagAsciiC::SetAscii(text);
    // With the model number at -1 the tag takes the value but nothing is written to the settings.
    if (DriverOf(*this).m_iModel == -1) return;
    const std::string section = SDKDriverBaseC::GetModuleBaseName();
    // GetAscii is written instead of the argument, so the settings receive what the tag holds
    // after the base class has dealt with the text.
    WriteSetscanString(section.c_str(), "DefaultPageSize", GetAscii().c_str());
}

// the custom page size

namespace {

/// Set while a custom size tag asks whether it is enabled, for every driver of the module.
bool g_customEnabledBusy = false;

}  // namespace

bool SDKTagCustomPageSizeC::IsEnabled() const {
    // The page size tag's GetChoice reads the custom size tags, so a question put to it below can
    // come back here. The flag ends that circle.
    if (g_customEnabledBusy) return true;  // asked again from within: the plain answer
    g_customEnabledBusy = true;
    // The cast gives null both for a missing tag and for one of another type, and either leaves
    // the custom sizes disabled.
    const auto* page = dynamic_cast<const SDKTagPageSizeC*>(DriverOf(*this).m_Std.pPageSize);
    const bool custom = page && page->HasValues() && page->IsCustom();
    g_customEnabledBusy = false;
    return custom;
}

SDKChoicePtrC SDKTagCustomPageSizeC::GetChoice() const {
    const SDKPageGeometry& g = DriverOf(*this).m_Caps.m_Geometry;
    const bool inches = CustomUnitsOf(DriverOf(*this)) == 1;
    // The limits are in inches whichever unit is shown; the unit only decides the step and the
    // smallest size.
    SDKRatC minimum = m_bWidth ? g.m_MinWidth : g.m_MinLength;
    const SDKRatC maximum = m_bWidth ? g.m_MaxWidth : g.m_MaxLength;
    // Below one inch the smallest size is a whole step of the unit: an inch, or 3 cm.
    if (minimum.ToLong() <= 0) minimum = inches ? SDKRatC(1) : SDKRatC(300, 254);
    // The metric step is also written in inches: 10/254 inch is 1 mm, just as 300/254 above is 3
    // cm.
    const SDKRatC step = inches ? SDKRatC(1, 16) : SDKRatC(10, 254);
    return SDKChoicePtrC(new SDKChoiceRangeC(minimum, maximum, step, maximum));
}

std::string SDKTagCustomPageSizeC::GetValueString(std::int32_t element, std::uint32_t) {
    return FormatMeasure(GetRational(element), CustomUnitsOf(DriverOf(*this)));
}

std::string SDKTagCustomPageSizeC::GetChoiceString(std::int32_t item, std::uint32_t) {
    return FormatMeasure(GetChoice()->GetRational(item), CustomUnitsOf(DriverOf(*this)));
}

void SDKTagCustomPageSizeC::SetValueStringAt(std::int32_t, const char* text, std::uint32_t) {
    SDKDriverBaseC& driver = DriverOf(*this);
    SDKTagBaseC* x = driver.m_Std.pXResolution;
    // Width and length both use the X resolution, and 300 stands in when that tag is missing or
    // empty.
    const SDKRatC resolution = x && x->HasValues() ? x->GetRational(0) : SDKRatC(300);
    SetRational(0, ParseMeasure(text, CustomUnitsOf(driver), resolution));
}

// the inch tags

std::span<const char* const> SDKTagInchC::GetIndexTags() const { return kWindowAndSub; }

// A position runs from 0 to the extent less the smallest size, so that a window of at least that
// size still fits behind it. A size runs from the smallest to whatever the position leaves, cut to
// the pixel limit. With an extent of 14 inches, a position of 2 and a limit of 3000 pixels at 300
// dpi, 12 inches remain and the limit cuts them to 10. The step of 0 makes the range continuous.
SDKChoicePtrC SDKTagInchC::GetChoice() const {
    SDKDriverBaseC& driver = DriverOf(*this);
    SDKRatC minimum, extent;
    driver.GetAreaLimits(m_part.axis, &minimum, &extent);
    if (!m_part.size) {
        return SDKChoicePtrC(new SDKChoiceRangeC(0, extent - minimum, 0, 0, 1));
    }
    const SDKRatC position = RationalOf(driver.m_Std.*PositionOf(m_part).inch);
    SDKRatC available = extent - position;
    std::int32_t limitAxis = kAxisX;
    const std::int32_t limit = PixelLimit(driver, m_part.axis, &limitAxis);
    if (limit > 0) {
        const std::int32_t dpi = RationalOf(ResolutionOf(driver, limitAxis)).ToLong();
        // A missing or zero resolution counts as 1, which keeps zero out of the denominator.
        const SDKRatC most(limit, dpi > 0 ? dpi : 1);
        if (available > most) available = most;
    }
    return SDKChoicePtrC(new SDKChoiceRangeC(minimum, available, 0, extent - position, 1));
}

std::string SDKTagInchC::GetValueString(std::int32_t element, std::uint32_t) {
    SDKDriverBaseC& driver = DriverOf(*this);
    const std::int32_t units = UnitsOf(driver);
    // In pixel units the text comes from the matching pixel tag, so both tags show the same
    // number. That tag must then exist, otherwise Required throws.
    if (units == 0) return Required(driver.m_Std.*m_part.pixel).GetValueString(element, 0);
    return FormatMeasure(GetRational(element), units);
}

void SDKTagInchC::SetValueStringAt(std::int32_t, const char* text, std::uint32_t) {
    SDKDriverBaseC& driver = DriverOf(*this);
    // Text given in pixels needs the resolution of the part's own axis to become inches, the form
    // in which SetRational stores it.
    const SDKRatC resolution = RationalOf(ResolutionOf(driver, m_part.axis));
    SetRational(0, ParseMeasure(text, UnitsOf(driver), resolution));
}

// the pixel tags

std::span<const char* const> SDKTagPixelC::GetIndexTags() const { return kWindowAndSub; }

SDKTagBaseC& SDKTagPixelC::Inch() const { return Required(DriverOf(*this).m_Std.*m_part.inch); }

// The pixel counterpart of the inch range, with the device's steps applied. What the paper leaves
// is rounded up, so that its far edge stays reachable, while the pixel limit is rounded down, so
// that it is not exceeded. With an extent of 2550, a position of 100 and a step of 8, the
// remaining 2450 become 2456; a limit of 2001 then cuts them to 2000.
SDKChoicePtrC SDKTagPixelC::GetChoice() const {
    SDKDriverBaseC& driver = DriverOf(*this);
    std::int32_t minimum = 1, extent = 0, sizeStep = 1, positionStep = 1;
    driver.GetPixelLimits(m_part.axis, &minimum, &extent, &sizeStep, &positionStep);
    if (!m_part.size) {
        const std::int32_t last = CeilMultiple(extent - minimum, positionStep);
        return SDKChoicePtrC(new SDKChoiceRangeC(0, last, positionStep, 0, 1));
    }
    const std::int32_t position = driver.GetPixelWindow(m_part.axis, false);
    std::int32_t available = CeilMultiple(extent - position, sizeStep);
    std::int32_t limitAxis = kAxisX;
    const std::int32_t limit = PixelLimit(driver, m_part.axis, &limitAxis);
    if (limit > 0) available = std::min(available, FloorMultiple(limit, sizeStep));
    return SDKChoicePtrC(new SDKChoiceRangeC(minimum, available, sizeStep, available, 1));
}

// Nothing is stored in this tag: the value is worked out from the driver's window at each call.
std::int32_t SDKTagPixelC::GetLong(std::int32_t) const {
    return DriverOf(*this).GetPixelWindow(m_part.axis, m_part.size);
}

std::int32_t SDKTagPixelC::DriverGetLong(std::int32_t) {
    // The object needs its name: it lives until the return and so spans the GetDeviceWindow call,
    // whereas an unnamed temporary would be gone before it.
    SDKWindowOneC first(*this);
    return DriverOf(*this).GetDeviceWindow(m_part.axis, m_part.size);
}

void SDKTagPixelC::SetLong(std::int32_t, std::int32_t value) {
    const SDKRatC resolution = RationalOf(ResolutionOf(DriverOf(*this), m_part.axis));
    // 600 pixels at 300 dpi are stored as 2 inches. The quotient stays a fraction, so 100 pixels
    // become exactly 1/3 inch and lose nothing to rounding.
    Inch().SetRational(0, SDKRatC(value) / resolution);
}

// These four act on the inch tag because it holds the value. Saving or restoring the pixel tag
// therefore also saves or restores its inch partner.
void SDKTagPixelC::SetDefault() { Inch().SetDefault(); }
void SDKTagPixelC::SaveValue() { Inch().SaveValue(); }
void SDKTagPixelC::RestoreValue() { Inch().RestoreValue(); }
void SDKTagPixelC::FlushValue() { Inch().FlushValue(); }

// Units, SnapCoords, SubWindowCount

SDKChoicePtrC SDKTagUnitsC::GetChoice() const {
    return SDKChoicePtrC(new SDKChoiceListLongC(kUnits, 1));
}

// Only pixel units switch this off; a missing units tag counts as inches and leaves it on.
bool SDKTagSnapCoordsC::IsEnabled() const { return UnitsOf(DriverOf(*this)) != 0; }

SDKChoicePtrC SDKTagSnapCoordsC::GetChoice() const {
    return SDKChoicePtrC(new SDKChoiceListLongC(kOffOn, 1));
}

std::span<const char* const> SDKTagSubWindowCountC::GetIndexTags() const { return kWindowOnly; }

// The highest count is the last item of the sub-window tag's own choice. Without that tag or its
// choice it is 0, and a negative last item is raised to 0 so that the range does not run
// backwards.
SDKChoicePtrC SDKTagSubWindowCountC::GetChoice() const {
    std::int32_t last = 0;
    if (SDKTagBaseC* sub = DriverOf(*this).m_Std.pSubWindow) {
        SDKChoicePtrC choice = sub->GetChoice();
        if (choice) last = choice->GetLong(kItemLast);
    }
    return SDKChoicePtrC(new SDKChoiceRangeC(0, last < 0 ? 0 : last, 1, 0, 1));
}

}  // namespace sdk
