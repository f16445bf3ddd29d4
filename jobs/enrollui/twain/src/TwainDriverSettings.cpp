// The TWAIN driver object's scan settings: the system's setting codes translated into the source's
// capabilities, and the choice lists that the owner shows.
#include <mbstring.h>

#include <algorithm>
#include <cstring>

#include "enrollui/twain/ScanLog.h"
#include "enrollui/twain/TwainDriver.h"

namespace lmr {
namespace {

// Translates the owner's setting codes into capability calls on the source, reads them back as
// codes, and builds the choice lists with the position of the current choice. Many capabilities
// depend on another one, so several readers switch the pixel type, feeder or window for a moment
// and then put it back. The lists that cover every image type or feeder do this for each entry in
// turn. GetScannerSupportedItems runs all the queries between saving and restoring the driver
// settings and keeps the results in m_choices until ResetSupportedItems clears them.
constexpr int kFeederOneSided = 0;
constexpr int kFeederTwoSided = 1;
constexpr int kFeederFlatbed = 2;
constexpr int kFeederAutomatic = 4;
constexpr int kFeederBlankSkipMode = 8;
constexpr int kResolutionStep = 50;
// Ends each feeder's group in GetEnumJobControlAll. A zero could not do so, because 0 is itself a
// job control value in TWAIN.
constexpr int kListEnd = 0xFFFF;
// Bounds the list that GetEnumResolution builds from a range, however wide a range the source
// reports.
constexpr std::size_t kMostResolutions = 1000;
constexpr std::size_t kTagTextMost = 2048;
// The buffer is 32 bytes longer than the longest text asked for and starts cleared.
constexpr std::size_t kTagTextBuffer = 2080;

// Compares without regard to case, so the spelling of capitals in a source's product name does not
// matter.
bool SameName(const std::string& a, const char* b) {
    return _mbsicmp(reinterpret_cast<const unsigned char*>(a.c_str()),
                    reinterpret_cast<const unsigned char*>(b)) == 0;
}

// A value that is not in the list gives 0, the same answer as for the first entry.
int PositionOf(const std::vector<int>& list, int value) {
    const auto hit = std::find(list.begin(), list.end(), value);
    return hit == list.end() ? 0 : static_cast<int>(hit - list.begin());
}

/// The 0x8032 drop-out values 1 to 3 are codes 4 to 6.
int SecondDropOutCode(std::int32_t value) {
    if (value >= 1 && value <= 3) return value + 3;
    ScanLogFormat("Param Error Value=%d", value);
    return value;
}

// What one feeder code means to the source. When setCount is false, the transfer count and duplex
// are left as they are and the duplex field is not used.
struct FeederSettings {
    int place;
    int blankSkipSwitch;
    bool setCount;
    int duplex;
};

FeederSettings FeederSettingsOf(int code) {
    switch (code) {
    case kFeederTwoSided:
        return {2, 0, true, 1};
    case kFeederFlatbed:
        return {1, 0, true, 0};
    case kFeederAutomatic:
        return {0, 0, false, 0};
    case kFeederBlankSkipMode:
        return {2, 1, true, 0};
    // One-sided feeding, and also any code that is not known here.
    default:
        return {2, 0, true, 0};
    }
}

}  // namespace

// These models are never asked for blank-page skipping, and GetPageSize switches off a different
// pair of capabilities for them.
bool CTwainDriver::IsFeederModel() const {
    return SameName(m_productName, "Velmo QX-580 TWAIN") ||
           SameName(m_productName, "Velmo QX-520 TWAIN");
}

// For these models the text enhancement value is ignored when the image type is worked out, so
// they never report a text-enhanced type.
bool CTwainDriver::IsTextEnhanceException() const {
    return SameName(m_productName, "VELMO QX-360 TWAIN") ||
           SameName(m_productName, "VELMO QX-380 TWAIN");
}

// The results of the capability calls are not passed on: the answer is always TRUE and m_feeder
// holds the code asked for, even if the source refused part of it.
BOOL CTwainDriver::SetFeeder(int code) {
    ScanLogFormat("CTwainDriver::SetFeeder = %d", code);
    OpenDriver();
    const FeederSettings settings = FeederSettingsOf(code);
    SetCapOneValue(vlmcap::kDocumentPlace, TWTY_INT32, static_cast<std::uint32_t>(settings.place));
    if (!IsFeederModel())
        SetCapOneValue(vlmcap::kBlankSkip, TWTY_UINT32,
                       static_cast<std::uint32_t>(settings.blankSkipSwitch));
    if (settings.setCount) {
        // As a 16-bit signed value this is -1, which in TWAIN means any number of images instead
        // of a fixed count.
        SetCapOneValue(CAP_XFERCOUNT, TWTY_INT16, 0xFFFF);
        SetCapOneValue(CAP_DUPLEXENABLED, TWTY_BOOL, static_cast<std::uint32_t>(settings.duplex));
    }
    m_feeder = code;
    return TRUE;
}

// Rebuilds the list of feeder codes and works out the current one from several capabilities. A
// source with flatbed and feeder, duplex and a readable automatic setting gives 4, 2, 0, 1, and
// then 8 if blank skipping can be read.
void CTwainDriver::FillFeederList(std::vector<int>& list, int& current) {
    list.clear();
    CapContainer feeders;
    GetCapEnum(CAP_FEEDERENABLED, feeders);
    std::vector<std::int32_t> items;
    std::uint32_t currentItem = 0;
    if (feeders.IsEnumeration()) {
        for (std::uint32_t i = 0; i < feeders.NumItems(); ++i) items.push_back(feeders.Item(i));
        currentItem = feeders.CurrentIndex();
    } else {
        // Without an enumeration the source is treated as having a sheet feeder only.
        items.push_back(1);
    }
    std::int32_t feederAuto = 0;
    const bool autoReadable = GetCapLong(vlmcap::kFeederAuto, TWTY_INT32, feederAuto);
    // Automatic choice is offered only if there is more than one place to choose from.
    if (items.size() > 1 && autoReadable) list.push_back(kFeederAutomatic);
    std::int32_t duplexCapable = 0;
    GetCapLong(CAP_DUPLEX, TWTY_BOOL, duplexCapable);
    std::int32_t duplexOn = 0;
    if (duplexCapable) GetCapLong(CAP_DUPLEXENABLED, TWTY_BOOL, duplexOn);
    int state = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const bool isCurrent = i == currentItem;
        // A zero item means that the feeder is off, which stands for the flatbed. Any other item
        // adds one-sided feeding, plus two-sided feeding where the source can do duplex.
        if (!items[i]) {
            list.push_back(kFeederFlatbed);
            if (isCurrent) state = kFeederFlatbed;
        } else {
            list.push_back(kFeederOneSided);
            if (duplexCapable) list.push_back(kFeederTwoSided);
            if (isCurrent) state = duplexOn ? kFeederTwoSided : kFeederOneSided;
        }
    }
    std::int32_t blankSkip = 0;
    bool blankSkipOn = false;
    if (!IsFeederModel() && GetCapLong(vlmcap::kBlankSkip, TWTY_INT32, blankSkip)) {
        list.push_back(kFeederBlankSkipMode);
        blankSkipOn = blankSkip != 0;
    }
    std::int32_t place = 0;
    // A readable document place takes precedence over the state found above, which otherwise
    // decides together with the automatic setting.
    if (GetCapLong(vlmcap::kDocumentPlace, TWTY_INT32, place)) {
        switch (place) {
        case 0:
            current = kFeederAutomatic;
            break;
        case 1:
            current = kFeederFlatbed;
            break;
        case 2:
            current = state != 0 ? kFeederTwoSided : kFeederOneSided;
            break;
        default:
            current = place;
            break;
        }
        // Blank skipping is a mode of its own in the list, so when it is on it replaces whatever
        // the place said.
        if (blankSkipOn) current = kFeederBlankSkipMode;
    } else if (autoReadable && feederAuto != 0) {
        current = kFeederAutomatic;
    } else {
        current = blankSkipOn ? kFeederBlankSkipMode : state;
    }
}

