#pragma once
// Resolution and scan area tags: the page size, the two resolutions, the orientations and the
// scan area, held in inches and shown in pixels. One scan area holds for every window.

#include <string>
#include <vector>

#include "sdk/AreaTags.h"
#include "sdk/StandardTags.h"
#include "tags/PlainTags.h"

namespace tags {

/// The DisableTags bit that greys the resolution.
inline constexpr std::int32_t kDisableResolution = 0x2;

/// Whether DisableTags greys the settings of `mask`: only while a dialog of the driver is open.
bool DisabledInDialog(ModelTagDriverI& driver, std::int32_t mask);

/// Whether the scan area is the user's own: no feature that finds the page is on.
bool UsesWindowArea(ModelTagDriverI& driver);

/// PageSize: a size of the user's store; it applies its area to every window and widens the
/// device's page limits.
class PageSizeC : public ModelTagC<sdk::SDKTagPageSizeC, TagId::PageSize> {
public:
    using ModelTagC::ModelTagC;
    void SetAscii(const char* text) override;
    void RestoreValue() override;
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;

    /// The item whose text is `name` exactly, or -1.
    std::int32_t FindPageSize(const char* name) const;
    /// The item whose text is the current value, case aside, or -1.
    std::int32_t GetCurrentIndex() const;
    /// The current size in inches, turned as ScanOrientation says, within the saved maxima.
    void GetPageDimensions(sdk::SDKRatC* width, sdk::SDKRatC* length) const;
    /// The size as the data is delivered (DataOrientation); 0 and 0 for an unknown orientation.
    void GetNamedDimensions(sdk::SDKRatC* width, sdk::SDKRatC* length) const;
    /// Lengths of the area between the named size and the page; unchanged without a named size.
    sdk::SDKRatC ToNamedSize(sdk::SDKRatC value) const;
    sdk::SDKRatC FromNamedSize(sdk::SDKRatC value) const;
    /// The device's page limits for the current size and rotation.
    void UpdatePageLimits();
    void ApplyDeviceLimits(sdk::SDKRatC width, sdk::SDKRatC length, bool rotated);

    // ---- the store of page sizes in the user's registry, one subkey a size ----

    /// What the list keeps of an item beside its text and packed size.
    struct InfoEx {
        std::int32_t units = 1;  // 1 inches, 2 metric
        bool custom = false;
        bool rotation = false;
        std::string lpszVsName;  // the other orientation of the same size, or empty
    };

    sdk::SDKChoicePtrC GetChoice() const override;
    void MakeRegistryKey() const;
    void RegisterStandardSizes() const;
    /// Loads the list from the store; false when the store holds no entry.
    bool LoadPageSizeList() const;
    std::int32_t DeletePageSize(const char* name);
    /// Whether the entry exists, with its Index (-1 when it has none) and counterpart.
    bool QueryPageSize(const char* name, std::int32_t* index, std::string* counterpart) const;
    /// Writes an entry; index -1 appends it. The first system error, else 0.
    std::int32_t WritePageSize(const char* name, const char* counterpart, std::int32_t width,
                               std::int32_t length, const InfoEx& info, std::int32_t index) const;
    std::int32_t ResetPageSizes();
    std::int32_t GetItemUnits(std::int32_t item) const;
    bool IsCustomItem(std::int32_t item) const;
    bool IsRotatedItem(std::int32_t item) const;
    std::int32_t GetCustomPageSizeMaxCount() const;
    /// A name that a custom size may not take: a standard size's or an extra item of PageSizeEx.
    bool IsReservedName(const char* name) const;
    const std::string& KeyPath() const { return m_szKeyPath; }
    /// The item "Scanner's Maximum", or the last one.
    std::int32_t FindScannerMaximum() const;
    /// The other orientation of a size, kept with its item; empty when it has none.
    std::string GetCounterpartName(const char* name) const;
    /// Names the other orientation of an entry, or no longer (null).
    std::int32_t SetCounterpartName(const char* name, const char* counterpart) const;
    /// Writes a size and its rotated twin, each naming the other; the first system error, else 0.
    std::int32_t AddPageSizePair(const char* name, std::int32_t width, std::int32_t length,
                                 const InfoEx& info) const;
    /// "name (Rotated)", the rotated form localised.
    std::string MakeRotatedName(const char* name) const;
    /// Chooses the rotated or the upright form of the current size; true when it changed.
    bool SelectRotation(bool wanted);

private:
    void ApplyPageSize();
    sdk::SDKRatC NamedWidth() const;

