#pragma once
// Built-in classes of standard tags: each fixes its tag's id, choice and side effects; the model
// driver derives its own class from one and adds the name.

#include "sdk/Driver.h"
#include "sdk/Tags.h"

namespace sdk {

/// The driver that a built-in tag belongs to.
inline SDKDriverBaseC& DriverOf(const SDKTagBaseC& tag) {
    return *static_cast<SDKDriverBaseC*>(tag.GetDriver());
}

/// For a tag that applies to all windows (Window 0), Window 1 for the scope, so that the value a
/// device gets for "all windows" is that of the first; back to 0 on every way out.
class SDKWindowOneC {
public:
    explicit SDKWindowOneC(const SDKTagBaseC& tag)
        : m_window(tag.IsAllWindows() ? tag.GetDriver()->WindowTag() : nullptr) {
        if (m_window) m_window->SetLong(0, 1);
    }
    ~SDKWindowOneC() {
        if (m_window) m_window->SetLong(0, 0);
    }
    SDKWindowOneC(const SDKWindowOneC&) = delete;
    SDKWindowOneC& operator=(const SDKWindowOneC&) = delete;

private:
    SDKTagBaseC* m_window;
};

/// A long tag of a fixed id whose value the settings do not keep.
template <std::uint16_t kId>
class SDKTagUnsavedLongC : public SDKTagLongC {
public:
    using SDKTagLongC::SDKTagLongC;
    std::uint16_t GetTagID() const override { return kId; }
    bool IsSaved() const override { return false; }
};

/// A fixed setting: a list of the one value `kValue`, which refuses the step and every item past
/// its one as any list does.
template <std::uint16_t kId, std::int32_t kValue>
class SDKTagListOfOneC : public SDKTagUnsavedLongC<kId> {
public:
    using SDKTagUnsavedLongC<kId>::SDKTagUnsavedLongC;
    SDKChoicePtrC GetChoice() const override {
        static const SDKLongC kItems[] = {kValue};
        return SDKChoicePtrC(new SDKChoiceListLongC(kItems, kValue));
    }
};

/// Whether the driver offers a dialog: 1 or 0, as the tag's initialisation found it.
template <std::uint16_t kId>
class SDKTagDialogOfferedC : public SDKTagUnsavedLongC<kId> {
public:
    using SDKTagUnsavedLongC<kId>::SDKTagUnsavedLongC;
    SDKChoicePtrC GetChoice() const override {
        return SDKChoicePtrC(new SDKChoiceOneLongC(m_bOffered ? 1 : 0));
    }

protected:
    bool m_bOffered = false;
};

/// ScannerID: the model's name; never saved with the settings.
class SDKTagScannerIDC : public SDKTagAsciiC {
public:
    using SDKTagAsciiC::SDKTagAsciiC;
    std::uint16_t GetTagID() const override { return kTagScannerID; }
    bool IsSaved() const override { return false; }
};

/// UseOldAffects: whether a change of resolution resets the scan area.
class SDKTagUseOldAffectsC : public SDKTagUnsavedLongC<5374> {
public:
    using SDKTagUnsavedLongC::SDKTagUnsavedLongC;
    SDKChoicePtrC GetChoice() const override;
};

/// PreviewSpeed: "Normal" (0) or "Fast" (1).
class SDKTagPreviewSpeedC : public SDKTagLongC {
public:
    using SDKTagLongC::SDKTagLongC;
    bool IsSaved() const override { return true; }  // kept with the settings, though it has no id
    SDKChoicePtrC GetChoice() const override;
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;
};

/// PreviewResolution and PreviewMode: the fast preview of the image kind, 0 at normal speed.
class SDKTagPreviewResolutionC : public SDKTagRatC {
public:
    using SDKTagRatC::SDKTagRatC;
    std::uint16_t GetTagID() const override { return 5373; }
    bool IsSaved() const override { return false; }
    SDKChoicePtrC GetChoice() const override;
};

class SDKTagPreviewModeC : public SDKTagLongC {
public:
    using SDKTagLongC::SDKTagLongC;
    std::uint16_t GetTagID() const override { return 5411; }
    SDKChoicePtrC GetChoice() const override;
};

/// PreviewCallback: the host's value survives a reset to defaults.
class SDKTagPreviewCallbackC : public SDKTagUnsavedLongC<1681> {
public:
    using SDKTagUnsavedLongC::SDKTagUnsavedLongC;
    void SetDefault() override {}
};

/// ModeLimit: any long, default 0.
class SDKTagModeLimitC : public SDKTagUnsavedLongC<5371> {
public:
    using SDKTagUnsavedLongC::SDKTagUnsavedLongC;
    SDKChoicePtrC GetChoice() const override {
        return SDKChoicePtrC(new SDKChoiceAnyLongC(this, 0, 1));
    }
};

/// XResolution: its choice follows the image type; a set also sets YResolution and, with
/// UseOldAffects on, resets the scan area.
class SDKTagXResolutionC : public SDKTagRatC {
public:
    using SDKTagRatC::SDKTagRatC;
    std::uint16_t GetTagID() const override { return 282; }
    SDKChoicePtrC GetChoice() const override;
    void SetRational(std::int32_t element, SDKRatC value) override;

private:
    bool m_bBusy = false;  // guards against the set coming back through YResolution
};

/// YResolution: a Y description of kind 2 follows XResolution in choice and value.
class SDKTagYResolutionC : public SDKTagRatC {
public:
    using SDKTagRatC::SDKTagRatC;
    std::uint16_t GetTagID() const override { return 283; }
    SDKChoicePtrC GetChoice() const override;
    SDKRatC GetRational(std::int32_t element) const override;
    void SetRational(std::int32_t element, SDKRatC value) override;

private:
    bool FollowsX() const;
};

/// Config_1: the configuration the driver drives, "model on connection"; its choice lists the
/// configurations found on the computer. The choice is remembered as Model and Connection in the
/// user's setscan.ini.
class SDKTagConfig_1C : public SDKTagAsciiC {
public:
    using SDKTagAsciiC::SDKTagAsciiC;
    static constexpr std::int32_t kMaxConfigurations = 25;

