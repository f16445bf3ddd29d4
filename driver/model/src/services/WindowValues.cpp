// The window helpers of the driver: which front or back window a selection stands for, the
// exchange of two windows' values, and the symbolic names of the maker's tag ids for the traces.

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "VlmClassLib/VlmPanel.h"
#include "model/DriverLog.h"
#include "model/SDKDriverC.h"
#include "model/WindowSelector.h"

namespace model {
namespace {

struct TagIdName {
    std::uint32_t id;
    const char* name;
};

/// The maker's tag ids with their names, searched in this order.
constexpr TagIdName kTagIdNames[] = {
    {1792, "TAG_VLM_AUTOSTARTDELAY"},
    {1793, "TAG_VLM_BLANKSKIP"},
    {1794, "TAG_VLM_BLANKSKIP_THRESHOLD"},
    {1795, "TAG_VLM_RESERVED1"},
    {1796, "TAG_VLM_RESERVED2"},
    {1797, "TAG_VLM_REVERSESCANTYPE"},
    {1798, "TAG_VLM_GAMMA_TABLERED_BACK"},
    {1799, "TAG_VLM_GAMMA_TABLEGREEN_BACK"},
    {1800, "TAG_VLM_GAMMA_TABLEBLUE_BACK"},
    {1801, "TAG_VLM_GAMMA_TABLEGRAY_BACK"},
    {1803, "TAG_VLM_AUTONEWFILE"},
    {1804, "TAG_VLM_PANELTYPE"},
    {1805, "TAG_VLM_PANELMODE"},
    {1806, "TAG_VLM_PRESCANMODE"},
    {1807, "TAG_VLM_PRESCAN"},
    {1811, "TAG_VLM_BORDERMODE"},
    {1812, "TAG_VLM_FILMPARAMS"},
    {1813, "TAG_VLM_PATCH_ORIENTATION"},
    {1814, "TAG_VLM_DETECTPATCHTYPE"},
    {1815, "TAG_VLM_PRINTCOUNT"},
    {1816, "TAG_VLM_OPTIONUNIT"},
    {1817, "TAG_VLM_SCANNER_PRODUCT_INFO"},
    {1818, "TAG_VLM_SCANNERBUTTON"},
    {1819, "TAG_VLM_FILTER_MEDIAN"},
    {1820, "TAG_VLM_BATCHTYPE"},
    {1821, "TAG_VLM_FILTER_CROP_DETECT"},
    {4194, "TAG_VLM_FILTER_CROP_METHOD"},
    {1822, "TAG_VLM_CLEAR_FSC"},
    {1823, "TAG_VLM_COLOR_ENHANCE"},
    {1828, "TAG_VLM_SMOOTHING"},
    {1829, "TAG_VLM_SCANNEDPAGECOUNT"},
    {1830, "TAG_VLM_FEEDCOUNT"},
    {1831, "TAG_VLM_FOLDLARGESIZE"},
    {1832, "TAG_VLM_FUNCTIONKEY_LEVEL"},
    {1833, "TAG_VLM_FUNCTIONKEY_TAGS"},
    {1834, "TAG_VLM_FUNCTIONKEY_CALLBACK"},
    {2099, "INTERNAL_TAG_PROCESS_THIS_PAGE"},
    {2100, "TAG_VL_DRIVER_TRUE_IMAGE_WIDTH"},
    {2162, "TAG_VL_DRIVER_TRUE_IMAGE_LENGTH"},
    {2101, "TAG_VL_DRIVER_IMAGE_NEGAPOSI_POLARITY"},
    {2102, "TAG_VL_DRIVER_TRUE_BITSPERSAMPLE"},
    {2103, "TAG_VL_DRIVER_TRUE_SAMPLESPERPIXEL"},
    {2104, "TAG_VL_DRIVER_BRIGHTNESS"},
    {2105, "TAG_VL_DRIVER_CONTRAST"},
    {2106, "TAG_VL_DRIVER_SCANNER_STATE"},
    {2163, "TAG_VL_DRIVER_SCANNER_STATE2"},
    {2107, "TAG_VL_DRIVER_CONTRAST_AUTO"},
    {2108, "TAG_VL_DRIVER_IMAGE_WIDTH_BYTE_SYNC"},
    {2110, "TAG_VL_DRIVER_MARGIN"},
    {2111, "TAG_VL_DRIVER_SCANPAGEWIDTH"},
    {2112, "TAG_VL_DRIVER_SCANPAGELENGTH"},
    {2113, "TAG_VL_DRIVER_XPOSITION"},
    {2114, "TAG_VL_DRIVER_YPOSITION"},
    {2115, "TAG_VL_DRIVER_TRANSFERWIDTHSYNC"},
    {2116, "TAG_VL_DRIVER_UPPEROFFSET"},
    {2117, "TAG_VL_DRIVER_LOWEROFFSET"},
    {2118, "TAG_VL_DRIVER_FRONT_SHADINGDATA"},
    {2119, "TAG_VL_DRIVER_BACK_SHADINGDATA"},
    {2120, "TAG_VLM_LASTERROR"},
    {2121, "TAG_VL_DRIVER_PAGESIZEEX"},
    {2122, "TAG_VL_DRIVER_READPAGE"},
    {2123, "TAG_VL_DRIVER_JOBSEPDETECTED"},
    {2124, "TAG_VL_DRIVER_FRONTDROPOUT"},
    {2125, "TAG_VL_DRIVER_BACKDROPOUT"},
    {2126, "TAG_VL_DRIVER_GAMMADATAPOINTER"},
    {2127, "TAG_VL_DRIVER_AEFAINTADJUSTMENT"},
    {2128, "TAG_VL_DRIVER_FRONTBACKSHADINGPOINTER"},
    {2129, "TAG_VL_DRIVER_USED_BITSPERSAMPLE"},
    {2130, "TAG_VL_DRIVER_CONDENSERLENSPOSITION"},
    {2131, "TAG_VL_JOBSEPHISTORY"},
    {2132, "TAG_VL_DRIVER_BORDERMODE"},
    {2134, "TAG_VL_DRIVER_DPI_IMAGESENSORVALIDWDTH"},
    {2135, "TAG_VL_DRIVER_CURRENTBATCHNUM"},
    {2136, "TAG_VL_DRIVER_CURRENTFILENUM"},
    {2137, "TAG_VL_DRIVER_CURRENTPAGENUM"},
    {2138, "TAG_VL_DRIVER_ABSOLUTE_XPOSITION"},
    {2139, "TAG_VL_DRIVER_ABSOLUTE_YPOSITION"},
    {2140, "TAG_VLM_INTERNAL_MANUALFEED"},
    {2141, "TAG_VLM_INTERNAL_ICON16"},
    {2142, "TAG_VLM_INTERNAL_ICON32"},
    {2143, "TAG_VLM_INTERNAL_FEEDERALIGNMENT"},
    {2144, "TAG_VL_DRIVER_ADDSCALE_WIDTH"},
    {2145, "TAG_VL_DRIVER_ADDSCALE_LENGTH"},
    {2146, "TAG_VL_DRIVER_BORDERMAGINMM"},
    {2147, "TAG_COLOR_EFFECT"},
    {2148, "TAG_VL_DRIVER_DETECTBARCODEINFO"},
    {2149, "TAG_VL_DRIVER_JOBNUMBER"},
    {2150, "TAG_VL_DRIVER_JOBTEXT"},
    {2151, "TAG_VL_DRIVER_CURRENTJOBNUMBER"},
    {2152, "TAG_VL_DRIVER_STARTBUTTON_COLOR"},
    {2153, "TAG_VL_DRIVER_STATUSTEXT"},
    {2154, "TAG_VL_DRIVER_FILMSEARCHRESULT"},
    {2155, "TAG_VL_DRIVER_OCR_STR_POINTER"},
    {2157, "TAG_VL_DRIVER_MSGPTR"},
    {2158, "TAG_VLM_INTERNAL_BARCODE"},
    {2159, "TAG_VL_DRIVER_IMAGEDATA"},
    {2160, "TAG_VL_DRIVER_IMAGEWIDTH_PERCENTAGE"},
    {2161, "TAG_VL_DRIVER_IMAGELENGTH_PERCENTAGE"},
    {2164, "TAG_VL_DRIVER_PAGESIZE_LEGAL"},
    {2165, "TAG_VL_DRIVER_PAGESIZE_ROTATED"},
    {2166, "TAG_VL_DRIVER_DESKEWCOMPATIBLE"},
    {2167, "TAG_VL_DRIVER_TEXTENHANCED_MODE"},
    {2168, "TAG_VL_DRIVER_PAGEPACKING_MODE"},
    {2169, "TAG_VL_DRIVER_POINTERTAG"},
};
static_assert(std::size(kTagIdNames) == 104);

/// The value of the Window tag, 0 without one.
std::int32_t SelectedWindow(SDKDriverC& driver) {
    sdk::SDKTagBaseC* window = driver.WindowTag();
    return window ? window->GetLong(0) : 0;
}

bool IsWindowIndexedTag(SDKDriverC& driver, std::uint16_t id) {
    sdk::SDKTagBaseC* tag = driver.FindTagByID(id);
    return tag && tag->IsWindowIndexed();
}

}  // namespace

std::int32_t SDKDriverC::GetFrontWindowIndex(std::uint16_t tag) {
    if (!IsWindowIndexedTag(*this, tag)) return 0;
    const std::int32_t window = SelectedWindow(*this);
    return window == 0 ? 1 : std::abs(window);
}

std::int32_t SDKDriverC::GetBackWindowIndex(std::uint16_t tag) {
    if (!IsWindowIndexedTag(*this, tag)) return 0;
    const std::int32_t window = SelectedWindow(*this);
    return window == 0 ? -1 : -std::abs(window);
}

std::int32_t SDKDriverC::GetTagValueList(TagValueList& list, bool onlyWindowIndexed) {
    std::int32_t count = 0;
    for (TagEntry& entry : m_Tags) {
        sdk::SDKTagBaseC* tag = entry.tag;
        if (onlyWindowIndexed && !tag->IsWindowIndexed()) continue;
        TagValueEntry value;
        value.tag = tag;
        switch (tag->GetType()) {
        case sdk::kTypeAscii:
            value.text = tag->GetAscii();
            break;
        case sdk::kTypeLong:
            value.lValue = tag->GetLong(0);
            break;
        case sdk::kTypeRational:
            value.rValue = tag->GetRational(0);
            break;
        default:
            WriteDriverLogF("lpTag->GetType() is illegal! (%s)", tag->GetName());
            continue;
        }
        list.push_back(std::move(value));
        ++count;
    }
    return count;
}

std::int32_t SDKDriverC::SetTagValueList(const TagValueList& list, bool onlyWindowIndexed) {
    std::int32_t count = 0;
    for (const TagValueEntry& value : list) {
        sdk::SDKTagBaseC* tag = value.tag;
        if (!tag || (onlyWindowIndexed && !tag->IsWindowIndexed())) continue;
        switch (tag->GetType()) {
        case sdk::kTypeAscii:
            tag->SetAscii(value.text.c_str());
            break;
        case sdk::kTypeLong:
            tag->SetLong(0, value.lValue);
            break;
        case sdk::kTypeRational:
            tag->SetRational(0, value.rValue);
            break;
        default:
            continue;
        }
        ++count;
    }
    return count;
}

std::int32_t SDKDriverC::DumpTagValueList(const TagValueList& list) {
    if (!DriverLogOn()) return 0;
    std::int32_t lines = 0;
    for (const TagValueEntry& value : list) {
        const char* name = value.tag->GetName();
        switch (value.tag->GetType()) {
        case sdk::kTypeLong:
            WriteDriverLogF("  %s=%d", name, value.lValue);
            break;
        case sdk::kTypeRational:
            WriteDriverLogF("  %s=%d/%d", name, value.rValue.Numerator(),
                            value.rValue.Denominator());
            break;
        default:
            WriteDriverLogF("  %s=\"%s\"", name, value.text.c_str());
            break;
        }
        ++lines;
    }
    return lines;
}

void SDKDriverC::SwapWindows(std::int32_t first, std::int32_t second) {
    if (pM->m_nWindowCountFrontMax <= 1 && pM->m_nWindowCountBackMax <= 1) return;
    WriteDriverLogF("SwapWindows(%d, %d)", first, second);
    // The bypass and the selection come back also when a setter throws.
    AllTagsScope bypass(*this);
    WindowSelector selector(*this, first);
    TagValueList firstValues, secondValues;
    GetTagValueList(firstValues, true);
    selector.Select(second);
    GetTagValueList(secondValues, true);
    if (firstValues.size() != secondValues.size())
        WriteDriverLog("Assertion failed: ListTagValue1.GetCount() == ListTagValue2.GetCount()");
    if (DriverLogOn()) {
        WriteDriverLogF("Tag values of Window %d are", first);
        DumpTagValueList(firstValues);
        WriteDriverLogF("Tag values of Window %d are", second);
        DumpTagValueList(secondValues);
    }
    SetTagValueList(firstValues, true);
    selector.Select(first);
    SetTagValueList(secondValues, true);
    WriteDriverLog("SwapWindows end");
}

std::int32_t SDKDriverC::GetTagIdName(std::uint32_t id, char* name, std::int32_t size,
                                      std::int32_t extra) {
    for (const TagIdName& entry : kTagIdNames) {
        if (entry.id != id) continue;
        const std::int32_t length = static_cast<std::int32_t>(std::strlen(entry.name));
        if (!name) return length + 1;
        if (size <= 0) return 0;
        const std::int32_t copied = std::min(length, size - 1);
        std::memcpy(name, entry.name, static_cast<std::size_t>(copied));
        name[copied] = 0;
        return copied;
    }
    // The panel library knows the other ids; without it nobody does.
    if (!pM->m_pMessageLog) return -1;
    constexpr int kTagNames = 2;
    return pM->m_pMessageLog->GetConstantString(static_cast<int>(id), name, size, kTagNames, extra);
}

}  // namespace model