    bool m_bFirstSet = false;
    bool m_bNamedSize = false;  // the size was found in the driver's table of named sizes
    sdk::SDKRatC m_PageWidth, m_PageLength;
    std::int32_t m_lSavedMaxWidthPixels = 0, m_lSavedMaxLengthPixels = 0;
    sdk::SDKRatC m_SavedMaxWidth, m_SavedMaxLength;
    /// The list as loaded last; empty before the first load.
    const std::vector<sdk::SDKAsciiChoiceItemC>& Items() const;

    mutable std::string m_szKeyPath;
    mutable sdk::SDKSharedItemsC<sdk::SDKAsciiChoiceItemC> m_pItems;  // shared with the choices
    mutable std::vector<InfoEx> m_Info;
    mutable bool m_bSeeding = false;  // the standard sizes are written: one reload at the end
};

/// XResolution and YResolution: greyed by DisableTags in a dialog; a change moves the page-size
/// limits and tells the preference and the panel.
template <typename Base, TagId kId>
class ResolutionTagC : public ModelTagC<Base, kId> {
public:
    using ModelTagC<Base, kId>::ModelTagC;
    /// A restore tells the panel under the tag's own identifier.
    static constexpr std::uint16_t kPanelId = kId == TagId::XResolution ? 282 : 283;
    bool IsEnabled() const override { return !DisabledInDialog(this->Model(), kDisableResolution); }
    /// The stored value, as a read at Window 0 sees it (the first window).
    sdk::SDKRatC GetDisabledValue() const override {
        sdk::SDKWindowOneC first(*this);
        return sdk::SDKTagRatC::GetRational(0);
    }
    /// A change tells the preference and the panel; every set marks a resolution below 400 dpi.
    void SetRational(std::int32_t element, sdk::SDKRatC value) override;
    void RestoreValue() override;
    /// Works out the page-size limits in inches at the current resolution.
    void UpdateSizeLimits();
};

class XResolutionC : public ResolutionTagC<sdk::SDKTagXResolutionC, TagId::XResolution> {
public:
    using ResolutionTagC::ResolutionTagC;
    /// The driver's resolution choice.
    sdk::SDKChoicePtrC GetChoice() const override { return Model().GetResolutionChoice(); }
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;
};

class YResolutionC : public ResolutionTagC<sdk::SDKTagYResolutionC, TagId::YResolution> {
public:
    using ResolutionTagC::ResolutionTagC;
    sdk::SDKChoicePtrC GetChoice() const override;
};

/// ScanOrientation: the turn of the scan in degrees; a turn moves PageOrientation and the page
/// limits.
class ScanOrientationC : public ModelTagC<sdk::SDKTagScanOrientationC, TagId::ScanOrientation> {
public:
    using ModelTagC::ModelTagC;
    sdk::SDKChoicePtrC GetChoice() const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;
    void RestoreValue() override { RestoreWithNotice(); }

private:
    bool m_bSetting = false;  // the turn's own sets of PageOrientation come back here
};

/// DataOrientation: the turn of the delivered data; the back of a duplex sheet may be turned
/// against the front while a scan reads it.
class DataOrientationC : public ModelTagC<sdk::SDKTagDataOrientationC, TagId::DataOrientation> {
public:
    using ModelTagC::ModelTagC;
    sdk::SDKChoicePtrC GetChoice() const override;
    std::int32_t GetLong(std::int32_t element) const override;
    std::int32_t GetDisabledValue() const override { return 1; }
    void RestoreValue() override { RestoreWithNotice(); }
};

/// PageOrientation: landscape whenever the data is turned by 270 degrees.
class PageOrientationC : public ModelTagC<sdk::SDKTagPageOrientationC, TagId::PageOrientation> {
public:
    using ModelTagC::ModelTagC;
    std::int32_t GetLong(std::int32_t element) const override;
};

using FeedOrientationC = ModelTagC<sdk::SDKTagFeedOrientationC, TagId::FeedOrientation>;
using TotalOrientationC = ModelTagC<sdk::SDKTagTotalOrientationC, TagId::TotalOrientation>;
using SnapCoordsC = ModelTagC<sdk::SDKTagSnapCoordsC, TagId::SnapCoords>;

/// An inch tag of the scan area: one value for all windows, stored in 16-bit parts.
template <typename Base, TagId kId, TagId kResolution, bool kSize>
class InchTagC : public ModelTagC<Base, kId> {
public:
    using ModelTagC<Base, kId>::ModelTagC;
    static constexpr TagId kResolutionId = kResolution;