    std::uint16_t GetTagID() const override { return kTagConfig1; }
    bool IsSaved() const override { return false; }
    void Initialize() override;
    void SetDefault() override;
    void SetAscii(const char* text) override;
    SDKChoicePtrC GetChoice() const override;
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;
    /// The host asked: the tag lists configurations from now on.
    void OnHostQuery() override { m_bAnyText = false; }
    /// The list is built anew on the next look (configuration dialog, Rescan).
    void ClearList() {
        m_bListBuilt = false;
        m_bAnyText = false;
    }

    bool m_bNoFilter = false;  // every model is tried, whatever ScannerID says

private:
    void BuildList() const;
    bool Walk(const std::string& filter) const;

    mutable std::vector<SDKAsciiChoiceItemC> m_List;
    mutable bool m_bListBuilt = false;
    bool m_bAnyText = true;
};

/// Window: which window the window-indexed tags address; negative numbers are back-side windows,
/// 0 all windows. It has an id only on scanners that see a back side.
class SDKTagWindowC : public SDKTagLongC {
public:
    using SDKTagLongC::SDKTagLongC;
    std::uint16_t GetTagID() const override;
    bool IsSaved() const override { return false; }
    bool IsWindowLocked() const override { return false; }
    SDKChoicePtrC GetChoice() const override;
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;
    /// Selecting a window starts at its scan area.
    void SetLong(std::int32_t element, std::int32_t value) override;
};

class SDKTagSubWindowC : public SDKTagLongC {
public:
    using SDKTagLongC::SDKTagLongC;
    std::uint16_t GetTagID() const override { return kTagSubWindow; }
    bool IsSaved() const override { return false; }
    SDKChoicePtrC GetChoice() const override;
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;
};

/// The number of windows on the front (or back) side, bounded by the Window choice.
class SDKTagWindowCountC : public SDKTagLongC {
public:
    SDKTagWindowCountC(SDKTagModelC& driver, bool front) : SDKTagLongC(driver), m_bFront(front) {}
    std::uint16_t GetTagID() const override { return m_bFront ? 1708 : 1707; }
    bool IsWindowLocked() const override { return false; }
    SDKChoicePtrC GetChoice() const override;

private:
    bool m_bFront;
};

class SDKTagWindowCountFrontC : public SDKTagWindowCountC {
public:
    explicit SDKTagWindowCountFrontC(SDKTagModelC& driver) : SDKTagWindowCountC(driver, true) {}
};

class SDKTagWindowCountBackC : public SDKTagWindowCountC {
public:
    explicit SDKTagWindowCountBackC(SDKTagModelC& driver) : SDKTagWindowCountC(driver, false) {}
};

/// ManualTimeout: how long the scanner waits for a page fed by hand, where it can.
class SDKTagManualTimeoutC : public SDKTagLongC {
public:
    using SDKTagLongC::SDKTagLongC;
    std::uint16_t GetTagID() const override;
    bool IsSaved() const override { return true; }  // also where the scanner gives it no id
    bool IsEnabled() const override;
    SDKChoicePtrC GetChoice() const override;
    std::int32_t GetDisabledValue() const override;

private:
    bool Offered() const;
};

/// DetectJobSep: what the scanner does at a batch separator sheet; the toolkit offers only 0.
class SDKTagDetectJobSepC : public SDKTagLongC {
public:
    using SDKTagLongC::SDKTagLongC;
    std::uint16_t GetTagID() const override { return 1447; }
    SDKChoicePtrC GetChoice() const override { return SDKChoicePtrC(new SDKChoiceOneLongC(0)); }
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;
};

/// JobSepDetected: the scan met a batch separator.
class SDKTagJobSepDetectedC : public SDKTagUnsavedLongC<1448> {
public:
    using SDKTagUnsavedLongC::SDKTagUnsavedLongC;
};

/// Rescan: 1 searches the buses again and makes Config_1 list the devices anew; stores nothing.
class SDKTagRescanC : public SDKTagLongC {
public:
    using SDKTagLongC::SDKTagLongC;
    bool IsEnabled() const override;
    SDKChoicePtrC GetChoice() const override {
        return SDKChoicePtrC(new SDKChoiceRangeC(0, 1, 1, 0));
    }
    void SetLong(std::int32_t element, std::int32_t value) override;
};

/// Fixed ISIS settings: Bell (0), MaxTime (10) and DisableTimer (0 or 1).
using SDKTagBellC = SDKTagListOfOneC<1288, 0>;
using SDKTagMaxTimeC = SDKTagListOfOneC<1285, 10>;

class SDKTagDisableTimerC : public SDKTagUnsavedLongC<5632> {
public:
    using SDKTagUnsavedLongC::SDKTagUnsavedLongC;
    SDKChoicePtrC GetChoice() const override;
};

/// Configurations: one text, the localised "Select Device".
class SDKTagConfigurationsC : public SDKTagAsciiC {
public:
    using SDKTagAsciiC::SDKTagAsciiC;
    std::uint16_t GetTagID() const override { return 1536; }
    bool IsSaved() const override { return false; }
    SDKChoicePtrC GetChoice() const override;
};

/// Feeder: the derived feeder word, as it was at the first look.
class SDKTagFeederC : public SDKTagUnsavedLongC<1283> {
public:
    using SDKTagUnsavedLongC::SDKTagUnsavedLongC;
    SDKChoicePtrC GetChoice() const override;

private:
    mutable bool m_bTaken = false;  // the value is taken once per driver object
    mutable std::int32_t m_lFirst = 0;
};

/// ScanType: the scan types the feeder offers, automatic first.
class SDKTagScanTypeC : public SDKTagLongC {
public:
    using SDKTagLongC::SDKTagLongC;
    std::uint16_t GetTagID() const override { return 1300; }
    SDKChoicePtrC GetChoice() const override;
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;
};

/// TwainScanMode: batch (0) or page (1); only page where the feeder lacks bit 0x4.
class SDKTagTwainScanModeC : public SDKTagLongC {
public:
    using SDKTagLongC::SDKTagLongC;
    std::uint16_t GetTagID() const override { return 5363; }
    SDKChoicePtrC GetChoice() const override;
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;
};

/// ExtendedDialog: 1 when the module has an "EXTENDEDDIALOG" template in US English.
class SDKTagExtendedDialogC : public SDKTagDialogOfferedC<1680> {
public:
    using SDKTagDialogOfferedC::SDKTagDialogOfferedC;
    void Initialize() override;
};

/// MoreSettings: 1 when the driver names a more-settings dialog.
class SDKTagMoreSettingsC : public SDKTagDialogOfferedC<1298> {
public:
    using SDKTagDialogOfferedC::SDKTagDialogOfferedC;
    void Initialize() override;
};

/// WiaDialog: 1 when the module has a "WIADIALOG" template in US English.
class SDKTagWiaDialogC : public SDKTagDialogOfferedC<1682> {
public:
    using SDKTagDialogOfferedC::SDKTagDialogOfferedC;
    void Initialize() override;
};

/// ToolkitVersion: the toolkit's version text, its only value.
class SDKTagToolkitVersionC : public SDKTagAsciiC {
public:
    using SDKTagAsciiC::SDKTagAsciiC;
    SDKChoicePtrC GetChoice() const override;
};

/// LegalNotice: who owns the toolkit and its marks, its only value. Under the ISIS languages whose
/// code pages lack the copyright and registered signs, the same notice in plain ASCII letters.
class SDKTagLegalNoticeC : public SDKTagAsciiC {
public:
    using SDKTagAsciiC::SDKTagAsciiC;
    SDKChoicePtrC GetChoice() const override;
};

/// ScanAhead: 1 lets the scan run ahead of the host; setting 0 asks a running scan to stop.
class SDKTagScanAheadC : public SDKTagUnsavedLongC<1293> {
public:
    using SDKTagUnsavedLongC::SDKTagUnsavedLongC;
    SDKChoicePtrC GetChoice() const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
};

/// ScanAheadMaxPages: 0 (all) to the model's maximum pages.
class SDKTagScanAheadMaxPagesC : public SDKTagUnsavedLongC<1404> {
public:
    using SDKTagUnsavedLongC::SDKTagUnsavedLongC;
    SDKChoicePtrC GetChoice() const override;
};

/// ScanAheadPages: the pages the scan queue holds now; nothing is stored.
class SDKTagScanAheadPagesC : public SDKTagUnsavedLongC<1301> {
public:
    using SDKTagUnsavedLongC::SDKTagUnsavedLongC;
    std::int32_t GetLong(std::int32_t element) const override;
};

/// YieldProc: the host's yield procedure, which every wait of the host side calls.
class SDKTagYieldProcC : public SDKTagUnsavedLongC<1299> {
public:
    using SDKTagUnsavedLongC::SDKTagUnsavedLongC;
    void SetLong(std::int32_t element, std::int32_t value) override;
};

/// NopageTimeout: milliseconds during which an empty feeder is answered without asking.
class SDKTagNopageTimeoutC : public SDKTagLongC {
public:
    using SDKTagLongC::SDKTagLongC;
    std::uint16_t GetTagID() const override { return 5361; }
    SDKChoicePtrC GetChoice() const override {
        return SDKChoicePtrC(new SDKChoiceRangeC(100, 32000, 1, 250));
    }
};

/// Bufsize and MaxPages offer one value each.
using SDKTagBufsizeC = SDKTagListOfOneC<1287, 8192>;

class SDKTagMaxPagesC : public SDKTagUnsavedLongC<1284> {
public:
    using SDKTagUnsavedLongC::SDKTagUnsavedLongC;
    SDKChoicePtrC GetChoice() const override;

private:
    mutable std::int32_t m_lFirst = -1;  // the value seen at the first call, kept per driver object
};

/// Brightness and Contrast read and write a pair of stored tags, an automatic switch and a manual
/// value, as one number in which one value (-3, 0) stands for automatic. The manual value stays
/// stored while automatic is on.
struct SDKLevelPair {
    std::uint16_t id;
    std::int32_t autoValue;  // the combined value that stands for automatic
    SDKTagBaseC* SDKStandardTags::*autoTag;
    SDKTagBaseC* SDKStandardTags::*manualTag;
    std::int32_t SDKCapabilities::*maximum;
    std::int32_t SDKCapabilities::*autoOffered;
    bool (SDKCapabilities::*autoFor)[3];
};

class SDKTagLevelC : public SDKTagLongC {
public:
    SDKTagLevelC(SDKTagModelC& driver, const SDKLevelPair& pair)
        : SDKTagLongC(driver), m_pair(pair) {}
    std::uint16_t GetTagID() const override { return m_pair.id; }
    bool IsSaved() const override { return false; }
    std::int32_t GetLong(std::int32_t element) const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
    SDKChoicePtrC GetChoice() const override;
    std::string GetValueString(std::int32_t element, std::uint32_t mask) override;
    /// The localised "Auto" sets automatic; any other text goes through the value text parser.
    void SetValueOrAuto(std::int32_t element, const char* text, std::uint32_t mask);

protected:
    SDKTagBaseC& Auto() const;
    SDKTagBaseC& Manual() const;
    const SDKLevelPair& m_pair;
};

class SDKTagBrightnessC : public SDKTagLevelC {
public:
    explicit SDKTagBrightnessC(SDKTagModelC& driver);
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;
};

class SDKTagContrastC : public SDKTagLevelC {
public:
    explicit SDKTagContrastC(SDKTagModelC& driver);
};

/// The automatic switch of a pair; offered per image kind, else it reads 1 through its check.
class SDKTagLevelAutoC : public SDKTagLongC {
public:
    SDKTagLevelAutoC(SDKTagModelC& driver, bool brightness)
        : SDKTagLongC(driver), m_bBrightness(brightness) {}
    bool IsSaved() const override { return true; }
    bool IsEnabled() const override;
    SDKChoicePtrC GetChoice() const override;
    std::int32_t GetDisabledValue() const override { return 1; }

private:
    bool m_bBrightness;
};

class SDKTagBrightnessAutoC : public SDKTagLevelAutoC {
public:
    explicit SDKTagBrightnessAutoC(SDKTagModelC& driver) : SDKTagLevelAutoC(driver, true) {}
};

class SDKTagContrastAutoC : public SDKTagLevelAutoC {
public:
    explicit SDKTagContrastAutoC(SDKTagModelC& driver) : SDKTagLevelAutoC(driver, false) {}
};

/// The manual brightness: -2, -1 and 0 stand for the device's presets.
class SDKTagBrightnessManualC : public SDKTagLongC {
public:
    using SDKTagLongC::SDKTagLongC;
    bool IsSaved() const override { return true; }
    void SetLong(std::int32_t element, std::int32_t value) override;
    bool IsEnabled() const override;
    SDKChoicePtrC GetChoice() const override;
    std::int32_t GetDisabledValue() const override;
};

class SDKTagContrastManualC : public SDKTagLongC {
public:
    using SDKTagLongC::SDKTagLongC;
    bool IsSaved() const override { return true; }
    bool IsEnabled() const override;
    SDKChoicePtrC GetChoice() const override;
    std::int32_t GetDisabledValue() const override;
};

// ---- the image format ----

/// Mode: samples, bits and palette kind as one packed value (see SDKFormatCapabilities). It
/// stores nothing of its own: reads and writes go to the format tags.
class SDKTagModeC : public SDKTagLongC {
public:
    using SDKTagLongC::SDKTagLongC;
    bool IsSaved() const override { return false; }
    SDKChoicePtrC GetChoice() const override;
    std::int32_t GetLong(std::int32_t element) const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
    void SetDefault() override;
    void SaveValue() override;
    void RestoreValue() override;
    void FlushValue() override;
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;

private:
    template <typename F>
    void ForEachFormatTag(F run) const;
};

class SDKTagSamplesPerPixelC : public SDKTagLongC {
public:
    using SDKTagLongC::SDKTagLongC;
    std::uint16_t GetTagID() const override { return 277; }
    SDKChoicePtrC GetChoice() const override;
    /// A palette image is scanned in colour.
    std::int32_t DriverGetLong(std::int32_t element) override;
};

class SDKTagBitsPerSampleC : public SDKTagLongC {
public:
    using SDKTagLongC::SDKTagLongC;
    std::uint16_t GetTagID() const override { return 258; }
    SDKChoicePtrC GetChoice() const override;
    std::int32_t DriverGetLong(std::int32_t element) override;
};

class SDKTagPhotoMetricC : public SDKTagLongC {
public:
    using SDKTagLongC::SDKTagLongC;
    std::uint16_t GetTagID() const override { return 262; }
    SDKChoicePtrC GetChoice() const override;
    /// The device's photometric value of the image kind.
    std::int32_t DriverGetLong(std::int32_t element) override;
    /// The page queue rewrites PhotoMetric for the data it delivers (inverted one-sample data
    /// becomes 0); that report describes the page, not the setting, so it is not stored back.
    bool IsSticky() const override { return false; }
};

/// ScanBitsPerPixel: the colour depth scanned for a palette image.
class SDKTagScanBitsPerPixelC : public SDKTagLongC {
public:
    using SDKTagLongC::SDKTagLongC;
    std::uint16_t GetTagID() const override { return 5412; }
    SDKChoicePtrC GetChoice() const override;
};

/// ColorReductMethod: how a palette is made (2 optimised, 3 fixed); only for palette images.
class SDKTagColorReductMethodC : public SDKTagLongC {
public:
    using SDKTagLongC::SDKTagLongC;
    std::uint16_t GetTagID() const override { return 4159; }
    bool IsEnabled() const override;
    SDKChoicePtrC GetChoice() const override;
};

/// Dither: a pattern name of the model table; only for black-and-white images.
class SDKTagDitherC : public SDKTagAsciiC {
public:
    using SDKTagAsciiC::SDKTagAsciiC;
    std::uint16_t GetTagID() const override { return 1280; }
    bool IsEnabled() const override;
    SDKChoicePtrC GetChoice() const override;
    std::string GetDisabledValue() const override;
};

/// FillOrder: the host always sees 1; the device gets its own order.
class SDKTagFillOrderC : public SDKTagUnsavedLongC<266> {
public:
    using SDKTagUnsavedLongC::SDKTagUnsavedLongC;
    SDKChoicePtrC GetChoice() const override { return SDKChoicePtrC(new SDKChoiceOneLongC(1)); }
    std::int32_t DriverGetLong(std::int32_t element) override;
};

/// PlanarConfiguration: chunky (1) or planar (2) colour; only for colour images.
class SDKTagPlanarConfigurationC : public SDKTagUnsavedLongC<284> {
public:
    using SDKTagUnsavedLongC::SDKTagUnsavedLongC;
    bool IsEnabled() const override;
    SDKChoicePtrC GetChoice() const override;
    std::int32_t GetDisabledValue() const override { return 1; }
    /// 5000 asks a device that delivers no chunky colour to have it made.
    std::int32_t DriverGetLong(std::int32_t element) override;
};

/// Compression: what the image kind offers, narrowed by barcode and patch-code reading and by a
/// turn of the image.
class SDKTagCompressionC : public SDKTagUnsavedLongC<259> {
public:
    using SDKTagUnsavedLongC::SDKTagUnsavedLongC;
    SDKChoicePtrC GetChoice() const override;
    /// The image-processing filters and the turn need the data uncompressed (or group 4).
    std::int32_t DriverGetLong(std::int32_t element) override;
};

/// Group3Options: the group 3 coding; it has an id only when the scanner offers one.
class SDKTagGroup3OptionsC : public SDKTagLongC {
public:
    using SDKTagLongC::SDKTagLongC;
    std::uint16_t GetTagID() const override;
    bool IsSaved() const override { return false; }
    SDKChoicePtrC GetChoice() const override;
};

/// KFactor: the group 3 two-dimensional K; only with Compression 3.
class SDKTagKFactorC : public SDKTagUnsavedLongC<1292> {
public:
    using SDKTagUnsavedLongC::SDKTagUnsavedLongC;
    bool IsEnabled() const override;
    SDKChoicePtrC GetChoice() const override {
        return SDKChoicePtrC(new SDKChoiceRangeC(0, 255, 1, 4));
    }
    std::int32_t GetDisabledValue() const override { return 4; }
};

// ---- the image-processing filters ----
// The generic filter (switch 5409, profile 5408: the names of the filters it runs), barcode and
// patch-code reading (the driver's tags "BarcodeEnabled", "BarcodeParameters", "PatchcodeEnabled"
// and "PatchcodeParameters") and the image-processing manager's set-up dialogs over them. A filter
// tag that the driver lacks counts as off and empty, and is not written back.

/// GenericFilterEnabled: the generic filter's switch. Turning it on while its profile holds at
/// most 55 characters opens the set-up (5410) instead, unless settings are being transferred.
class SDKTagGenericFilterEnabledC : public SDKTagLongC {
public:
    using SDKTagLongC::SDKTagLongC;
    std::uint16_t GetTagID() const override { return 5409; }
    void SetLong(std::int32_t element, std::int32_t value) override;
};

/// GenericFilterProfile: the generic filter's profile text.
class SDKTagGenericFilterProfileC : public SDKTagAsciiC {
public:
    using SDKTagAsciiC::SDKTagAsciiC;
    std::uint16_t GetTagID() const override { return 5408; }
};

/// A switch, 0 or 1, whose 1 is stored and then opens one of the manager's set-ups; what the
/// user confirms there goes back into the filter tags.
class SDKTagFilterSetupC : public SDKTagLongC {
public:
    using SDKTagLongC::SDKTagLongC;
    SDKChoicePtrC GetChoice() const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
    /// Whether the operation panel offers the tag: the panel's form of the set-up is then shown.
    /// The model driver's class answers it.
    virtual bool IsAvailableOnPanel() const { return false; }

protected:
    virtual void RunSetup() = 0;
};

/// GenericFilterConfigureDlg: the set-up of the generic filter, barcode and patch code.
class SDKTagGenericFilterConfigureDlgC : public SDKTagFilterSetupC {
public:
    using SDKTagFilterSetupC::SDKTagFilterSetupC;
    std::uint16_t GetTagID() const override { return 5410; }

protected:
    void RunSetup() override;
};

/// AnyFilterConfigureDlg: the full set-up, which also edits deskew and black-border removal.
class SDKTagAnyFilterConfigureDlgC : public SDKTagFilterSetupC {
public:
    using SDKTagFilterSetupC::SDKTagFilterSetupC;

protected:
    void RunSetup() override;
};

/// BarcodeConfigureDlg: the set-up of barcode reading alone.
class SDKTagBarcodeConfigureDlgC : public SDKTagFilterSetupC {
public:
    using SDKTagFilterSetupC::SDKTagFilterSetupC;

protected:
    void RunSetup() override;
};

/// AnyFilterEnabled: reads 1 while the generic filter, barcode or patch code is on. 1 opens the
/// full set-up (AnyFilterConfigureDlg); any other value turns all three off and is stored.
class SDKTagAnyFilterEnabledC : public SDKTagLongC {
public:
    using SDKTagLongC::SDKTagLongC;
    std::int32_t GetLong(std::int32_t element) const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
};

/// BarcodeSwitch: reads 1 while barcode or patch-code reading is on; 0 turns both off.
class SDKTagBarcodeSwitchC : public SDKTagLongC {
public:
    using SDKTagLongC::SDKTagLongC;
    std::int32_t GetLong(std::int32_t element) const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
};

/// BarcodeTypes: the barcode types to look for, one a value: each type that the manager supports,
/// then 8, which is the tag's own; 0 is an empty place. As many places as supported types, all 0.
class SDKTagBarcodeTypesC : public SDKTagLongC {
public:
    using SDKTagLongC::SDKTagLongC;
    std::uint16_t GetTagID() const override { return 1692; }
    SDKChoicePtrC GetChoice() const override;
};

/// BarcodeAllTypes: reads 1 while BarcodeTypes holds any supported type; 1 adds all of them, 0
/// takes all of them out (8 stays as it is).
class SDKTagBarcodeAllTypesC : public SDKTagLongC {
public:
    using SDKTagLongC::SDKTagLongC;
    std::int32_t GetLong(std::int32_t element) const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
};

/// The switch of one barcode type: reads 1 while BarcodeTypes holds the type; 1 adds it, 0 takes
/// it out.
class SDKTagBarcodeTypeBaseC : public SDKTagLongC {
public:
    using SDKTagLongC::SDKTagLongC;
    std::int32_t GetLong(std::int32_t element) const override;
    void SetLong(std::int32_t element, std::int32_t value) override;

protected:
    virtual std::int32_t Type() const = 0;
};

template <std::int32_t kType>
class SDKTagBarcodeTypeC : public SDKTagBarcodeTypeBaseC {
public:
    using SDKTagBarcodeTypeBaseC::SDKTagBarcodeTypeBaseC;

protected:
    std::int32_t Type() const override { return kType; }
};

/// The barcode types that have a switch of their own, in the order the dialogs show them.
inline constexpr std::int32_t kBarcodeTypeSwitches[] = {4,  3,  15, 12, 18, 1, 14, 13, 2,  21, 22,
                                                        33, 17, 6,  34, 35, 5, 36, 32, 31, 8};

/// ColorMap: the palette, computed from BitsPerSample and never stored; red entries first, then
/// green, then blue.
class SDKTagColorMapC : public SDKTagLongC {
public:
    using SDKTagLongC::SDKTagLongC;
    std::uint16_t GetTagID() const override { return 320; }
    SDKChoicePtrC GetChoice() const override;
    std::int32_t GetLong(std::int32_t element) const override;
    void SetDefault() override {}
};

/// A ColorMap entry: a 6 x 6 x 6 cube scaled to 255 for 8 bits, else eight colours at 65535.
std::int32_t PaletteEntry(std::int32_t bitsPerSample, std::int32_t entry);

/// The display text of a packed Mode value.
std::string ModeText(std::int32_t mode);

/// The image kind of the auto switches: 0 black-and-white, 1 gray, 2 colour.
std::int32_t LevelImageKind(SDKDriverBaseC& driver);

/// A choice made from a resolution description; -4433 for a kind that is neither range nor list.
SDKChoicePtrC ResolutionChoice(const SDKResolutionDescription& description);

}  // namespace sdk