int CTwainDriver::GetEnumFeeder(std::vector<int>* list) {
    std::vector<int> scratch;
    std::vector<int>& target = list ? *list : scratch;
    int current = 0;
    FillFeederList(target, current);
    ScanLogFormat("CTwainDriver::GetEnumFeeder  Current=%d", current);
    return PositionOf(target, current);
}

// The code goes to out, but the returned position refers to the stored choices and not to the list
// just built. It is therefore 0 until the feeder choices have been collected.
int CTwainDriver::GetFeeder(int* out) {
    std::vector<int> scratch;
    int current = 0;
    FillFeederList(scratch, current);
    ScanLogFormat("CTwainDriver::GetFeeder  Current=%d", current);
    if (out) *out = current;
    return PositionOf(m_choices.feeders, current);
}

// Writes pixel type, text enhancement and halftone each time, so that nothing of the previous type
// stays in force. Codes not handled below end as plain black and white with the first halftone.
BOOL CTwainDriver::SetImageType(int code) {
    ScanLogFormat("CTwainDriver::SetImageType = %d", code);
    OpenDriver();
    std::vector<std::string> halftones;
    GetEnumHalfToneString(&halftones);
    std::string halftone = halftones.empty() ? std::string() : halftones.front();
    int pixelType = TWPT_BW;
    int bitDepth = 0;
    int textEnhance = 0;
    // Codes just above black and white select a halftone by its position: kImageTypeBW + 2 takes
    // halftones[2]. If the source has fewer, the first one stays selected.
    if (code > kImageTypeBW && code < kImageTypeTextEnhanced) {
        const std::size_t n = static_cast<std::size_t>(code - kImageTypeBW);
        if (n < halftones.size()) halftone = halftones[n];
    } else if (code == kImageTypeTextEnhanced || code == kImageTypeTextEnhanced + 1) {
        textEnhance = 1;
    } else if (code == kImageTypeGray) {
        pixelType = TWPT_GRAY, bitDepth = 8;
    } else if (code == kImageTypeColor) {
        pixelType = TWPT_RGB, bitDepth = 24;
    }
    // The pixel type goes first because in TWAIN the bit depth applies to the current pixel type.
    SetCapOneValue(ICAP_PIXELTYPE, TWTY_UINT16, static_cast<std::uint32_t>(pixelType));
    if (bitDepth) SetCapOneValue(ICAP_BITDEPTH, TWTY_UINT16, static_cast<std::uint32_t>(bitDepth));
    SetCapOneValue(vlmcap::kTextEnhance, TWTY_INT32, static_cast<std::uint32_t>(textEnhance));
    SetCapString(ICAP_HALFTONES, halftone.c_str());
    m_imageType = code;
    return TRUE;
}

