#pragma once
// Scan control and window tags.

#include <optional>
#include <string>
#include <vector>

#include "sdk/AreaTags.h"
#include "sdk/StandardTags.h"
#include "tags/PlainTags.h"

namespace tags {

/// Configurations: the one item "Select Device".
class ConfigurationsC : public ModelTagC<sdk::SDKTagAsciiC, TagId::Configurations> {
public:
    using ModelTagC::ModelTagC;
    sdk::SDKChoicePtrC GetChoice() const override;
};
using Config_1C = ModelTagC<sdk::SDKTagConfig_1C, TagId::Config_1>;
using ScannerIDC = ModelTagC<sdk::SDKTagScannerIDC, TagId::ScannerID>;
using RescanC = ModelTagC<sdk::SDKTagRescanC, TagId::Rescan>;
/// DefaultPageSize: the size that PageSize offers first. Once the driver has started its list is
/// the user's stored sizes, or else the model's sizes that fit the scanner and "Scanner's
/// Maximum"; it is built once per driver object. A set is kept in the product's settings.
class DefaultPageSizeC : public ModelTagC<sdk::SDKTagDefaultPageSizeC, TagId::DefaultPageSize> {
public:
    using ModelTagC::ModelTagC;
    /// Unavailable while the host application's record keeps the page sizes to itself.
    bool IsEnabled() const override;
    sdk::SDKChoicePtrC GetChoice() const override;
    /// An empty text sets "Letter - 8.5 x 11 in"; the value becomes the list's default.
    void SetAscii(const char* text) override;
    /// A custom size's text as stored, any other item's translated.
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;
    /// Letter under a United States or Canadian English run time, else A4.
    std::string GetDisabledValue() const override;
    /// The item's custom flag; false for an index outside the list.
    bool IsCustomItem(std::int32_t item) const;

private:
    void BuildItems() const;
    /// The stored sizes, else the model's; fills m_Custom beside them.
    std::vector<sdk::SDKAsciiChoiceItemC> ReadItems() const;

    mutable sdk::SDKSharedItemsC<sdk::SDKAsciiChoiceItemC> m_pItems;  // none until built
    mutable std::vector<bool> m_Custom;
    std::string m_szDefault = "Letter - 8.5 x 11 in";
};
/// Feeder: the driver's feeder capability word as its one value.
class FeederC : public ModelTagC<sdk::SDKTagLongC, TagId::Feeder> {
public:
    using ModelTagC::ModelTagC;
    sdk::SDKChoicePtrC GetChoice() const override;
};
/// ScanType: a view of DocumentPlace and ScanningSide (0 automatic, 2 flatbed, 3 feeder, 4
/// duplex); between two events of a running scan with manual feeding, automatic and flatbed read
/// as feeder.
class ScanTypeC : public ModelTagC<sdk::SDKTagLongC, TagId::ScanType> {
public:
    using ModelTagC::ModelTagC;
    bool IsEnabled() const override;
    sdk::SDKChoicePtrC GetChoice() const override;
    std::int32_t GetLong(std::int32_t element) const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
    void RestoreValue() override { RestoreWithNotice(kPanelReadPage); }
    std::int32_t GetDisabledValue() const override { return 3; }
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;

    /// GetLong, except that automatic and flatbed read as feeder while ManualFeedEx is on.
    std::int32_t GetEffectiveScanType(std::int32_t element) const;
    /// A host's set: with manual feeding on, flatbed first switches it off and feeder is kept.
    void SetEffectiveScanType(std::int32_t element, std::int32_t value);

