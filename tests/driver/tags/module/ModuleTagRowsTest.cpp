// Every setting with an identifier, as the model's tag tables describe it, through the host's own
// messages to the driver module: its type, the kind of its choice (any value, list, single value
// or range), the number of items where the table fixes it, its default, and whether the settings
// text keeps it. The rows are written down from the tables, not taken from the code.
//
// A setting that is unavailable answers its disabled choice, the single value it reports while
// unavailable; a row that names that value accepts it in place of the table's choice.

#include <gtest/gtest.h>
#include <windows.h>

#include <climits>
#include <cstdint>
#include <set>
#include <string>

#include "host/IsisHost.h"
#include "testsupport/DriverSettings.h"
#include "testsupport/SettingsInMemory.h"

namespace {

using host::IsisHost;

constexpr std::uint32_t kGetChoiceCount = 1040, kGetChoiceLong = 1041, kGetChoiceRational = 1042;
constexpr std::uint32_t kGetChoiceAscii = 1043, kGetChoiceFlags = 1045;
constexpr std::uint32_t kGetType = 834, kGetLongDefault = 816, kSaveFileEx = 840;
constexpr std::uint32_t kGetTwainInfo = 789;
constexpr std::int32_t kFlagAny = 0x80000, kFlagList = 0x40000, kFlagRange = 0x20000;
constexpr std::uint16_t kStepItem = 0xFFFD, kLastItem = 0xFFFE;
constexpr std::int32_t kErrParam = -4501;
constexpr std::int32_t kNone = INT_MIN;  // no value given for this column

enum Type : std::uint16_t { kAscii = 2, kLong = 4, kRational = 5 };

/// The kind of choice a table row names. A list refuses the step item; a single value answers
/// it with its value. Where the table names two kinds (one of them in some states), either holds.
enum class Kind { Any, List, One, Range, ListOrOne, RangeOrOne, RangeOrList, Unchecked };

struct Row {
    std::uint16_t id;
    const char* name;
    Type type;
    bool saved;
    Kind kind;
    std::int32_t count = kNone;     // items, where the table fixes them
    std::int32_t def = kNone;       // default, for numbers the table gives
    std::int32_t disabled = kNone;  // the value while unavailable
};

using K = Kind;

// clang-format off
const Row kRows[] = {
    // scan control and windows
    {1536, "Configurations", kAscii, false, K::List, 1},
    {1537, "Config_1", kAscii, false, K::List},
    {1290, "ScannerID", kAscii, false, K::Any},
    {1538, "DefaultPageSize", kAscii, false, K::List},
    {1283, "Feeder", kLong, false, K::One, 1},
    {1300, "ScanType", kLong, true, K::List, 3, kNone, 3},
    {5363, "TwainScanMode", kLong, true, K::One, 1, 0},
    {5361, "NopageTimeout", kLong, true, K::Range, kNone, 250},
    {1284, "MaxPages", kLong, false, K::List, 1, 50},
    {1293, "ScanAhead", kLong, true, K::List, 2, 0},
    {1404, "ScanAheadMaxPages", kLong, false, K::Range, 51, 0},
    {1301, "ScanAheadPages", kLong, false, K::Any},
    {1690, "Window", kLong, false, K::Range, 5, 0},
    {1709, "SubWindow", kLong, false, K::List, 1, 0},
    {1711, "SubWindowCount", kLong, true, K::Range, 1, 0},
    // this model's window counts are fixed: the driver answers a host's query of them with 1
    {1708, "WindowCountFront", kLong, false, K::Range, kNone, 1},
    {1707, "WindowCountBack", kLong, false, K::Range, kNone, 1},
    // resolution and geometry
    {1294, "PageSize", kAscii, true, K::List},
    {282, "XResolution", kRational, true, K::RangeOrList},
    {283, "YResolution", kRational, true, K::RangeOrList},
    {275, "ScanOrientation", kLong, true, K::One, 1, 1},  // this model: the one value 1
    {276, "DataOrientation", kLong, true, K::List, 4, 1},
    {286, "XPosition", kLong, false, K::Unchecked},
    {287, "YPosition", kLong, false, K::Unchecked},
    {256, "ImageWidth", kLong, false, K::Unchecked},
    {257, "ImageLength", kLong, false, K::Unchecked},
    // image format
    {277, "SamplesPerPixel", kLong, true, K::ListOrOne},
    {258, "BitsPerSample", kLong, true, K::ListOrOne},
    {262, "PhotoMetric", kLong, true, K::Unchecked},
    {5412, "ScanBitsPerPixel", kLong, true, K::ListOrOne},
    {5371, "ModeLimit", kLong, false, K::Any, kNone, 0},
    {259, "Compression", kLong, false, K::List, 1, 1},
    {1292, "KFactor", kLong, false, K::Range, 256, 4, 4},
    {284, "PlanarConfiguration", kLong, false, K::ListOrOne, kNone, kNone, 1},
    {266, "FillOrder", kLong, false, K::One, 1, 1},
    {1280, "Dither", kAscii, true, K::List, 2},  // "None", "Error Diffusion"
    {4159, "ColorReductMethod", kLong, true, K::RangeOrOne, kNone, kNone, 0},
    {320, "ColorMap", kLong, true, K::Unchecked},
    // brightness and contrast
    {1282, "Brightness", kLong, false, K::RangeOrOne},
    {1281, "Contrast", kLong, false, K::RangeOrOne},
    // preview and host interaction
    {5373, "PreviewResolution", kRational, false, K::One, 1},
    {5411, "PreviewMode", kLong, true, K::One, 1, 0},
    {1681, "PreviewCallback", kLong, false, K::Any},
    // this driver names a more-settings dialog and holds "EXTENDEDDIALOG" in US English
    {1298, "MoreSettings", kLong, false, K::One, 1, 1},
    {1680, "ExtendedDialog", kLong, false, K::One, 1, 1},
    {1299, "YieldProc", kLong, false, K::Any},
    {5374, "UseOldAffects", kLong, false, K::List, 2, 1},
    {1287, "Bufsize", kLong, false, K::List, 1, 8192},
    {1285, "MaxTime", kLong, false, K::List, 1, 1500},
    {1288, "Bell", kLong, false, K::List, 1, 0},
    {5632, "DisableTimer", kLong, false, K::List, 2, 0},
    // document place and feeding
    {2175, "TwainScanTypeAuto", kLong, false, K::One, 1, 0},
    {2177, "TwainDocumentPlace", kLong, false, K::One, 1, 2},
    {4193, "ManualFeedEx", kLong, false, K::List, 3, 0},  // a host knows 2140 as 4193
    // blank page skip
    {5440, "TagBlankSkip", kLong, true, K::List, 2, 0, 0},
    {1916, "TagBlankSkipMode", kLong, true, K::One, 1, 1, 0},  // this model: the one value 1
    {1793, "BlankSkipCompatible", kLong, false, K::List, 2, 0, 0},
    {5441, "BlankSkipSlice", kRational, true, K::Range},
    {1794, "BlankSkipSliceCompatible", kLong, false, K::Range, kNone, 2, 2},
    {1917, "BlankSkipSliceNew", kLong, true, K::Range, kNone, 10, 0},
    // scan side, job separation, scan wait, partition and counters
    {1797, "ReverseScanType", kLong, true, K::List, 2, 0, 0},
    {1448, "JobSepDetected", kLong, false, K::List, 2, 0},
    {1447, "DetectJobSep", kLong, true, K::List, 2, 0, 0},
    {1792, "TagScanWait", kLong, true, K::Range, kNone, 0, 0},
    {1803, "TagBatchPartition", kLong, true, K::List, kNone, 0, 0},
    {5336, "AutoNewFile", kLong, false, K::List, kNone, 0, 0},
    {1829, "TagScannedPageCount", kLong, false, K::Range, kNone, 0},
    {1830, "TagFeedCount", kLong, false, K::Range, kNone, 0},
    // feeder alignment, orientation, double feed
    {2143, "FeederAlignment", kLong, false, K::One, 1, 2},
    {1843, "DuplexOrientation", kLong, true, K::List, 2, 1, 1},
    {5318, "DetectDoubleFeedThickness", kLong, true, K::List, 2, 0, 0},
    {1844, "DetectDoubleFeedUltrasonic", kLong, true, K::List, 2, 0, 0},
    {1845, "DetectStaple", kLong, true, K::List, 2, 0, 0},
    {5319, "DetectDoubleFeedLength", kLong, true, K::List, 2, 0, 0},
    {5337, "VerifyCount", kLong, true, K::List, 2, 0, 0},
    {1837, "DocumentDetected", kLong, false, K::List, 2, 0},
    // deskew, feeder limits, feed mode, page type
    {1110, "AutoDeskew", kLong, true, K::List, 2, 0, 0},
    {1885, "ScanMixture", kLong, false, K::List, 2, kNone, 1},
    {1887, "FeederMaxWidth", kLong, false, K::One, 1},
    {5045, "FeederMaxLength", kLong, false, K::One, 1},
    {1881, "FeederJamless", kLong, true, K::List, 3, 0, 0},
    {1882, "TransferMode", kLong, false, K::List, 2, 0, 0},
    {5284, "FeederPauseType", kLong, false, K::One, 1, 1},
    {5792, "DetectPageType", kLong, true, K::List, 2, 0, 0},
    {1924, "TwainDetectPageType", kLong, false, K::List, 2, 0, 0},
    {1922, "DetectPageTypeAmount", kLong, true, K::Range, kNone, kNone, 2},
    {1921, "DetectPageTypeThreshold", kLong, true, K::Range, kNone, kNone, 2},
    // gamma
    {1387, "GammaGrayFront", kLong, true, K::Range, 256, 0},
    {1801, "GammaGrayBack", kLong, true, K::Range, 256, 0},
    {1371, "GammaGrayLength", kLong, true, K::List, 1, 256},
    {1384, "GammaRedFront", kLong, true, K::Range, 256, 0},
    {1385, "GammaGreenFront", kLong, true, K::Range, 256, 0},
    {1386, "GammaBlueFront", kLong, true, K::Range, 256, 0},
    {1798, "GammaRedBack", kLong, true, K::Range, 256, 0},
    {1799, "GammaGreenBack", kLong, true, K::Range, 256, 0},
    {1800, "GammaBlueBack", kLong, true, K::Range, 256, 0},
    {1368, "GammaRedLength", kLong, true, K::List, 1, 256},
    {1369, "GammaGreenLength", kLong, true, K::List, 1, 256},
    {1370, "GammaBlueLength", kLong, true, K::List, 1, 256},
    {1295, "Gamma", kLong, true, K::List, 2, 0},
    // page size, auto size, margin, border, rotation
    {1403, "TagAutoSize", kLong, true, K::List, 2, 0, 0},
    {1839, "TagAutoSizeMedthod", kLong, true, K::List, 2, 1, 1},
    {1842, "TagAutoSizeOption", kLong, true, K::List, 2, kNone, 0},
    {2121, "PageSizeEx", kAscii, false, K::List},
    {5316, "Margin", kLong, true, K::List, 2, 1, 0},
    {5317, "Marginmm", kLong, true, K::Range, 21, 0, 0},
    {1811, "BorderMode", kLong, false, K::List, 4, 0, 0},
    {1831, "TagSpreadSize", kLong, true, K::List, 2, 0, 0},
    {1840, "RecognizeDirection", kLong, true, K::List, 2, 0, 0},
    {1841, "RecognizedAngle", kLong, false, K::List, 5, 1},
    {2164, "PageSizeLegal", kLong, false, K::List, 2, 0},
    {2165, "PageSizeRotated", kLong, false, K::List, 2, 0, 0},
    {1791, "LastPageSide", kLong, false, K::List, 2, 0},
    // noise removal, deskew, crop and edge
    {5144, "TagGomiErase", kLong, true, K::List, 2, 0, 0},
    {5145, "TagNotchErase", kLong, true, K::List, 2, 0, 0},
    {1819, "MedianFilter", kLong, true, K::List, 2, 0},
    {4176, "VlmDeskew", kLong, true, K::List, 2, 0, 0},
    {2166, "DeskewCompatible", kLong, false, K::List, 2, 0, 0},
    {1821, "CropDetect", kLong, true, K::List, 2, 0},
    {4194, "CropMethod", kLong, true, K::List, 1, 0},
    {5141, "EdgeEmphasis", kLong, true, K::List, 2, 1, 0},
    {5142, "EdgeEmphasisIntensity", kLong, true, K::Range, 5, 3, 3},
    {5143, "AEAdjustment", kLong, true, K::Range, 1, 0, 0},
    // text enhancement
    {4880, "FilterTextEnhancedEx", kLong, false, K::List, 2, 0, 0},
    {1848, "FilterTextEnhancedMode", kLong, true, K::List, 2, 1, 0},
    {5146, "FilterIncreaseThinLine", kLong, true, K::List, 2, 0, 0},
    {1850, "TextEnhanceBrightness", kLong, true, K::Range, 255, 128, 128},
    {1902, "TextEnhanceContrast", kLong, true, K::Range, 255, 128, 128},
    {5149, "FilterAsc", kLong, false, K::List, 2, 0, 0},
    {1851, "FilterAscBrightness", kLong, false, K::Range, 9, 5, 0},
    // colour enhancement, image quality, drop-out
    {1828, "FilterEnhancedColor", kLong, false, K::List, 2, 0, 0},
    {1891, "TagDeleteHole", kLong, true, K::List, 2, 0, 0},
    {4737, "TagImageQuality", kLong, true, K::List, kNone, kNone, 0},
    {4189, "TagMoireRemove", kLong, true, K::List, kNone, 1, 1},
    {1918, "TransparentAndGroundColorRemoveEnable", kLong, true, K::List, 2, 0, 0},
    {1919, "TransparentAndGroundColorRemoveManual", kLong, true, K::Range, 7, 4, 4},
    {1823, "ColorEmphasis", kLong, true, K::List, 2, 0, 0},
    {1410, "DropOut", kLong, true, K::List, 4, 0, 0},
    {1886, "EmbossEnhance", kLong, false, K::List, 2, 0, 0},
    {1892, "DropOutRGB", kLong, true, K::Any, kNone, 0, 0},
    {1893, "DropOutRange", kLong, true, K::Range, 177, 40, 0},
    {4736, "TransparencyType", kLong, true, K::List, 2, 0, 0},
    // units, modes, panel
    {296, "Units", kLong, true, K::List, 3},
    {1816, "OptionUnit", kLong, false, K::Any, kNone, 0},
    {1880, "ModeEx", kLong, false, K::List, kNone, 0x110000, 0},
    {2120, "LastError", kLong, false, K::Any, kNone, 0},
    {1804, "PanelType", kLong, true, K::List, 1, 2},
    {1805, "PanelMode", kLong, true, K::List, 2, 1},
    {1806, "PrescanMode", kLong, true, K::List, 4, 1, 0},
    {1807, "TagPreScan", kLong, true, K::List, kNone, kNone, 0},
    {1817, "ScannerProductInfo", kAscii, false, K::Any},
    {1818, "ScannerButton", kLong, false, K::List, 4, 0, 0},
    {2141, "DriverIcon16", kLong, false, K::List, 1},
    {2142, "DriverIcon32", kLong, false, K::List, 1},
    {2152, "StartButtonColor", kLong, false, K::List, 2, 1},
    {2153, "PanelStatusText", kAscii, false, K::Any},
    // counters, JPEG, the TWAIN side and the driver's own channels
    {1846, "ScannerPanelCounter", kLong, false, K::Range, kNone, 0, 0},
    {1847, "ScannerTotalCounter", kLong, false, K::Range, kNone, 0, 0},
    {4992, "JpegCompressionFactor", kLong, false, K::Range, kNone, 75},
    {2172, "TwainJpegQuality", kLong, false, K::Range, kNone, 75},
    {1923, "TransferHighJpegQuality", kLong, true, K::Range, kNone, 75},
    {2171, "TwainBatchsepDlg", kLong, false, K::Any, kNone, 0, 0},
    {2173, "TwainBrightness", kRational, false, K::Range},
    {5782, "TwainMultistream", kLong, false, K::One, 1, kNone, 0},
    {2176, "TwainYieldProc", kLong, false, K::Any, kNone, 0},
    {1889, "WindowIndexedTags", kLong, false, K::Any},
    {1890, "DisableTags", kLong, false, K::Any, kNone, 0},
    {1883, "CustomDialog", kLong, false, K::Any, kNone, 0},
    {1879, "ExtendedTag", kLong, false, K::Any, kNone, 0},
};
// clang-format on

/// Settings without an identifier, which a host cannot name: whether the settings text keeps them.
struct NamedRow {
    const char* name;
    bool saved;
};

// clang-format off
const NamedRow kNamedRows[] = {
    {"BrightnessAuto", true}, {"BrightnessManual", true}, {"ContrastAuto", true},
    {"ContrastManual", true}, {"PreviewSpeed", true}, {"DocumentPlace", true},
    // kept with the settings, so that a restored duplex scan is one again
    {"ScanningSide", true},
    {"ScanAheadEx", false}, {"ManualFeedDlg", false}, {"FeedOption", true},
    {"NotSeparateButton", true}, {"TagReadPage", false}, {"ScanSide", false},
    {"TwainScanModeEx", false}, {"FrontBack", false}, {"TagScanWaitDlg", false},
    {"TagBatchPartitionEx", false},
    {"BrightnessManualFront", false}, {"BrightnessAutoFront", false}, {"BrightnessFront", false},
    {"BrightnessBackEnabled", true}, {"BrightnessManualBack", true}, {"BrightnessAutoBack", true},
    {"BrightnessBack", false}, {"ContrastManualFront", false}, {"ContrastAutoFront", false},
    {"ContrastFront", false}, {"ContrastBackEnabled", true}, {"ContrastManualBack", true},
    {"ContrastAutoBack", true}, {"ContrastBack", false}, {"ContrastAutoUser", false},
    {"ContrastManualUser", false}, {"ContrastUser", false},
};
// clang-format on

/// The first and the last item of the choices whose tables give them, by identifier.
struct Ends {
    std::uint16_t id;
    std::int32_t first, last;
};

// clang-format off
const Ends kEnds[] = {
    {1300, 0, 4}, {5363, 0, 0}, {5361, 100, 32000}, {1284, 50, 50}, {1293, 0, 1}, {1404, 0, 50},
    {1690, -2, 2}, {1709, 0, 0}, {1711, 0, 0}, {1292, 0, 255}, {266, 1, 1}, {5411, 0, 0},
    {5374, 0, 1}, {1287, 8192, 8192}, {1285, 1500, 1500}, {1288, 0, 0}, {5632, 0, 1},
    {2175, 0, 0}, {2177, 2, 2}, {5440, 0, 1}, {1916, 1, 1}, {1793, 0, 1}, {1917, 0, 100},
    {1797, 0, 1}, {1448, 0, 1}, {1792, 0, 60}, {1829, 0, 2147483647}, {1830, 0, 2147483647},
    {1843, 1, 2}, {5318, 0, 1}, {1844, 0, 1}, {1845, 0, 1}, {5319, 0, 1}, {5337, 0, 1},
    {1837, 0, 1}, {1110, 0, 1}, {1885, 0, 1}, {1881, 0, 2}, {1882, 0, 1}, {5284, 1, 1},
    {5792, 0, 1}, {1924, 0, 1}, {1387, 0, 255}, {1801, 0, 255}, {1371, 256, 256},
    {1384, 0, 255}, {1385, 0, 255}, {1386, 0, 255}, {1798, 0, 255}, {1799, 0, 255},
    {1800, 0, 255}, {1368, 256, 256}, {1369, 256, 256}, {1370, 256, 256}, {1295, 0, 1},
    {1403, 0, 1}, {1839, 1, 2}, {1842, 0, 1}, {5316, 0, 1}, {5317, -10, 10}, {1811, 0, 3},
    {1831, 0, 1},
    {1840, 0, 1}, {1841, 0, 4}, {2164, 0, 1}, {2165, 0, 1}, {1791, 0, 1}, {5144, 0, 1},
    {5145, 0, 1}, {1819, 0, 1}, {4176, 0, 1}, {2166, 0, 1}, {1821, 0, 2}, {4194, 0, 0},
    {5141, 0, 1}, {5142, 1, 5}, {5143, 0, 0}, {4880, 0, 1}, {5146, 0, 1}, {1850, 1, 255},
    {1902, 1, 255},
    {5149, 0, 1}, {1851, 1, 9}, {1828, 0, 1}, {1891, 0, 1}, {1918, 0, 1}, {1919, 1, 7},
    {1893, 6, 358}, {4736, 0, 1}, {296, 0, 2}, {1806, 0, 3}, {1818, 0, 3}, {2152, 1, 2},
    {275, 1, 1}, {276, 1, 4}, {1823, 0, 1}, {1410, 0, 3}, {1804, 2, 2}, {1805, 0, 1}, {4193, 0, 3}, {1447, 0, 2},
    {1848, 1, 3},
    {1805, 0, 1}, {1847, 0, 2147483647}, {4992, 0, 100}, {2172, -3, 100}, {1923, 0, 100},
};
// clang-format on

/// The TWAIN capability code each setting reports to the TWAIN data source; every other
/// setting reports 0.
struct TwainCode {
    const char* name;
    std::int32_t code;
};

// clang-format off
const TwainCode kTwainCodes[] = {
    {"TagAutoSize", 0x8000}, {"TagBlankSkip", 0x8001}, {"BlankSkipSliceCompatible", 0x8002},
    {"ManualFeedEx", 0x8003}, {"TagScanWait", 0x8004}, {"Margin", 0x8006}, {"Marginmm", 0x8007},
    {"DropOut", 0x8008}, {"EdgeEmphasisIntensity", 0x8009}, {"TagGomiErase", 0x800B},
    {"TagNotchErase", 0x800C}, {"VlmDeskew", 0x800D}, {"ReverseScanType", 0x800E},
    {"TagBatchPartition", 0x800F}, {"EdgeEmphasis", 0x8011}, {"LastError", 0x8012},
    {"JobSepDetected", 0x8013}, {"AEAdjustment", 0x8014}, {"PanelType", 0x8015},
    {"PanelMode", 0x8016}, {"PrescanMode", 0x8017}, {"TagPreScan", 0x8018},
    {"BlankSkipSlice", 0x801A}, {"CropDetect", 0x8025}, {"CropMethod", 0x8026},
    {"FilterTextEnhancedEx", 0x8029}, {"MedianFilter", 0x802B}, {"BorderMode", 0x8031},
    {"ColorEmphasis", 0x8032}, {"FilterEnhancedColor", 0x8033}, {"Window", 0x8034},
    {"TagScannedPageCount", 0x8035}, {"TagFeedCount", 0x8036}, {"TagSpreadSize", 0x8037},
    {"RecognizeDirection", 0x803B}, {"TagAutoSizeMedthod", 0x803C}, {"DuplexOrientation", 0x803D},
    {"DetectDoubleFeedThickness", 0x803E}, {"DetectDoubleFeedLength", 0x803F},
    {"DetectDoubleFeedUltrasonic", 0x8040}, {"FilterIncreaseThinLine", 0x8041},
    {"DetectStaple", 0x8042}, {"VerifyCount", 0x8043}, {"StartButtonColor", 0x8044},
    {"PanelStatusText", 0x8045}, {"WindowCountFront", 0x8049}, {"WindowCountBack", 0x804A},
    {"TagAutoSizeOption", 0x804C}, {"PageSizeLegal", 0x804F}, {"PageSizeRotated", 0x8050},
    {"ScannerPanelCounter", 0x8052}, {"ScannerTotalCounter", 0x8053}, {"PageSizeEx", 0x8055},
    {"AutoDeskew", 0x8056}, {"TextEnhanceBrightness", 0x8057}, {"FilterAsc", 0x8058},
    {"FilterAscBrightness", 0x8059}, {"TwainBatchsepDlg", 0x805A}, {"ScanMixture", 0x805B},
    {"EmbossEnhance", 0x805C}, {"FilterTextEnhancedMode", 0x805D}, {"TwainScanTypeAuto", 0x805E},
    {"TwainYieldProc", 0x8061}, {"TwainDocumentPlace", 0x8062}, {"DisableTags", 0x8064},
    {"TagDeleteHole", 0x8065}, {"DropOutRGB", 0x8066}, {"DropOutRange", 0x8067},
    {"FeederJamless", 0x8068}, {"DataOrientation", 0x8069}, {"TransferMode", 0x806A},
    {"TextEnhanceContrast", 0x806B}, {"TwainDetectPageType", 0x806C},
    {"DetectPageTypeAmount", 0x806E}, {"DetectPageTypeThreshold", 0x806F},
    {"TagMoireRemove", 0x8070}, {"TagBlankSkipMode", 0x8075}, {"BlankSkipSliceNew", 0x8076},
    {"TransparentAndGroundColorRemoveEnable", 0x8077},
    {"TransparentAndGroundColorRemoveManual", 0x8078}, {"TagImageQuality", 0x8079},
    {"TransferHighJpegQuality", 0x807A}, {"NopageTimeout", 0x18019}, {"OptionUnit", 0x18028},
    {"ScannerButton", 0x1802A}, {"DriverIcon16", 0x1802D}, {"DriverIcon32", 0x1802E},
    {"DocumentDetected", 0x18051}, {"FeederMaxWidth", 0x1805F}, {"FeederMaxLength", 0x18060},
    {"LastPageSide", 0x18063}, {"TwainJpegQuality", 0x201153}, {"FeederAlignment", 0x50102D},
    {"DeskewCompatible", 0x701151}, {"TwainBrightness", 0x801123},
};
// clang-format on

std::int32_t Word(const void* p) {
    return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(p));
}