// The reverse of SetImageType: grey and colour follow from the pixel type alone, while black and
// white is refined by text enhancement and then by the halftone.
BOOL CTwainDriver::GetImageType(int* out) {
    ScanLogLine("CTwainDriver::GetImageType");
    std::int32_t pixelType = 0;
    GetCapLong(ICAP_PIXELTYPE, TWTY_UINT16, pixelType);
    int type = kImageTypeBW;
    if (pixelType == TWPT_GRAY) {
        type = kImageTypeGray;
    } else if (pixelType == TWPT_RGB) {
        type = kImageTypeColor;
    } else {
        std::int32_t enhance = 0;
        GetCapLong(vlmcap::kTextEnhance, TWTY_INT32, enhance);
        if (IsTextEnhanceException()) enhance = 0;
        if (enhance != 0) {
            std::int32_t mode = 0;
            type = kImageTypeTextEnhanced +
                   (GetCapLong(vlmcap::kTextEnhanceMode, TWTY_INT32, mode) ? mode : 0);
        } else {
            // The halftones are read with black and white selected, and the pixel type found
            // before is put back straight afterwards.
            SetCapOneValue(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_BW);
            CapContainer halftones;
            GetCapEnum(ICAP_HALFTONES, halftones);
            SetCapOneValue(ICAP_PIXELTYPE, TWTY_UINT16, static_cast<std::uint32_t>(pixelType));
            const int n = static_cast<int>(halftones.CurrentIndex());
            // Position 0 is plain black and white, so only later halftones give a code of their
            // own.
            if (halftones.IsEnumeration() && n > 0) type = kImageTypeBW + n;
        }
    }
    if (out) *out = type;
    return TRUE;
}

// Lists the source's pixel types as codes, with the halftone and text-enhanced variants placed
// directly after black and white. Returns the position of the current type; a null list still
// gives that position.
int CTwainDriver::GetEnumImageType(std::vector<int>* list) {
    ScanLogLine("CTwainDriver::GetEnumImageType");
    std::vector<int> scratch;
    std::vector<int>& types = list ? *list : scratch;
    types.clear();
    CapContainer pixelTypes;
    GetCapEnum(ICAP_PIXELTYPE, pixelTypes);
    for (std::uint32_t i = 0; i < pixelTypes.NumItems(); ++i) {
        switch (pixelTypes.Item(i)) {
        case TWPT_BW:
            types.push_back(kImageTypeBW);
            break;
        case TWPT_GRAY:
            types.push_back(kImageTypeGray);
            break;
        case TWPT_RGB:
            types.push_back(kImageTypeColor);
            break;
        default:
            break;
        }
    }
    const auto bw = std::find(types.begin(), types.end(), kImageTypeBW);
    if (bw != types.end()) {
        // Kept as an index because each insertion into the vector would invalidate the iterator.
        std::size_t at = static_cast<std::size_t>(bw - types.begin()) + 1;
        SetCapOneValue(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_BW);
        CapContainer halftones;
        GetCapEnum(ICAP_HALFTONES, halftones);
        // Back to the pixel type that was current, not to its index.
        const std::uint32_t current = pixelTypes.CurrentIndex();
        // This must happen before GetImageType below, which reads the current pixel type and would
        // otherwise report black and white.
        if (current < pixelTypes.NumItems())
            SetCapOneValue(ICAP_PIXELTYPE, TWTY_UINT16,
                           static_cast<std::uint32_t>(pixelTypes.Item(current)));
        // The first halftone is skipped because it is plain black and white. Black and white, grey
        // and colour with three halftones become BW, BW+1, BW+2, grey, colour.
        for (std::uint32_t i = 1; i < halftones.NumItems(); ++i)
            types.insert(types.begin() + static_cast<std::ptrdiff_t>(at++),
                         kImageTypeBW + static_cast<int>(i));
        std::int32_t enhance = 0;
        GetCapLong(vlmcap::kTextEnhance, TWTY_INT32, enhance);
        // The text-enhanced type is listed only while enhancement is switched on, with the mode
        // added to the code where the source reports one.
        if (enhance != 0 && !IsTextEnhanceException()) {
            std::int32_t mode = 0;
            const int code = kImageTypeTextEnhanced +
                             (GetCapLong(vlmcap::kTextEnhanceMode, TWTY_INT32, mode) ? mode : 0);
            types.insert(types.begin() + static_cast<std::ptrdiff_t>(at), code);
        }
    }
    int current = 0;
    GetImageType(&current);
    return PositionOf(types, current);
}

