// The vendor INQUIRY of the scanner's capabilities, kept once for the whole process.

#include "model/DriverLog.h"
#include "model/Layouts.h"
#include "model/SDKDriverC.h"

namespace model {
namespace {

constexpr std::uint16_t kSimulatedBasicResolution = 600;
constexpr std::uint8_t kSimulatedOptions = 255;
constexpr std::uint8_t kFunctionFlagBit = 0x10;

/// Shared by every driver of the process; valid once a command was answered.
struct CapabilityCache {
    InquiryInfo record;
    bool valid = false;
};

CapabilityCache& TheCapabilities() {
    static CapabilityCache cache;
    return cache;
}

std::uint32_t InchesTimes(const sdk::SDKRatC& inches, std::int32_t dots) {
    if (inches.Denominator() == 0) return 0;
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(inches.Numerator()) * dots /
                                      inches.Denominator());
}

/// The page of a driver without a device: the model's largest page at 600 dpi.
void SimulateCapabilities(layout::VendorInquiryData& page, const sdk::SDKPageGeometry& geometry) {
    page.Basic_X_Resolution.SetWord(kSimulatedBasicResolution);
    page.Basic_Y_Resolution.SetWord(kSimulatedBasicResolution);
    page.WindowWidth.SetDword(InchesTimes(geometry.m_MaxWidth, kSimulatedBasicResolution));
    page.WindowLength.SetDword(InchesTimes(geometry.m_MaxLength, kSimulatedBasicResolution));
    page.InstalledOption.SetByte(kSimulatedOptions);
}

void StoreCapabilities(const layout::VendorInquiryData& page, InquiryInfo& record) {
    record.basicXResolution = static_cast<std::uint16_t>(page.Basic_X_Resolution.GetWord());
    record.basicYResolution = static_cast<std::uint16_t>(page.Basic_Y_Resolution.GetWord());
    record.xResolutionStep = static_cast<std::uint8_t>(page.ResStepX.GetBits());
    record.yResolutionStep = static_cast<std::uint8_t>(page.ResStepY.GetBits());
    record.maxXResolution = static_cast<std::uint16_t>(page.Maximum_X_Resolution.GetWord());
    record.maxYResolution = static_cast<std::uint16_t>(page.Maximum_Y_Resolution.GetWord());
    record.minXResolution = static_cast<std::uint16_t>(page.Minimum_X_Resolution.GetWord());
    record.minYResolution = static_cast<std::uint16_t>(page.Minimum_Y_Resolution.GetWord());
    record.standardResolution = static_cast<std::uint16_t>(page.StandardResolution.GetWord());
    record.windowWidth = page.WindowWidth.GetDword();
    record.windowLength = page.WindowLength.GetDword();
    record.function = page.Function.GetByte();
    record.installedOptions = page.InstalledOption.GetByte();
    if (record.function & kFunctionFlagBit) record.functionFlag = 1;
}

}  // namespace

const InquiryInfo* SDKDriverC::Inquiry(InquiryInfo* out, bool refresh) {
    CapabilityCache& cache = TheCapabilities();
    if (!cache.valid || refresh) {
        layout::VendorInquiryCDB command;
        layout::VendorInquiryData page;
        const bool wasValid = cache.valid;
        // Before the start nothing is asked: the record is refilled from the empty page and
        // stays not valid, so the first call after the start asks the device.
        if (m_bStarted) {
            ExecRead(command, page);
            cache.valid = true;
        }
        WriteDriverLog("Inquiry");
        if (IsNoDevice()) SimulateCapabilities(page, m_Caps.m_Geometry);
        // An unasked page never overwrites what another driver of the process already read.
        if (m_bStarted || !wasValid) StoreCapabilities(page, cache.record);
        WriteDriverLogF("WindowWidth=%d, WindowLength=%d",
                        static_cast<int>(cache.record.windowWidth),
                        static_cast<int>(cache.record.windowLength));
    }
    if (out) *out = cache.record;
    return &cache.record;
}

std::int32_t SDKDriverC::CheckInquiryResolution(std::int32_t resolution) {
    if (resolution == 0) {
        // Read as the common driver always has; the width does not depend on it.
        if (sdk::SDKTagBaseC* x = FindTagByName("XResolution")) (void)x->GetRationalAsLong();
    }
    return static_cast<std::int32_t>(Inquiry(nullptr, false)->windowWidth);
}

}  // namespace model