std::int32_t Param(std::uint16_t tag, std::uint16_t index) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(index) << 16 | tag);
}

/// The step item of the tag's choice: its value, or the driver error it answers.
struct StepAnswer {
    bool answered = false;
    std::int32_t value = 0;  // the item as a number, for a long or a rational
    std::int32_t error = 0;
};

StepAnswer AskStep(IsisHost& host, const Row& row) {
    StepAnswer answer;
    std::int32_t words[2] = {};
    char text[1024] = {};
    std::int32_t result = 0;
    switch (row.type) {
    case kLong:
        result = host.Send(kGetChoiceLong, Param(row.id, kStepItem), Word(words));
        break;
    case kRational:
        result = host.Send(kGetChoiceRational, Param(row.id, kStepItem), Word(words));
        break;
    case kAscii:
        result = host.Send(kGetChoiceAscii, Param(row.id, kStepItem), Word(text));
        break;
    }
    if (result < 0) {
        answer.error = IsisHost::Code(result);
    } else {
        answer.answered = true;
        answer.value = row.type == kRational && words[1] ? words[0] / words[1] : words[0];
    }
    return answer;
}

/// The tag names that the settings text keeps.
std::set<std::string> SavedNames(IsisHost& host) {
    testsupport::SettingsInMemory().clear();
    EXPECT_EQ(host.Send(kSaveFileEx, testsupport::SaveToMemoryWord(), 0), 0);
    std::set<std::string> names;
    for (const auto& [key, value] : testsupport::SettingsInMemory()) {
        std::string name = key;
        if (const auto at = name.find_first_of("(."); at != std::string::npos) name.erase(at);
        names.insert(name);
    }
    return names;
}

}  // namespace