    /// The identifier under which the panel shows the scan side.
    static constexpr std::uint16_t kPanelReadPage = 2122;

private:
    bool ManualFeedState() const;
    bool FourOffered() const;
};
/// TwainScanMode: batch (0) or page by page (1) for the TWAIN data source; other hosts have 0.
class TwainScanModeC : public ModelTagC<sdk::SDKTagLongC, TagId::TwainScanMode> {
public:
    using ModelTagC::ModelTagC;
    sdk::SDKChoicePtrC GetChoice() const override;
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;
    std::int32_t GetDisabledValue() const override;
    /// Page by page leaves no room for blank-page skipping.
    void SetLong(std::int32_t element, std::int32_t value) override;
    void RestoreValue() override { RestoreWithNotice(); }
};
/// ManualTimeout: 0 or -1 (wait for ever), over the toolkit's availability.
class ManualTimeoutC : public ModelTagC<sdk::SDKTagManualTimeoutC, TagId::ManualTimeout> {
public:
    using ModelTagC::ModelTagC;
    sdk::SDKChoicePtrC GetChoice() const override;
};
using NopageTimeoutC = ModelTagC<sdk::SDKTagNopageTimeoutC, TagId::NopageTimeout>;
using MaxPagesC = ModelTagC<sdk::SDKTagMaxPagesC, TagId::MaxPages>;
/// ScanAhead: reads 0 while scanning ahead would run out of memory; switching it off leaves no
/// stop request behind.
class ScanAheadC : public ModelTagC<sdk::SDKTagScanAheadC, TagId::ScanAhead> {
public:
    using ModelTagC::ModelTagC;
    std::int32_t GetLong(std::int32_t element) const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
    void RestoreValue() override { RestoreWithNotice(); }
};
using ScanAheadMaxPagesC = ModelTagC<sdk::SDKTagScanAheadMaxPagesC, TagId::ScanAheadMaxPages>;
using ScanAheadPagesC = ModelTagC<sdk::SDKTagScanAheadPagesC, TagId::ScanAheadPages>;
/// Window: -(back windows) .. (front windows) on a scanner with windows to choose, else only 0.
/// Every item reads " ".
class WindowC : public ModelTagC<sdk::SDKTagWindowC, TagId::Window> {
public:
    using ModelTagC::ModelTagC;
    sdk::SDKChoicePtrC GetChoice() const override;
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;
    /// Every read of a window-indexed tag reads this tag: the validated read gives what the
    /// framework's check against the choice gives (a clamp to the window range, or 0), without
    /// building the choice.
    std::int32_t GetLongCheck(std::int32_t element, bool driverRead) override;

private:
    struct WindowRange {
        std::int32_t first, last;
    };
    /// The windows the choice offers; none when it offers only 0.
    std::optional<WindowRange> Range() const;
};

using SubWindowC = ModelTagC<sdk::SDKTagSubWindowC, TagId::SubWindow>;
using SubWindowCountC = RangeTagC<TagId::SubWindowCount, 0, 0, 1, 0, 0>;
/// The number of windows a host wants on one side, bounded by the model's maximum; this model
/// fixes it at one.
template <typename Base, TagId kId, bool kFront>
class WindowCountC : public ModelTagC<Base, kId> {
public:
    using ModelTagC<Base, kId>::ModelTagC;
    sdk::SDKChoicePtrC GetChoice() const override;
    /// Two while page types are told apart.
    std::int32_t GetLong(std::int32_t element) const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
    void SetDefault() override {
        m_lRequestedCount = 1;
        Base::SetDefault();
    }

    /// A host's request: kept when the model lets the count change and it is in range.
    void SetCount(std::int32_t value);
    /// The windows the scan uses on this side: those whose page type is not detected count one
    /// each, the detecting ones one together, at most the requested count.
    std::int32_t GetEffectiveCount();

private:
    std::int32_t Maximum() const;

    std::int32_t m_lRequestedCount = 1;
};

using WindowCountFrontC = WindowCountC<sdk::SDKTagWindowCountFrontC, TagId::WindowCountFront, true>;
using WindowCountBackC = WindowCountC<sdk::SDKTagWindowCountBackC, TagId::WindowCountBack, false>;

}  // namespace tags