BOOL CTwainDriver::SetResolution(int dpi) {
    ScanLogFormat("CTwainDriver::SetResolution = %d", dpi);
    OpenDriver();
    return SetCapFix32(ICAP_XRESOLUTION, dpi);
}

BOOL CTwainDriver::GetResolution(int* out) {
    ScanLogLine("CTwainDriver::GetResolution");
    OpenDriver();
    std::uint32_t bits = 0;
    if (!GetCapCurrent(ICAP_XRESOLUTION, TWTY_FIX32, &bits)) return FALSE;
    // Only the whole part is returned, so 200.5 dpi reads as 200.
    if (out) *out = Fix32FromBits(bits).Whole;
    return TRUE;
}

// Returns the position of the current resolution, or -1 when the source answers with neither an
// enumeration nor a range.
int CTwainDriver::GetEnumResolution(std::vector<int>* list) {
    ScanLogLine("CTwainDriver::GetEnumResolution");
    std::vector<int> scratch;
    std::vector<int>& values = list ? *list : scratch;
    values.clear();
    CapContainer resolutions;
    const int kind = GetCapEnum(ICAP_XRESOLUTION, resolutions);
    if (kind == TWON_ENUMERATION) {
        for (std::uint32_t i = 0; i < resolutions.NumItems(); ++i)
            values.push_back(resolutions.FixWhole(i));
        // The list keeps the source's order, so the source's own index is valid for it.
        return static_cast<int>(resolutions.CurrentIndex());
    }
    if (kind == TWON_RANGE) {
        const TW_RANGE& range = *resolutions.Range();
        const double low = Fix32ToDouble(Fix32FromBits(range.MinValue));
        const double high = Fix32ToDouble(Fix32FromBits(range.MaxValue));
        const double current = Fix32ToDouble(Fix32FromBits(range.CurrentValue));
        // The series steps by 50 from the minimum and ends with the maximum itself, never past it.
        int answer = 0;
        // From 100 to 240 this gives 100, 150, 200 and then 240 after the loop; a current value of
        // 150 answers 1. A current value between two steps matches nothing and answers 0. If
        // minimum and maximum are equal, the list holds that one value.
        for (double value = low; value < high && values.size() < kMostResolutions;
             value += kResolutionStep) {
            if (value == current) answer = static_cast<int>(values.size());
            values.push_back(static_cast<int>(value));
        }
        if (high == current) answer = static_cast<int>(values.size());
        values.push_back(static_cast<int>(high));
        return answer;
    }
    return -1;
}

// Puts the resolutions of all image types into one list, one group per type in the order of
// GetEnumImageType, each ended by 0. The answer is the position within the current type's own
// group, not within the whole list.
int CTwainDriver::GetEnumResolutionAll(std::vector<int>* list) {
    ScanLogLine("CTwainDriver::GetEnumResolutionAll");
    std::vector<int> scratch;
    std::vector<int>& values = list ? *list : scratch;
    values.clear();
    std::vector<int> types;
    const int p = GetEnumImageType(&types);
    // For these two models the groups are fixed and the image type is not switched. The last type
    // in the list gets 100 and 200, the others 200, 240 and 300.
    if (SameName(m_productName, "Velmo QX-380 TWAIN") ||
        SameName(m_productName, "Velmo QX-380II TWAIN")) {
        int current = 0;
        GetResolution(&current);
        int answer = 0;
        for (std::size_t i = 0; i < types.size(); ++i) {
            const std::vector<int> group =
                i + 1 < types.size() ? std::vector<int>{200, 240, 300} : std::vector<int>{100, 200};
            if (static_cast<int>(i) == p) answer = PositionOf(group, current);
            values.insert(values.end(), group.begin(), group.end());
            values.push_back(0);
        }
        return answer;
    }
    int answer = 0;
    for (std::size_t i = 0; i < types.size(); ++i) {
        // The type has to be set on the source first, because the resolutions are read for
        // whatever type is current.
        SetImageType(types[i]);
        std::vector<int> group;
        const int position = GetEnumResolution(&group);
        if (static_cast<int>(i) == p) answer = position;
        values.insert(values.end(), group.begin(), group.end());
        values.push_back(0);
    }
    // Puts back the type that was current at the start, since the loop leaves the last one
    // selected.
    if (p >= 0 && static_cast<std::size_t>(p) < types.size()) SetImageType(types[p]);
    return answer;
}

BOOL CTwainDriver::SetPageSize(int code) {
    ScanLogFormat("CTwainDriver::SetPageSize = %d", code);
    OpenDriver();
    return SetCapOneValue(ICAP_SUPPORTEDSIZES, TWTY_UINT16, static_cast<std::uint32_t>(code));
}

