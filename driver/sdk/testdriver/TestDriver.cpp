/*
 * Simulates a scanner for the SDK: the bytes of each page are computed from page number and
 * offset, and no device is read. The constructor fills m_ownTags from static tables, and the model
 * table gives the capabilities of the pretended device. A scan runs through ScanBatchStart, then
 * for each page ScanPageStart, ScanReadData until it throws the end of the zone, and
 * ScanPageFinish. These share m_sheets (sheets left), m_page (pages finished in this batch),
 * m_offset and m_pageBytes. The host loads sheets through the TestSheets tag, and ScanForwardTags
 * and ScanPageFinish read further tags to play a fault or a stop at a chosen page.
 */
#include "TestDriver.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "sdk/Errors.h"
#include "dialogs/Engine.h"
#include "sdk/AreaTags.h"
#include "sdk/Network.h"
#include "sdk/StandardTags.h"
#include "sdk/Trace.h"

using namespace sdk;

namespace sdktest {
namespace {

// Has static storage because GetIndexTags hands out spans over it, which must stay valid after the
// call returns.
const char* const kWindowIndex[] = {"Window"};

// Turns one row of kLongTags into a tag, so a plain number setting needs a table row and no class
// of its own.
class TestLongTag : public SDKTagLongC {
public:
    TestLongTag(SDKTestDriverC& driver, const LongTagRow& row)
        : SDKTagLongC(driver), m_row(row), m_driver(driver) {}
    const char* GetName() const override { return m_row.name; }
    std::uint16_t GetTagID() const override { return m_row.id; }
    /// The scripted scan's sheets, fault and stop are the pretended device's state, not settings.
    bool IsSaved() const override {
        // Rows with id 0 are not saved either. The test tags are excluded as an id range with both
        // ends included, so an id placed between kTagTestSheets and kTagTestStopPage is left out
        // of the settings too.
        return m_row.id != 0 && (m_row.id < kTagTestSheets || m_row.id > kTagTestStopPage);
    }
    SDKChoicePtrC GetChoice() const override {
        // A negative step marks a row without a range: only its default is passed on, and min and
        // max are ignored. NetworkAddTimeout relies on this, since its default 30 lies outside its
        // min and max of 0.
        if (m_row.step < 0) return SDKChoicePtrC(new SDKChoiceAnyLongC(this, m_row.def, 1));
        return SDKChoicePtrC(new SDKChoiceRangeC(m_row.min, m_row.max, m_row.step, m_row.def));
    }
    std::span<const char* const> GetIndexTags() const override {
        if (m_row.perWindow) return kWindowIndex;
        return {};
    }
    void SetLong(std::int32_t element, std::int32_t value) override {
        // The base stores the value first, so if it throws, m_sheets keeps its old count.
        SDKTagLongC::SetLong(element, value);
        // Loads the feeder. The scan later counts m_sheets down directly, without going through
        // this tag.
        if (m_row.id == kTagTestSheets) m_driver.m_sheets = value;
    }

private:
    // Refers to the row and does not copy it, so rows must outlive their tags; kLongTags is static
    // for that reason.
    const LongTagRow& m_row;
    SDKTestDriverC& m_driver;
};

/// A built-in tag under its name in this driver.
template <typename Builtin>
class Named : public Builtin {
public:
    // Keeps the pointer and not a copy of the text, so the name must live as long as the tag. The
    // string literals of the tables do.
    Named(SDKDriverBaseC& driver, const char* name) : Builtin(driver), m_name(name) {}
    const char* GetName() const override { return m_name; }

private:
    const char* m_name;
};

/// A built-in tag kept per window.
template <typename Builtin>
class PerWindow : public Named<Builtin> {
public:
    using Named<Builtin>::Named;
    std::span<const char* const> GetIndexTags() const override { return kWindowIndex; }
};

/// Config_1, configured for "None" when the settings file names no model.
class TestConfigTag : public Named<SDKTagConfig_1C> {
public:
    using Named::Named;
    void SetDefault() override {
        Named::SetDefault();
        // The default has the form "model on connection". A bare " on " means that both sides came
        // out empty, and only then is the text replaced; a default that names something is kept.
        if (GetAscii() == " on ") SetAscii("Velmo QX-TEST on None");
    }
};

/// A text tag without id that takes any text: the profile tags of the preset store.
class TestTextTag : public SDKTagAsciiC {
public:
    TestTextTag(SDKDriverBaseC& driver, const char* name) : SDKTagAsciiC(driver), m_name(name) {}
    const char* GetName() const override { return m_name; }
    SDKChoicePtrC GetChoice() const override {
        return SDKChoicePtrC(new SDKChoiceAnyAsciiC(this, "", 1));
    }

private:
    const char* m_name;
};

const char* const kProfileTexts[] = {"ProfileNameSelect", "ProfileNewName",
                                     "ProfileNewDescription"};
const char* const kFilterTexts[] = {"BarcodeParameters", "PatchcodeParameters"};
const char* const kNetworkTexts[] = {"NetworkLocalConfig", "NetworkAddShareName",
                                     "NetworkAddServerName", "NetworkAddServerIP",
                                     "NetworkAddUserName"};

/// NetworkNetworkConfig: the remote configurations of setscan.ini, each valued by its number.
class TestNetworkListTag : public TestTextTag {
public:
    using TestTextTag::TestTextTag;
    SDKChoicePtrC GetChoice() const override {
        const std::string section = SDKDriverBaseC::GetModuleBaseName();
        std::vector<SDKAsciiChoiceItemC> items;
        std::string connection, user;
        // Numbers run from 1 without a gap, and the first one that cannot be read ends the list.
        for (std::int32_t n = 1; ReadNetworkConfig(n, section.c_str(), connection, user) == 0;
             ++n) {
            // An entry without a connection is skipped but still uses up its number: if 1 and 3
            // have connections and 2 has none, the items are valued 1 and 3.
            if (!connection.empty()) items.push_back(SDKAsciiChoiceItemC(connection.c_str(), n));
        }
        // With no configurations, any text is accepted. This return also protects front() below,
        // which must not be called on an empty vector.
        if (items.empty()) return SDKChoicePtrC(new SDKChoiceAnyAsciiC(this, "", 1));
        // Copied before the move, because the order in which the arguments are evaluated is not
        // fixed and items may already be emptied when the default is read.
        const SDKAsciiChoiceItemC first = items.front();
        return SDKChoicePtrC(new SDKChoiceListAsciiC(std::move(items), first));
    }
};

/// A built-in switch whose host sees the choice 0 or 1, default 0.
template <typename Builtin>
class Switch : public Named<Builtin> {
public:
    using Named<Builtin>::Named;
    SDKChoicePtrC GetChoice() const override {
        static const SDKLongC kOffOn[] = {0, 1};
        return SDKChoicePtrC(new SDKChoiceListLongC(kOffOn, 0));
    }
};

/// A set-up switch that the operation panel offers while the driver says so.
template <typename Builtin>
class PanelSetup : public Named<Builtin> {
public:
    using Named<Builtin>::Named;
    bool IsAvailableOnPanel() const override {
        // The cast holds only for tags that belong to an SDKTestDriverC, so this template must not
        // be used with another driver. The flag is read on each call, so a change takes effect
        // without making the tag anew.
        return static_cast<const SDKTestDriverC*>(this->GetDriver())->m_bFilterSetupOnPanel;
    }
};

/// Makes a built-in tag of this driver under its name.
using MakeTag = std::unique_ptr<SDKTagBaseC> (*)(SDKDriverBaseC& driver, const char* name);
// Each instance is an ordinary function with the MakeTag signature, which lets one table hold rows
// for tags of different classes. T must be constructible from a driver and a name.
template <typename T>
std::unique_ptr<SDKTagBaseC> Make(SDKDriverBaseC& driver, const char* name) {
    return std::make_unique<T>(driver, name);
}
struct TagRow {
    MakeTag make;
    const char* name;
};

// The window and format tags; Window comes first: the tags after it are indexed by it.
const TagRow kFormatTags[] = {
    {Make<Named<SDKTagWindowC>>, "Window"},
    {Make<Named<SDKTagSubWindowC>>, "SubWindow"},
    {Make<Named<SDKTagSubWindowCountC>>, "SubWindowCount"},
    {Make<Named<SDKTagModeLimitC>>, "ModeLimit"},
    {Make<Named<SDKTagSamplesPerPixelC>>, "SamplesPerPixel"},
    {Make<Named<SDKTagBitsPerSampleC>>, "BitsPerSample"},
    {Make<Named<SDKTagPhotoMetricC>>, "PhotoMetric"},
    {Make<Named<SDKTagScanBitsPerPixelC>>, "ScanBitsPerPixel"},
    {Make<Named<SDKTagColorReductMethodC>>, "ColorReductMethod"},
    {Make<Named<SDKTagModeC>>, "Mode"},
    {Make<Named<SDKTagDitherC>>, "Dither"},
    {Make<Named<SDKTagFillOrderC>>, "FillOrder"},
    {Make<Named<SDKTagCompressionC>>, "Compression"},
    {Make<Named<SDKTagPlanarConfigurationC>>, "PlanarConfiguration"},
    {Make<Named<SDKTagGroup3OptionsC>>, "Group3Options"},
    {Make<Named<SDKTagKFactorC>>, "KFactor"},
};

// The scan flow's tags.
const TagRow kScanTags[] = {
    {Make<Named<SDKTagScanAheadC>>, "ScanAhead"},
    {Make<Named<SDKTagScanAheadMaxPagesC>>, "ScanAheadMaxPages"},
    {Make<Named<SDKTagScanAheadPagesC>>, "ScanAheadPages"},
    {Make<Named<SDKTagYieldProcC>>, "YieldProc"},
    {Make<Named<SDKTagNopageTimeoutC>>, "NopageTimeout"},
    {Make<Named<SDKTagManualTimeoutC>>, "ManualTimeout"},
    {Make<Named<SDKTagDetectJobSepC>>, "DetectJobSep"},
    {Make<Named<SDKTagJobSepDetectedC>>, "JobSepDetected"},
    {Make<Named<SDKTagRescanC>>, "Rescan"},
};

// Brightness, contrast, resolutions and the preview.
const TagRow kToneAndPreviewTags[] = {
    {Make<Named<SDKTagBrightnessC>>, "Brightness"},
    {Make<PerWindow<SDKTagBrightnessAutoC>>, "BrightnessAuto"},
    {Make<PerWindow<SDKTagBrightnessManualC>>, "BrightnessManual"},
    {Make<Named<SDKTagContrastC>>, "Contrast"},
    {Make<PerWindow<SDKTagContrastAutoC>>, "ContrastAuto"},
    {Make<PerWindow<SDKTagContrastManualC>>, "ContrastManual"},
    {Make<Named<SDKTagXResolutionC>>, "XResolution"},
    {Make<Named<SDKTagYResolutionC>>, "YResolution"},
    {Make<Named<SDKTagUseOldAffectsC>>, "UseOldAffects"},
    {Make<Named<SDKTagPreviewSpeedC>>, "PreviewSpeed"},
    {Make<Named<SDKTagPreviewResolutionC>>, "PreviewResolution"},
    {Make<Named<SDKTagPreviewModeC>>, "PreviewMode"},
    {Make<Named<SDKTagPreviewCallbackC>>, "PreviewCallback"},
};

// The orientations come before the page and the area, whose defaults depend on them.
const TagRow kAreaTags[] = {
    {Make<Named<SDKTagScanOrientationC>>, "ScanOrientation"},
    {Make<Named<SDKTagDataOrientationC>>, "DataOrientation"},
    {Make<Named<SDKTagPageOrientationC>>, "PageOrientation"},
    {Make<Named<SDKTagFeedOrientationC>>, "FeedOrientation"},
    {Make<Named<SDKTagTotalOrientationC>>, "TotalOrientation"},
    {Make<Named<SDKTagUnitsC>>, "Units"},
    {Make<Named<SDKTagSnapCoordsC>>, "SnapCoords"},
    {Make<Named<SDKTagPageSizeC>>, "PageSize"},
    {Make<Named<SDKTagCustomPageSizeWidthInchC>>, "CustomPageSizeWidthInch"},
    {Make<Named<SDKTagCustomPageSizeLengthInchC>>, "CustomPageSizeLengthInch"},
    {Make<Named<SDKTagDefaultPageSizeC>>, "DefaultPageSize"},
    {Make<Named<SDKTagXPositionInchC>>, "XPositionInch"},
    {Make<Named<SDKTagYPositionInchC>>, "YPositionInch"},
    {Make<Named<SDKTagImageWidthInchC>>, "ImageWidthInch"},
    {Make<Named<SDKTagImageLengthInchC>>, "ImageLengthInch"},
    {Make<Named<SDKTagXPositionC>>, "XPosition"},
    {Make<Named<SDKTagYPositionC>>, "YPosition"},
    {Make<Named<SDKTagImageWidthC>>, "ImageWidth"},
    {Make<Named<SDKTagImageLengthC>>, "ImageLength"},
};

// The feeder, the batch and the dialogs.
const TagRow kFeederTags[] = {
    {Make<Named<SDKTagFeederC>>, "Feeder"},
    {Make<Named<SDKTagScanTypeC>>, "ScanType"},
    {Make<Named<SDKTagTwainScanModeC>>, "TwainScanMode"},
    {Make<Named<SDKTagMaxPagesC>>, "MaxPages"},
    {Make<Named<SDKTagBufsizeC>>, "Bufsize"},
    {Make<Named<SDKTagConfigurationsC>>, "Configurations"},
    {Make<Named<SDKTagExtendedDialogC>>, "ExtendedDialog"},
    {Make<Named<SDKTagMoreSettingsC>>, "MoreSettings"},
    {Make<Named<SDKTagWiaDialogC>>, "WiaDialog"},
    {Make<Named<SDKTagToolkitVersionC>>, "ToolkitVersion"},
    {Make<Named<SDKTagLegalNoticeC>>, "LegalNotice"},
};

// The image-processing filters, their set-ups and the barcode types.
const TagRow kFilterTags[] = {
    {Make<Switch<SDKTagGenericFilterEnabledC>>, "GenericFilterEnabled"},
    {Make<Named<SDKTagGenericFilterProfileC>>, "GenericFilterProfile"},
    {Make<PanelSetup<SDKTagGenericFilterConfigureDlgC>>, "GenericFilterConfigureDlg"},
    {Make<Switch<SDKTagAnyFilterEnabledC>>, "AnyFilterEnabled"},
    {Make<PanelSetup<SDKTagAnyFilterConfigureDlgC>>, "AnyFilterConfigureDlg"},
    {Make<Switch<SDKTagBarcodeSwitchC>>, "BarcodeSwitch"},
    {Make<Named<SDKTagBarcodeConfigureDlgC>>, "BarcodeConfigureDlg"},
    {Make<Named<SDKTagBarcodeTypesC>>, "BarcodeTypes"},
    {Make<Switch<SDKTagBarcodeAllTypesC>>, "BarcodeAllTypes"},
};

/// The switches of the single barcode types, "BarcodeType<type>".
const char* const kBarcodeTypeNames[] = {
    "BarcodeType4",  "BarcodeType3",  "BarcodeType15", "BarcodeType12", "BarcodeType18",
    "BarcodeType1",  "BarcodeType14", "BarcodeType13", "BarcodeType2",  "BarcodeType21",
    "BarcodeType22", "BarcodeType33", "BarcodeType17", "BarcodeType6",  "BarcodeType34",
    "BarcodeType35", "BarcodeType5",  "BarcodeType36", "BarcodeType32", "BarcodeType31",
    "BarcodeType8"};
// Names and switch values are paired by position. This catches a missing or surplus entry but not
// two entries in the wrong order, so change both lists together.
static_assert(std::size(kBarcodeTypeNames) == std::size(kBarcodeTypeSwitches));

// The switch value is a template argument and must be a constant, which a loop counter is not;
// hence the index sequence. The fold over the comma runs from left to right, so the tags are added
// in list order: index 0 joins "BarcodeType4" with kBarcodeTypeSwitches[0].
template <std::size_t... I>
void AddBarcodeTypeSwitches(SDKDriverBaseC& driver, std::vector<std::unique_ptr<SDKTagBaseC>>& tags,
                            std::index_sequence<I...>) {
    (tags.push_back(std::make_unique<Switch<SDKTagBarcodeTypeC<kBarcodeTypeSwitches[I]>>>(
         driver, kBarcodeTypeNames[I])),
     ...);
}

// The long tags of the test driver, in table order.
const LongTagRow kLongTags[] = {
    {"BarcodeEnabled", 0, 0, 1, 1, 0, false},
    {"PatchcodeEnabled", 0, 0, 1, 1, 0, false},
    {"BlackBorderRemoval", 0, 0, 1, 1, 0, false},
    {"Deskew", 0, 0, 1, 1, 0, false},
    {"DeskewFillColor", 0, 0, 1, 1, 0, false},
    {"DeskewDirection", 0, 0, 2, 1, 0, false},
    {"BlackBorderColorThreshold", 0, 0, 255, 1, 97, false},
    {"BlackBorderColorContrast", 0, 0, 255, 1, 100, false},
    {"BlackBorderGreyThreshold", 0, 0, 255, 1, 70, false},
    {"BlackBorderGreyContrast", 0, 0, 255, 1, 100, false},
    {"TestSheets", kTagTestSheets, 0, 10000, 1, 0, false},
    {"TestFaultPage", kTagTestFaultPage, 0, 10000, 1, 0, false},
    {"TestFaultCode", kTagTestFaultCode, -32768, 0, -1, 0, false},
    {"TestStopPage", kTagTestStopPage, 0, 10000, 1, 0, false},
    {"GammaCount", 4184, 0, 4096, 256, 256, false},
    {"GammaTable", 4200, 0, 65535, -1, 0, false},
    {"ProfileDialogUpdate", 0, 0, 1, 1, 0, false},
    {"NetworkAddTimeout", 0, 0, 0, -1, 30, false},
    {"NetworkAddServerType", 0, 0, 1, 1, 0, false},
    {"NetworkAddServerPort", 0, 0, 0, -1, 0, false},
};

constexpr char kInquiry[] =
    "060000000000000056454C4D4F202020"
    "51582D5445535420202020202020202020202020000000000000000000";

// Writable and shared: each driver starts with m_pModelTable pointing at this one array, so an
// entry changed through GetModelTable changes for other drivers in the process too. The default
// page is 16/75 in x 300 dpi = 64 pixels wide and 4/25 in x 300 dpi = 48 pixels long.
SDKModelEntry g_modelTable[] = {
    {kModelStart, 150},
    {12000, 36},
    ModelText(12001, kInquiry),
    ModelText(12002, "100000001111111111111111111111110000"),
    {12003, 1000},
    {12004, 30000},
    {14010, 0},
    ModelText(14011, ""),
    // The data is never turned; the window lies on the device as on the page.
    {13000, 0},
    {13001, 0},
    {13002, 0},
    // A card of 64 x 48 pixels at 300 dpi is the default page, so that pages stay small.
    ModelText(3000, "Test card,16/75in,4/25in"),
    ModelText(3001, "Test card,16/75in,4/25in"),
    ModelText(3002, "Letter - 8.5 x 11 in,8 1/2 in,11 in"),
    ModelText(3003, "A4 - 210 x 297 mm,21.0cm,29.7cm"),
    ModelText(3004, "Custom,4in,6in"),
    ModelText(3102, "8.5in"),
    ModelText(3106, "14in"),
    {1007, 100},  // fast preview: 100 dpi black and white, 150 dpi gray and colour
    {1107, 150},
    {1207, 150},
    {1108, 2},
    // Black and white, 4- and 8-bit gray, 24-bit colour and two dither patterns.
    {1000, 1},
    {1100, 1},
    {1105, 0x88},
    {1200, 1},
    {1205, 0x80},
    {1203, 2},
    {1004, 0x09},  // none or group 4
    {1104, 0x41},  // none or JPEG
    {1204, 0x41},
    {1206, 0x04},  // planar colour only
    {3301, 2},
    ModelText(1050, "Diffusion"),
    ModelText(1051, "Bayer 8 x 8"),
    {3300, 1},
    {11000, 5},
    {11100, 37 | 0x80},  // a duplex feeder: windows -1 to 1
    {4005, 1},           // automatic brightness is offered
    {11001, 2048},
    // X resolutions of every image kind: a list with 300 dpi first; Y follows X.
    {5000, 1},
    {5004, 300},
    {5010, 100},
    {5011, 150},
    {5012, 200},
    {5013, 240},
    {5014, 300},
    {5015, 400},
    {5016, 600},
    {6000, 1},
    {6004, 300},
    {6010, 100},
    {6011, 150},
    {6012, 200},
    {6013, 240},
    {6014, 300},
    {6015, 400},
    {6016, 600},
    {7000, 1},
    {7004, 300},
    {7010, 100},
    {7011, 150},
    {7012, 200},
    {7013, 240},
    {7014, 300},
    {7015, 400},
    {7016, 600},
    {8000, 2},
    {9000, 2},
    {10000, 2},
    {0, 0},
};

}  // namespace

// Depends on nothing but page and offset, so a receiver can compute the expected bytes and
// compare. The offset >> 8 term keeps the pattern from repeating every 256 bytes: on page 0,
// offset 0 gives 0 and offset 256 gives 1. On page 1, offset 256 gives 1792 + 31 + 1 = 1824, which
// is 32 after the mask. Pages count from 0.
std::uint8_t PageByte(std::int32_t page, std::int64_t offset) {
    return static_cast<std::uint8_t>((offset * 7 + page * 31 + (offset >> 8)) & 0xFF);
}

SDKTestDriverC::SDKTestDriverC() : m_pModelTable(g_modelTable) {
    sdk::InstallDialogEngine();
    // Makes the tags in row order and gives their ownership to m_ownTags, so the order of rows and
    // of the calls below is the order of construction.
    const auto add = [this](std::span<const TagRow> rows) {
        for (const TagRow& row : rows) m_ownTags.push_back(row.make(*this, row.name));
    };
    // Must stay the first group, because it begins with Window, which later tags use as their
    // index.
    add(kFormatTags);
    for (const LongTagRow& row : kLongTags)
        m_ownTags.push_back(std::make_unique<TestLongTag>(*this, row));
    add(kScanTags);
    add(kToneAndPreviewTags);
    add(kAreaTags);
    add(kFeederTags);
    add(kFilterTags);
    AddBarcodeTypeSwitches(*this, m_ownTags,
                           std::make_index_sequence<std::size(kBarcodeTypeSwitches)>());
    for (const char* name : kFilterTexts)
        m_ownTags.push_back(std::make_unique<TestTextTag>(*this, name));
    for (const char* name : kProfileTexts)
        m_ownTags.push_back(std::make_unique<TestTextTag>(*this, name));
    for (const char* name : kNetworkTexts)
        m_ownTags.push_back(std::make_unique<TestTextTag>(*this, name));
    // Made apart from kNetworkTexts because it offers a list of choices, where those tags take
    // free text.
    m_ownTags.push_back(std::make_unique<TestNetworkListTag>(*this, "NetworkNetworkConfig"));
    m_ownTags.push_back(std::make_unique<Named<SDKTagScannerIDC>>(*this, "ScannerID"));
    m_ownTags.push_back(std::make_unique<TestConfigTag>(*this, "Config_1"));
}

SDKTestDriverC::~SDKTestDriverC() = default;

SDKModelEntry* SDKTestDriverC::GetModelTable() { return m_pModelTable; }

void SDKTestDriverC::Open(const char* connection) {
    SDKDriverBaseC::Open(connection);
    // A null connection is stored as empty text, since a std::string must not be assigned a null
    // pointer. This runs after the base call, so if that throws, the former name stays.
    m_connection = connection ? connection : "";
}

// Ignores its arguments and answers from m_connection, so the result depends on the latest Open or
// IterateNext. The "Network - n" names are listed by IterateNext but are not accepted here.
bool SDKTestDriverC::Match(const char*, const char*, std::int32_t) {
    return m_connection == "None" || m_connection == kSimulatedConnection;
}

// Gives one name per call: "None", the simulated connection, then the network ones. With
// m_lNetworkConnections at 2, the calls end with "Network - 1" and "Network - 2", and the fifth
// returns false and leaves both strings untouched.
bool SDKTestDriverC::IterateNext(std::string& name, std::string& description) {
    if (m_iterated >= 2 + m_lNetworkConnections) return false;
    name = m_iterated == 0   ? std::string("None")
           : m_iterated == 1 ? std::string(kSimulatedConnection)
                             : "Network - " + std::to_string(m_iterated - 1);
    ++m_iterated;
    description = "n/a";
    // Match takes no name from its caller, so the name just given out is stored for it. This
    // replaces what Open had stored.
    m_connection = name;
    return true;
}

namespace {

/// Reads and writes window 0's values for its scope, as the host set them.
class HostWindow {
public:
    // Without a window tag the object does nothing. Otherwise it remembers the selected window and
    // selects window 0 until the scope ends.
    explicit HostWindow(SDKDriverBaseC& driver) : m_tag(driver.WindowTag()) {
        if (m_tag) {
            m_saved = m_tag->GetLong(0);
            m_tag->SetLong(0, 0);
        }
    }
    // Restores the selection when the scope is left by an exception too, which matters because the
    // scan methods report their states by throwing.
    ~HostWindow() {
        if (m_tag) m_tag->SetLong(0, m_saved);
    }
    // A copy would restore the selection a second time, possibly after the host had selected
    // another window.
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

private:
    SDKTagBaseC* m_tag;
    std::int32_t m_saved = 0;
};

}  // namespace

void SDKTestDriverC::ScanBatchStart(std::uint32_t) {
    // Only the page count starts afresh. m_sheets is left alone, so sheets remaining from an
    // earlier batch are scanned in this one.
    m_page = 0;
    if (m_sheets.load() <= 0) throw PIX_ERR_NOPAGE;
}

void SDKTestDriverC::ScanPageStart(std::uint32_t) {
    // Checked again for each page, as ScanPageFinish and a played fault lower the count during the
    // batch.
    if (m_sheets.load() <= 0) throw PIX_ERR_NOPAGE;
    m_offset = 0;
    // The size is fixed here for the whole page, so a tag changed while the page is being read
    // does not move its end.
    m_pageBytes = PageBytes();
}

void SDKTestDriverC::ScanForwardTags(std::uint32_t flags) {
    {
        // The inner block gives the host its window back before the fault tags are read and before
        // the fault is thrown.
        HostWindow window(*this);
        SDKDriverBaseC::ScanForwardTags(flags);
    }
    const std::int32_t faultPage = GetTagByID(kTagTestFaultPage).GetLong(0);
    // m_page counts finished pages from 0 while the tag counts from 1: fault page 3 strikes when
    // m_page is 2, after two whole pages. The value 0 turns the fault off.
    if (faultPage > 0 && m_page + 1 == faultPage) {
        // Empties the feeder, so a page or batch started after the fault reports that there is no
        // page until TestSheets is set again.
        m_sheets = 0;
        // The cast fixes the thrown type as int, since a catch clause does not convert between
        // integer types.
        throw static_cast<int>(GetTagByID(kTagTestFaultCode).GetLong(0));
    }
}

// Reads width, length, bits per sample and samples per pixel by their TIFF tag numbers, for window
// 0. Each row is padded to whole bytes: 64 pixels of 1 bit take (64 + 7) / 8 = 8 bytes, 65 pixels
// take 9. The default page of 64 x 48 is thus 384 bytes in black and white and 9216 in 24-bit
// colour.
std::int64_t SDKTestDriverC::PageBytes() {
    HostWindow window(*this);
    const std::int64_t width = GetTagByID(256).GetLong(0);
    const std::int64_t length = GetTagByID(257).GetLong(0);
    const std::int64_t bits = GetTagByID(258).GetLong(0) * GetTagByID(277).GetLong(0);
    return (width * bits + 7) / 8 * length;
}

// Delivers at most 65536 bytes per call. A page of 70000 bytes gives 65536 and returns normally,
// then gives 4464 and throws PIX_ERR_ENDZONE. The caller must therefore look at *data even when
// that error arrives. For a page of 0 bytes *data is not touched and the error comes at once.
void SDKTestDriverC::ScanReadData(SDKMsgC** data, std::uint32_t) {
    constexpr std::int64_t kChunk = 0x10000;
    // Tested before anything is made, so a cancelled call leaves no message behind and does not
    // move m_offset.
    if (m_bCancel) throw PIX_ERR_CANCEL;
    // The minimum is taken in 64 bits, so the result is at most 65536 and fits the narrower type
    // even for a very large page.
    const auto n = static_cast<std::int32_t>(std::min(kChunk, m_pageBytes - m_offset));
    if (n > 0) {
        SDKMsgDataVarC* message = SDKMsgDataVarC::Create(n);
        unsigned char* out = message->GetData();
        for (std::int32_t i = 0; i < n; ++i) out[i] = PageByte(m_page, m_offset + i);
        m_offset += n;
        *data = message;
    }
    if (m_offset >= m_pageBytes) throw PIX_ERR_ENDZONE;  // the last part comes with the end
}

void SDKTestDriverC::ScanPageFinish(std::uint32_t) {
    // Neither m_sheets nor m_page changes in this case, so the next ScanPageStart begins the same
    // page again with the same bytes.
    if (m_offset < m_pageBytes) return;  // not read to its end: the sheet stays
    --m_sheets;
    ++m_page;
    m_pageBytes = 0;
    m_offset = 0;
    const std::int32_t stopPage = GetTagByID(kTagTestStopPage).GetLong(0);
    // Ends the batch by a flag and throws nothing, after the page is counted: with 5 sheets and
    // stop page 2, two pages are delivered and 3 sheets stay for the next batch. A played fault,
    // by contrast, empties the feeder.
    if (stopPage > 0 && m_page == stopPage) m_bContinueBatch = false;
}

}  // namespace sdktest