    bool IsEnabled() const override;
    sdk::SDKChoicePtrC GetChoice() const override;
    std::string GetValueString(std::int32_t element, std::uint32_t mask) override;
    void SetValueStringAt(std::int32_t element, const char* text, std::uint32_t mask) override;
    void SetRational(std::int32_t element, sdk::SDKRatC value) override;
    void RestoreValue() override;
    std::span<const char* const> GetIndexTags() const override { return {}; }
    sdk::SDKRatC GetDisabledValue() const override {
        return InchTagC::GetChoice()->GetRationalDefault(0);
    }
    /// The value in the named size's terms, and back.
    sdk::SDKRatC GetNamedRational(std::int32_t element);
    void SetNamedRational(std::int32_t element, sdk::SDKRatC value);
};

using XPositionInchC =
    InchTagC<sdk::SDKTagXPositionInchC, TagId::XPositionInch, TagId::XResolution, false>;
using YPositionInchC =
    InchTagC<sdk::SDKTagYPositionInchC, TagId::YPositionInch, TagId::YResolution, false>;
using ImageWidthInchC =
    InchTagC<sdk::SDKTagImageWidthInchC, TagId::ImageWidthInch, TagId::XResolution, true>;
using ImageLengthInchC =
    InchTagC<sdk::SDKTagImageLengthInchC, TagId::ImageLengthInch, TagId::YResolution, true>;

/// A pixel tag: its inch tag at the resolution; a fixed value while the inch tag is greyed.
template <typename Base, TagId kId, TagId kInch, TagId kResolution, bool kSize>
class PixelTagC : public ModelTagC<Base, kId> {
public:
    using ModelTagC<Base, kId>::ModelTagC;
    sdk::SDKChoicePtrC GetChoice() const override;
    std::span<const char* const> GetIndexTags() const override { return {}; }
    std::int32_t GetPixels(std::int32_t element);
    void SetPixels(std::int32_t element, std::int32_t pixels);
};

using XPositionC = PixelTagC<sdk::SDKTagXPositionC, TagId::XPosition, TagId::XPositionInch,
                             TagId::XResolution, false>;
using YPositionC = PixelTagC<sdk::SDKTagYPositionC, TagId::YPosition, TagId::YPositionInch,
                             TagId::YResolution, false>;
using ImageWidthC = PixelTagC<sdk::SDKTagImageWidthC, TagId::ImageWidth, TagId::ImageWidthInch,
                              TagId::XResolution, true>;
using ImageLengthC = PixelTagC<sdk::SDKTagImageLengthC, TagId::ImageLength, TagId::ImageLengthInch,
                               TagId::YResolution, true>;

/// Halves a rational until both parts fit 16 bits, then reduces it.
sdk::SDKRatC FitSixteenBits(sdk::SDKRatC value);

}  // namespace tags