// If the size cannot be read directly, two other capabilities are set to 0 for a second attempt
// and then written back. Which two depends on the model. After a failure out holds 0.
BOOL CTwainDriver::GetPageSize(int* out) {
    ScanLogLine("CTwainDriver::GetPageSize");
    OpenDriver();
    std::int32_t size = 0;
    if (out) *out = 0;
    if (GetCapLong(ICAP_SUPPORTEDSIZES, TWTY_UINT16, size)) {
        if (out) *out = size;
        return TRUE;
    }
    const TW_UINT16 first = IsFeederModel() ? vlmcap::kAutoStartDelay : vlmcap::kDetectPageSize;
    const TW_UINT16 second = IsFeederModel() ? vlmcap::kDetectPageSize : vlmcap::kMargin;
    std::int32_t a = 0;
    std::int32_t b = 0;
    // Both values must be read before either is cleared, or there would be nothing to put back.
    GetCapLong(first, TWTY_INT32, a);
    GetCapLong(second, TWTY_INT32, b);
    SetCapOneValue(first, TWTY_INT32, 0);
    SetCapOneValue(second, TWTY_INT32, 0);
    const bool read = GetCapLong(ICAP_SUPPORTEDSIZES, TWTY_UINT16, size);
    SetCapOneValue(first, TWTY_INT32, static_cast<std::uint32_t>(a));
    SetCapOneValue(second, TWTY_INT32, static_cast<std::uint32_t>(b));
    if (read && out) *out = size;
    return read;
}

// The source's page sizes are not listed: the owner offers its own.
int CTwainDriver::GetEnumPageSize(std::vector<int>* /*list*/) {
    ScanLogLine("CTwainDriver::GetEnumPageSize");
    return 0;
}

// Returns the index of the current halftone and, if wanted, fills in the names. The pixel type is
// black and white during the query and is then put back, so callers may use this while another
// type is selected.
int CTwainDriver::GetEnumHalfToneString(std::vector<std::string>* names) {
    ScanLogLine("CTwainDriver::GetEnumHalfToneString");
    std::int32_t pixelType = 0;
    GetCapLong(ICAP_PIXELTYPE, TWTY_UINT16, pixelType);
    SetCapOneValue(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_BW);
    CapContainer halftones;
    GetCapEnum(ICAP_HALFTONES, halftones);
    SetCapOneValue(ICAP_PIXELTYPE, TWTY_UINT16, static_cast<std::uint32_t>(pixelType));
    if (names) {
        names->clear();
        for (std::uint32_t i = 0; i < halftones.NumItems(); ++i)
            names->push_back(halftones.Text(i));
    }
    return static_cast<int>(halftones.CurrentIndex());
}

BOOL CTwainDriver::GetHalfToneString(std::string* text, int code) {
    ScanLogFormat("CTwainDriver::GetHalfToneString = %d", code);
    std::vector<std::string> names;
    GetEnumHalfToneString(&names);
    // Codes at or below black and white mean the first name. A code beyond the last halftone gives
    // an empty text, still with TRUE.
    const std::size_t index = static_cast<std::size_t>(std::max(code - kImageTypeBW, 0));
    if (text) *text = index < names.size() ? names[index] : std::string();
    return TRUE;
}

BOOL CTwainDriver::SetJobControl(int value) {
    ScanLogFormat("CTwainDriver::SetJobControl = %d", value);
    OpenDriver();
    return SetCapOneValue(CAP_JOBCONTROL, TWTY_UINT16, static_cast<std::uint32_t>(value));
}

BOOL CTwainDriver::GetJobControl(int* out) {
    ScanLogLine("CTwainDriver::GetJobControl");
    OpenDriver();
    std::int32_t value = 0;
    if (!GetCapLong(CAP_JOBCONTROL, TWTY_INT32, value)) return FALSE;
    if (out) *out = value;
    return TRUE;
}

// With a list it returns the index of the current value; without one it returns the number of
// values. It gives -1, and leaves the list alone, when the source does not answer with an
// enumeration.
int CTwainDriver::GetEnumJobControl(std::vector<int>* list) {
    ScanLogLine("CTwainDriver::GetEnumJobControl");
    CapContainer controls;
    if (GetCapEnum(CAP_JOBCONTROL, controls) != TWON_ENUMERATION) return -1;
    if (!list) return static_cast<int>(controls.NumItems());
    list->clear();
    for (std::uint32_t i = 0; i < controls.NumItems(); ++i)
        list->push_back(controls.Item(i) & 0xFFFF);
    return static_cast<int>(controls.CurrentIndex());
}