TEST(ModuleTagRows, EachSettingAnswersAsItsTableRowSays) {
    ASSERT_TRUE(testsupport::NameTheScanner());
    IsisHost host{L"QX410.pxn"};
    ASSERT_TRUE(host.Loaded());
    ASSERT_GE(host.Open(), 0);
    ASSERT_GE(host.Start(), 0);
    const std::set<std::string> saved = SavedNames(host);
    std::set<std::uint16_t> listed;
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        listed.insert(row.id);
        std::uint16_t type = 0;
        if (host.Send(kGetType, row.id, Word(&type)) < 0) {
            ADD_FAILURE() << "no tag " << row.id;
            continue;
        }
        EXPECT_EQ(type, row.type);
        EXPECT_EQ(saved.count(row.name) == 1, row.saved) << "saved";
        if (row.kind == Kind::Unchecked) continue;

        // The count first: it also ends Config_1's acceptance of any text.
        std::uint16_t count = 0;
        ASSERT_GE(host.Send(kGetChoiceCount, row.id, Word(&count)), 0);
        std::int32_t flags = 0;
        ASSERT_GE(host.Send(kGetChoiceFlags, row.id, Word(&flags)), 0);
        const StepAnswer step = AskStep(host, row);
        const bool isAny = flags == kFlagAny;
        const bool isRange = flags == kFlagRange;
        const bool isList = flags == kFlagList && !step.answered;
        const bool isOne = flags == kFlagList && step.answered && count == 1;
        EXPECT_TRUE(isAny || isRange || isList || isOne)
            << "flags 0x" << std::hex << flags << std::dec << ", " << count << " items";
        if (flags == kFlagList && !step.answered) {
            EXPECT_EQ(step.error, kErrParam);
        }
        // Unavailable, it answers the single value it reports while unavailable.
        const bool disabledChoice =
            row.disabled != kNone && isOne && row.type == kLong && step.value == row.disabled;
        bool kindHolds = false;
        switch (row.kind) {
        case Kind::Any:
            kindHolds = isAny;
            break;
        case Kind::List:
            kindHolds = isList;
            break;
        case Kind::One:
            kindHolds = isOne;
            break;
        case Kind::Range:
            kindHolds = isRange;
            break;
        case Kind::ListOrOne:
            kindHolds = isList || isOne;
            break;
        case Kind::RangeOrOne:
            kindHolds = isRange || isOne;
            break;
        case Kind::RangeOrList:
            kindHolds = isRange || isList;
            break;
        case Kind::Unchecked:
            kindHolds = true;
            break;
        }
        EXPECT_TRUE(kindHolds || disabledChoice)
            << "flags 0x" << std::hex << flags << std::dec << ", " << count << " items, step "
            << (step.answered ? "answered " + std::to_string(step.value) : "refused");
        if (disabledChoice) continue;
        for (const Ends& ends : kEnds) {
            if (ends.id != row.id) continue;
            std::int32_t first = 0, last = 0;
            EXPECT_GE(host.Send(kGetChoiceLong, Param(row.id, 0), Word(&first)), 0);
            EXPECT_GE(host.Send(kGetChoiceLong, Param(row.id, kLastItem), Word(&last)), 0);
            EXPECT_EQ(first, ends.first) << "first item";
            EXPECT_EQ(last, ends.last) << "last item";
        }
        if (row.count != kNone) {
            EXPECT_EQ(count, row.count) << "items";
        }
        if (row.def != kNone && row.type == kLong) {
            std::int32_t def = 0;
            ASSERT_GE(host.Send(kGetLongDefault, row.id, Word(&def)), 0);
            EXPECT_EQ(def, row.def) << "default";
        }
    }
    for (const NamedRow& row : kNamedRows) {
        EXPECT_EQ(saved.count(row.name) == 1, row.saved) << row.name << " saved";
    }
    // The driver answers no identifier that the tables do not list.
    for (std::uint32_t id = 1; id < 0x10000; ++id) {
        std::uint16_t type = 0;
        if (host.Send(kGetType, static_cast<std::int32_t>(id), Word(&type)) < 0) continue;
        EXPECT_EQ(listed.count(static_cast<std::uint16_t>(id)), 1u) << "tag " << id;
    }
}

