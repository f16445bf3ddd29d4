#pragma once
// Built-in tags that place the scan window on the page: the orientations, the page size, and the
// window's edges and sizes in inches (stored) and in pixels (computed from the inches).

#include "sdk/StandardTags.h"

namespace sdk {

// ---- orientations: 1 Portrait, 2 Landscape, 3 180-Degrees, 4 270-Degrees ----

/// The display text of an orientation value, or of a feed value (1 top edge first ... 4 right).
std::string OrientationText(SDKTagModelC* driver, std::int32_t value);
std::string FeedText(SDKTagModelC* driver, std::int32_t value);

/// ScanOrientation: how the scanner scans the page. A change resets the scan area.
class SDKTagScanOrientationC : public SDKTagLongC {
public:
    using SDKTagLongC::SDKTagLongC;
    std::uint16_t GetTagID() const override { return 275; }
    SDKChoicePtrC GetChoice() const override;
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;
    void SetLong(std::int32_t element, std::int32_t value) override;
};

/// DataOrientation: how the data is delivered; it follows ScanOrientation unless the driver can
/// turn the data.
class SDKTagDataOrientationC : public SDKTagLongC {
public:
    using SDKTagLongC::SDKTagLongC;
    std::uint16_t GetTagID() const override { return 276; }
    SDKChoicePtrC GetChoice() const override;
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;
    std::int32_t GetLong(std::int32_t element) const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
};

/// The views below store nothing: they read and write ScanOrientation and DataOrientation.
class SDKTagOrientationViewC : public SDKTagLongC {
public:
    using SDKTagLongC::SDKTagLongC;
    bool IsSaved() const override { return false; }

protected:
    SDKTagBaseC& Scan() const;
    SDKTagBaseC& Data() const;
    /// The driver can deliver the data turned: it has data rotation and the depth allows it.
    bool CanTurn() const;
};

/// PageOrientation: portrait or landscape paper; the DataOrientation value.
class SDKTagPageOrientationC : public SDKTagOrientationViewC {
public:
    using SDKTagOrientationViewC::SDKTagOrientationViewC;
    SDKChoicePtrC GetChoice() const override;
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;
    std::int32_t GetLong(std::int32_t element) const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
    void SetDefault() override;
    void SaveValue() override;
    void RestoreValue() override;
    void FlushValue() override;
};

/// FeedOrientation: which edge enters first, as quarter turns from DataOrientation.
class SDKTagFeedOrientationC : public SDKTagOrientationViewC {
public:
    using SDKTagOrientationViewC::SDKTagOrientationViewC;
    bool IsEnabled() const override;
    SDKChoicePtrC GetChoice() const override;
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;
    std::int32_t GetLong(std::int32_t element) const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
    std::int32_t GetDisabledValue() const override { return 1; }
    void SetDefault() override;
    void SaveValue() override;
    void RestoreValue() override;
    void FlushValue() override;
};

/// TotalOrientation: 4 x (page - 1) + feed, 1 to 8.
class SDKTagTotalOrientationC : public SDKTagOrientationViewC {
public:
    using SDKTagOrientationViewC::SDKTagOrientationViewC;
    SDKChoicePtrC GetChoice() const override;
    std::int32_t GetLong(std::int32_t element) const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
    void SetDefault() override;
    void SaveValue() override;
    void RestoreValue() override;
    void FlushValue() override;
};

// ---- paper ----

/// PageSize: a name of the driver's page-size list; "Custom" follows the custom size tags.
class SDKTagPageSizeC : public SDKTagAsciiC {
public:
    using SDKTagAsciiC::SDKTagAsciiC;
    std::uint16_t GetTagID() const override { return 1294; }
    void Initialize() override;
    SDKChoicePtrC GetChoice() const override;
    void SetAscii(const char* text) override;
    bool IsCustom() const;
    /// The current size in the page's own terms: turned when the orientation (DataOrientation
    /// with `data`, else ScanOrientation) is Landscape or 270-Degrees. Either output may be null.
    void GetPageDimensions(SDKRatC* width, SDKRatC* length, bool data) const;

private:
    std::int32_t m_iCustom = -1;  // the position of "Custom" in the list
};

/// DefaultPageSize: the size the list offers first; kept in setscan.ini, not with the settings.
class SDKTagDefaultPageSizeC : public SDKTagAsciiC {
public:
    using SDKTagAsciiC::SDKTagAsciiC;
    std::uint16_t GetTagID() const override { return 1538; }
    bool IsSaved() const override { return false; }
    SDKChoicePtrC GetChoice() const override;
    void SetAscii(const char* text) override;
};

/// CustomPageSizeWidthInch (5844) and CustomPageSizeLengthInch (5845): the size of the page-size
/// list's "Custom" item, which PageSize copies from them; shown and typed in the unit of Units.
/// They can be set only while PageSize is "Custom".
class SDKTagCustomPageSizeC : public SDKTagRatC {
public:
    SDKTagCustomPageSizeC(SDKTagModelC& driver, bool width) : SDKTagRatC(driver), m_bWidth(width) {}
    std::uint16_t GetTagID() const override { return m_bWidth ? 5844 : 5845; }
    bool IsEnabled() const override;
    SDKChoicePtrC GetChoice() const override;
    std::string GetValueString(std::int32_t element, std::uint32_t mask) override;
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;
    /// The text in the unit of Units, at the XResolution value; into element 0.
    void SetValueStringAt(std::int32_t element, const char* text, std::uint32_t mask) override;

private:
    bool m_bWidth;
};

class SDKTagCustomPageSizeWidthInchC : public SDKTagCustomPageSizeC {
public:
    explicit SDKTagCustomPageSizeWidthInchC(SDKTagModelC& driver)
        : SDKTagCustomPageSizeC(driver, true) {}
};

class SDKTagCustomPageSizeLengthInchC : public SDKTagCustomPageSizeC {
public:
    explicit SDKTagCustomPageSizeLengthInchC(SDKTagModelC& driver)
        : SDKTagCustomPageSizeC(driver, false) {}
};

// ---- the scan area ----

/// One edge or size of the window: its axis, whether it is a size, and its tags.
struct SDKAreaPart {
    std::int32_t axis;  // kAxisX or kAxisY
    bool size;
    std::uint32_t inchWordId;  // the inch tag's 32-bit number
    std::uint16_t pixelId;
    SDKTagBaseC* SDKStandardTags::*inch;
    SDKTagBaseC* SDKStandardTags::*pixel;
};

extern const SDKAreaPart kXPositionPart, kYPositionPart, kImageWidthPart, kImageLengthPart;

/// An inch tag: holds the window, per window and sub-window.
class SDKTagInchC : public SDKTagRatC {
public:
    SDKTagInchC(SDKTagModelC& driver, const SDKAreaPart& part) : SDKTagRatC(driver), m_part(part) {}
    std::uint32_t GetWordID() const override { return m_part.inchWordId; }
    bool IsSaved() const override { return true; }
    bool IsSticky() const override { return false; }
    std::span<const char* const> GetIndexTags() const override;
    SDKChoicePtrC GetChoice() const override;
    /// In the unit of Units; Units 0 shows the pixel tag's text.
    std::string GetValueString(std::int32_t element, std::uint32_t mask) override;
    void SetValueStringAt(std::int32_t element, const char* text, std::uint32_t mask) override;

private:
    const SDKAreaPart& m_part;
};

/// A pixel tag: the inch value at the current resolution, rounded to the driver's steps.
class SDKTagPixelC : public SDKTagLongC {
public:
    SDKTagPixelC(SDKTagModelC& driver, const SDKAreaPart& part)
        : SDKTagLongC(driver), m_part(part) {}
    std::uint16_t GetTagID() const override { return m_part.pixelId; }
    bool IsSaved() const override { return false; }
    bool IsSticky() const override { return false; }
    std::span<const char* const> GetIndexTags() const override;
    SDKChoicePtrC GetChoice() const override;
    std::int32_t GetLong(std::int32_t element) const override;
    std::int32_t DriverGetLong(std::int32_t element) override;
    void SetLong(std::int32_t element, std::int32_t value) override;
    void SetDefault() override;
    void SaveValue() override;
    void RestoreValue() override;
    void FlushValue() override;

private:
    SDKTagBaseC& Inch() const;
    const SDKAreaPart& m_part;
};

class SDKTagXPositionInchC : public SDKTagInchC {
public:
    explicit SDKTagXPositionInchC(SDKTagModelC& driver) : SDKTagInchC(driver, kXPositionPart) {}
};

class SDKTagYPositionInchC : public SDKTagInchC {
public:
    explicit SDKTagYPositionInchC(SDKTagModelC& driver) : SDKTagInchC(driver, kYPositionPart) {}
};

class SDKTagImageWidthInchC : public SDKTagInchC {
public:
    explicit SDKTagImageWidthInchC(SDKTagModelC& driver) : SDKTagInchC(driver, kImageWidthPart) {}
};

class SDKTagImageLengthInchC : public SDKTagInchC {
public:
    explicit SDKTagImageLengthInchC(SDKTagModelC& driver) : SDKTagInchC(driver, kImageLengthPart) {}
};

class SDKTagXPositionC : public SDKTagPixelC {
public:
    explicit SDKTagXPositionC(SDKTagModelC& driver) : SDKTagPixelC(driver, kXPositionPart) {}
};

class SDKTagYPositionC : public SDKTagPixelC {
public:
    explicit SDKTagYPositionC(SDKTagModelC& driver) : SDKTagPixelC(driver, kYPositionPart) {}
};

class SDKTagImageWidthC : public SDKTagPixelC {
public:
    explicit SDKTagImageWidthC(SDKTagModelC& driver) : SDKTagPixelC(driver, kImageWidthPart) {}
};

class SDKTagImageLengthC : public SDKTagPixelC {
public:
    explicit SDKTagImageLengthC(SDKTagModelC& driver) : SDKTagPixelC(driver, kImageLengthPart) {}
};

/// Units: 0 pixels, 1 inches, 2 centimetres, 3 points.
class SDKTagUnitsC : public SDKTagLongC {
public:
    using SDKTagLongC::SDKTagLongC;
    std::uint16_t GetTagID() const override { return 296; }
    bool IsWindowLocked() const override { return false; }
    SDKChoicePtrC GetChoice() const override;
};

/// SnapCoords: a switch of the dialogs, off while Units is pixels.
class SDKTagSnapCoordsC : public SDKTagLongC {
public:
    using SDKTagLongC::SDKTagLongC;
    std::uint32_t GetWordID() const override { return 1048592; }
    bool IsSaved() const override { return true; }
    bool IsEnabled() const override;
    bool IsWindowLocked() const override { return false; }
    SDKChoicePtrC GetChoice() const override;
};

/// SubWindowCount: 0 to the last SubWindow, per window.
class SDKTagSubWindowCountC : public SDKTagLongC {
public:
    using SDKTagLongC::SDKTagLongC;
    std::uint16_t GetTagID() const override { return 1711; }
    std::span<const char* const> GetIndexTags() const override;
    SDKChoicePtrC GetChoice() const override;
};

}  // namespace sdk