// The answer is the position within the current feeder's group. A feeder without an enumeration
// still gets its end mark, so there is one group per feeder.
int CTwainDriver::GetEnumJobControlAll(std::vector<int>* list) {
    ScanLogLine("CTwainDriver::GetEnumJobControlAll");
    std::vector<int> scratch;
    std::vector<int>& values = list ? *list : scratch;
    values.clear();
    std::vector<int> feeders;
    const int p = GetEnumFeeder(&feeders);
    int answer = 0;
    for (std::size_t i = 0; i < feeders.size(); ++i) {
        SetFeeder(feeders[i]);
        std::vector<int> group;
        const int index = GetEnumJobControl(&group);
        if (static_cast<int>(i) == p) answer = index;
        values.insert(values.end(), group.begin(), group.end());
        values.push_back(kListEnd);
    }
    // SetFeeder also changes duplex and the transfer count, so the original choice is set again
    // through the same method.
    if (p >= 0 && static_cast<std::size_t>(p) < feeders.size()) SetFeeder(feeders[p]);
    return answer;
}

BOOL CTwainDriver::SetJobControlDialog(HWND window, const char* title) {
    ScanLogLine("CTwainDriver::SetJobControlDialog");
    struct DialogRecord {
        std::uint32_t size;
        HWND window;
        const char* title;
        std::uint32_t reserved;
    };
    // Static because the source is given only its address, which has to stay valid after this
    // method returns. The title is held as a pointer, so the caller's text must last as long.
    static DialogRecord record;
    OpenDriver();
    record = DialogRecord{16, window, title, 0};
    return SetCapOneValue(vlmcap::kJobControlDialog, TWTY_UINT32,
                          static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&record)));
}

BOOL CTwainDriver::SetFeedingOption(int value) {
    ScanLogFormat("CTwainDriver::SetFeedingOption = %d", value);
    OpenDriver();
    return SetCapOneValue(vlmcap::kManualFeed, TWTY_UINT32, static_cast<std::uint32_t>(value));
}

BOOL CTwainDriver::GetFeedingOption(int* out) {
    ScanLogLine("CTwainDriver::GetFeedingOption");
    OpenDriver();
    std::int32_t v = 0;
    // A failed read leaves out unchanged, as in the other getters of this kind.
    if (!GetCapLong(vlmcap::kManualFeed, TWTY_INT32, v)) return FALSE;
    if (out) *out = v;
    return TRUE;
}

BOOL CTwainDriver::SetJobSeparator(int value) {
    ScanLogFormat("CTwainDriver::SetJobSeparator = %d", value);
    OpenDriver();
    return SetCapOneValue(vlmcap::kAutoJobSep, TWTY_UINT32, static_cast<std::uint32_t>(value));
}

BOOL CTwainDriver::GetJobSeparator(int* out) {
    ScanLogLine("CTwainDriver::GetJobSeparator");
    OpenDriver();
    std::int32_t v = 0;
    if (!GetCapLong(vlmcap::kAutoJobSep, TWTY_INT32, v)) return FALSE;
    if (out) *out = v;
    return TRUE;
}

BOOL CTwainDriver::SetJobSepType(int value) {
    ScanLogFormat("CTwainDriver::SetJobSepType = %d", value);
    OpenDriver();
    return SetCapOneValue(vlmcap::kDetectJobSepType, TWTY_UINT32,
                          static_cast<std::uint32_t>(value));
}

BOOL CTwainDriver::GetJobSepType(int* out) {
    ScanLogLine("CTwainDriver::GetJobSepType");
    OpenDriver();
    std::int32_t v = 0;
    if (!GetCapLong(vlmcap::kDetectJobSepType, TWTY_INT32, v)) return FALSE;
    if (out) *out = v;
    return TRUE;
}

// Codes 1 to 3 belong to the first drop-out capability and 4 to 6 to the second: code 5 writes 0
// to the first and 2 to the second. Other codes are logged and switch both off.
BOOL CTwainDriver::SetDropOut(int code) {
    ScanLogFormat("CTwainDriver::SetDropOut = %d", code);
    int first = 0;
    int second = 0;
    if (code >= 1 && code <= 3) {
        first = code;
    } else if (code >= 4 && code <= 6) {
        second = code - 3;
    } else if (code != 0) {
        ScanLogFormat("Param Error Value=%d", code);
    }
    // Both are written each time, so choosing a colour in one clears what was set in the other.
    // Only the second result is returned.
    SetCapOneValue(vlmcap::kDropOut, TWTY_INT32, static_cast<std::uint32_t>(first));
    return SetCapOneValue(vlmcap::kDropOut2, TWTY_INT32, static_cast<std::uint32_t>(second));
}

BOOL CTwainDriver::GetDropOut(int* out) {
    ScanLogLine("CTwainDriver::GetDropOut");
    std::int32_t value = 0;
    if (GetCapLong(vlmcap::kDropOut, TWTY_INT32, value)) {
        if (out) *out = value;
        return TRUE;
    }
    // Reached only if the first capability cannot be read; a readable 0 has already been returned.
    // The overload with a window does look at the second one in that case.
    if (!GetCapLong(vlmcap::kDropOut2, TWTY_INT32, value)) return FALSE;
    if (out) *out = SecondDropOutCode(value);
    return TRUE;
}