// The TWAIN information word of every setting with an identifier: the code its table gives, 0 for
// every one it leaves without. A host's first question for a TWAIN word marks it as the TWAIN
// source, so this comes after the other rows' checks.
TEST(ModuleTagRows, EachSettingReportsItsTwainCode) {
    ASSERT_TRUE(testsupport::NameTheScanner());
    IsisHost host{L"QX410.pxn"};
    ASSERT_TRUE(host.Loaded());
    ASSERT_GE(host.Open(), 0);
    ASSERT_GE(host.Start(), 0);
    for (const Row& row : kRows) {
        std::int32_t expected = 0;
        for (const TwainCode& twain : kTwainCodes)
            if (std::string(twain.name) == row.name) expected = twain.code;
        std::int32_t code = -1;
        ASSERT_GE(host.Send(kGetTwainInfo, row.id, Word(&code)), 0) << row.name;
        EXPECT_EQ(code, expected) << row.name;
    }
}

// A failed message leaves its code in LastError for the host to read; a message that succeeds
// leaves it as it was.
TEST(ModuleTagRows, LastErrorHoldsTheCodeOfTheLastFailedMessage) {
    constexpr std::uint16_t kLastError = 2120, kPrescanMode = 1806;
    ASSERT_TRUE(testsupport::NameTheScanner());
    IsisHost host{L"QX410.pxn"};
    ASSERT_TRUE(host.Loaded());
    ASSERT_GE(host.Open(), 0);
    ASSERT_GE(host.Start(), 0);
    std::int32_t value = 1;
    ASSERT_EQ(host.GetLong(kLastError, value), 0);
    EXPECT_EQ(value, 0);
    // A list has no step item.
    std::int32_t words[2] = {};
    ASSERT_EQ(
        IsisHost::Code(host.Send(kGetChoiceLong, Param(kPrescanMode, kStepItem), Word(words))),
        kErrParam);
    ASSERT_EQ(host.GetLong(kLastError, value), 0);
    EXPECT_EQ(value, kErrParam);
    ASSERT_EQ(host.GetLong(kPrescanMode, value), 0);
    ASSERT_EQ(host.GetLong(kLastError, value), 0);
    EXPECT_EQ(value, kErrParam);
}