// Reads the drop-out setting of one window. After a colour type has been set it answers 0 without
// asking the source.
BOOL CTwainDriver::GetDropOut(int window, int* out) {
    ScanLogFormat("CTwainDriver::GetDropOut Window=%d", window);
    if (m_imageType == kImageTypeColor) {
        if (out) *out = 0;
        return TRUE;
    }
    SetCapOneValue(vlmcap::kWindow, TWTY_INT32, static_cast<std::uint32_t>(window));
    std::int32_t value = 0;
    bool read = GetCapLong(vlmcap::kDropOut, TWTY_INT32, value);
    if (read && value == 0) {
        std::int32_t second = 0;
        if (GetCapLong(vlmcap::kDropOut2, TWTY_INT32, second))
            value = second ? SecondDropOutCode(second) : 0;
    }
    // Window 0 is selected again even after a failed read, so later settings do not go to the
    // window asked about here.
    SetCapOneValue(vlmcap::kWindow, TWTY_INT32, 0);
    if (read && out) *out = value;
    return read;
}

// Joins the two drop-out lists into one list of codes, the second one shifted to 4 to 6. Returns
// -1 if there is no list or the first capability has no enumeration.
int CTwainDriver::GetEnumDropOut(std::vector<int>* list) {
    ScanLogLine("CTwainDriver::GetEnumDropOut");
    CapContainer first;
    if (!list || GetCapEnum(vlmcap::kDropOut, first) != TWON_ENUMERATION) return -1;
    list->clear();
    for (std::uint32_t i = 0; i < first.NumItems(); ++i) list->push_back(first.Item(i));
    int answer = static_cast<int>(first.CurrentIndex());
    CapContainer second;
    GetCapEnum(vlmcap::kDropOut2, second);
    // If both capabilities offer 0 to 3, the list becomes 0 to 6. With the first at 0 and the
    // second at 2, the entry for code 5 is added at position 5, and that is the answer.
    for (std::uint32_t i = 0; i < second.NumItems(); ++i) {
        const std::int32_t value = second.Item(i);
        if (value < 1 || value > 3) continue;
        // The answer is the position of the current choice in the list, as for the first list.
        if (answer == 0 && i == second.CurrentIndex()) answer = static_cast<int>(list->size());
        list->push_back(value + 3);
    }
    return answer;
}

// Sets up four image streams, two for each side, each with its own type, resolution, drop-out and
// compression. The result is 0 whatever the source accepts.
int CTwainDriver::SetMultiStream(const MultiStreamRecord* record) {
    ScanLogLine("CTwainDriver::SetMultiStream");
    if (!record) return 0;
    const StreamEntry* e = record->entries;
    // The second and fourth entries decide whether the front and the back deliver two windows or
    // one. The counts are set before any window is selected.
    SetCapOneValue(vlmcap::kWindowCountFront, TWTY_INT32, e[1].inUse ? 2 : 1);
    SetCapOneValue(vlmcap::kWindowCountBack, TWTY_INT32, e[3].inUse ? 2 : 1);
    for (int i = 0; i < 4; ++i) {
        static constexpr int kWindows[] = {0, 1, 2, -1, -2};
        // Kinds 1 to 4 become windows 1, 2, -1 and -2; any other kind falls back to window 1.
        const int window = e[i].kind >= 1 && e[i].kind <= 4 ? kWindows[e[i].kind] : 1;
        // The window has to be chosen first, because the settings that follow apply to the one
        // selected.
        SetCapOneValue(vlmcap::kWindow, TWTY_INT32, static_cast<std::uint32_t>(window));
        SetImageType(e[i].imageType);
        SetResolution(e[i].resolution);
        SetDropOut(e[i].dropOut);
        if (e[i].jpeg) {
            SetCapOneValue(ICAP_COMPRESSION, TWTY_UINT16, TWCP_JPEG);
            SetCapOneValue(ICAP_JPEGQUALITY, TWTY_UINT16,
                           static_cast<std::uint32_t>(e[i].jpegQuality));
        } else {
            SetCapOneValue(ICAP_COMPRESSION, TWTY_UINT16, TWCP_NONE);
        }
    }
    // Returns to window 0, so that settings made later do not go to the last stream's window only.
    SetCapOneValue(vlmcap::kWindow, TWTY_INT32, 0);
    return 0;
}

// Passes a capability number straight to the source. It is cut to 16 bits, and the value always
// goes out as a 32-bit signed one.
BOOL CTwainDriver::SetCCapability(int capability, std::int32_t value) {
    ScanLogFormat("CTwainDriver::SetCCapability 0x%04X = %d", capability, static_cast<int>(value));
    OpenDriver();
    return SetCapOneValue(static_cast<TW_UINT16>(capability), TWTY_INT32,
                          static_cast<std::uint32_t>(value));
}

BOOL CTwainDriver::GetCCapability(int capability, std::int32_t* out) {
    ScanLogFormat("CTwainDriver::GetCCapability 0x%04X", capability);
    OpenDriver();
    std::int32_t value = 0;
    if (!GetCapLong(static_cast<TW_UINT16>(capability), TWTY_INT32, value)) return FALSE;
    if (out) *out = value;
    return TRUE;
}

int CTwainDriver::SetAllTagsDefault() {
    ScanLogLine("CTwainDriver::SetAllTagsDefault");
    OpenDriver();
    return SetTagDefault(0);
}

int CTwainDriver::SetTagLongISISPath(int tag, int index, std::int32_t value) {
    ScanLogFormat("CTwainDriver::SetTagLongISISPath %d(%d) = %d", tag, index,
                  static_cast<int>(value));
    OpenDriver();
    return SetTagLong(tag, index, value);
}

int CTwainDriver::GetTagLongISISPath(int tag, int index, std::int32_t* out) {
    ScanLogFormat("CTwainDriver::GetTagLongISISPath %d(%d)", tag, index);
    OpenDriver();
    std::int32_t value = 0;
    const int result = GetTagLong(tag, index, value);
    // Written whatever the result, so after a failure out may hold the starting value 0; the
    // caller has to look at the result.
    if (out) *out = value;
    return result;
}

int CTwainDriver::SetTagASCIIISISPath(int tag, const char* text) {
    ScanLogFormat("CTwainDriver::SetTagASCIIISISPath %d", tag);
    OpenDriver();
    return SetTagAscii(tag, text);
}

// Copies exactly the smaller of length and 2048 bytes to out, however short the text is, so out
// must have that much room. A length of 0 or less leaves out untouched.
int CTwainDriver::GetTagASCIIISISPath(int tag, int length, char* out) {
    ScanLogFormat("CTwainDriver::GetTagASCIIISISPath %d", tag);
    OpenDriver();
    char buffer[kTagTextBuffer] = {};
    const std::size_t wanted =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(length, 0)), kTagTextMost);
    const int result = GetTagAscii(tag, static_cast<int>(wanted), buffer);
    if (out && wanted) std::memcpy(out, buffer, wanted);
    return result;
}

void CTwainDriver::ResetSupportedItems() {
    m_choices = Choices{};
    // In this flag and the next, -1 means not asked yet, so the next GetScannerSupportedItems
    // queries the source again.
    m_windowCountFlags = -1;
    m_jpegSupport = -1;
}

// Collects the source's choices once and keeps them. Lists that already have entries are not
// queried again, while an empty one is asked for on every call. If the driver does not open,
// nothing changes.
void CTwainDriver::GetScannerSupportedItems() {
    ScanLogLine("CTwainDriver::GetScannerSupportedItems");
    if (!OpenDriver()) return;
    // The queries below switch image type, feeder and compression on the source, so the settings
    // are saved before the first of them and restored after the last.
    SaveDriverSettings(nullptr);
    Choices& c = m_choices;
    if (c.imageTypes.empty()) c.imageTypeIndex = GetEnumImageType(&c.imageTypes);
    if (c.resolutionsAll.empty()) c.resolutionAllIndex = GetEnumResolutionAll(&c.resolutionsAll);
    if (c.dropOuts.empty()) c.dropOutIndex = GetEnumDropOut(&c.dropOuts);
    if (c.jobControlsAll.empty()) c.jobControlAllIndex = GetEnumJobControlAll(&c.jobControlsAll);
    if (c.jobControls.empty()) c.jobControlIndex = GetEnumJobControl(&c.jobControls);
    if (c.feeders.empty()) c.feederIndex = GetEnumFeeder(&c.feeders);
    if (c.halftones.empty()) c.halftoneIndex = GetEnumHalfToneString(&c.halftones);
    // The plain resolution list is read afresh every time because it depends on the image type
    // selected at the moment.
    c.resolutions.clear();
    c.resolutionIndex = GetEnumResolution(&c.resolutions);
    if (m_windowCountFlags == -1) {
        int flags = 0;
        const struct {
            TW_UINT16 cap;
            int bit;
        } counts[] = {{vlmcap::kWindowCountFront, 1}, {vlmcap::kWindowCountBack, 2}};
        for (const auto& count : counts) {
            CapContainer container;
            const int kind = GetCapEnum(count.cap, container);
            // A side counts as able to deliver several windows if its enumeration has more than
            // one entry or its range goes above 1. Front with two entries and back with one gives
            // flags of 1.
            const bool many =
                (kind == TWON_ENUMERATION && container.NumItems() > 1) ||
                (kind == TWON_RANGE && static_cast<std::int32_t>(container.Range()->MaxValue) > 1);
            if (many) flags |= count.bit;
        }
        m_windowCountFlags = flags;
    }
    if (m_jpegSupport == -1) {
        // JPEG is tried with colour selected, and whether the source accepts the setting is the
        // answer. Both changes are undone by the restore that follows.
        SetCapOneValue(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB);
        m_jpegSupport = SetCapOneValue(ICAP_COMPRESSION, TWTY_UINT16, TWCP_JPEG) ? 1 : 0;
    }
    RestoreDriverSettings(nullptr);
}

}  // namespace lmr
