// The scanner's capability page (vendor INQUIRY) and the unit of its window coordinates.

#include <cstring>

#include "Mirva/MirvaDriverC.h"
#include "model/DriverLog.h"
#include "model/Layouts.h"

namespace mirva {
namespace {

using model::layout::ModeSelectCDB;
using model::layout::ModeSelectUnitsPage;
using model::layout::VendorInquiryCDB;
using sdk::CMDType;
using sdk::SDKCmdFieldC;

/// The QX-410's capability page is the family's, with the options and memory of the model behind
/// it: 40 bytes.
constexpr std::uint32_t kCapabilityPageBytes = 40;

// Thrown as a plain int when the basic resolution is 0, so a catch of int such as the one in
// StartDriver takes it.
constexpr int kBadInquiry = -4463;
// Width in pixels at the basic resolution, as CheckInquiryResolution scales it. Inquiry stores it
// in place of the width on the page.
constexpr std::uint32_t kWindowWidth = 5104;

// The fields add up to the 40 bytes that Inquiry asks for: 5 header bytes, 23 up to and including
// Function, 2 flag bytes, 3 reserved, 4 of memory size and 2 at the end. A field added or resized
// here has to be matched in kCapabilityPageBytes.
struct InquiryData : sdk::SDKCmdC {
    SDKCmdFieldC PeripheralDeviceType{CMDType::Byte, "PeripheralDeviceType"};
    SDKCmdFieldC PageNumber{CMDType::Byte, "PageNumber"};
    SDKCmdFieldC JIS_Version{CMDType::Byte, "JIS_Version"};
    SDKCmdFieldC reserved_744{CMDType::Reserved, "reserved_744", 1, nullptr};
    SDKCmdFieldC PageLength{CMDType::Byte, "PageLength"};
    SDKCmdFieldC Basic_X_Resolution{CMDType::Word, "Basic_X_Resolution"};
    SDKCmdFieldC Basic_Y_Resolution{CMDType::Word, "Basic_Y_Resolution"};
    // The byte at offset 9. The Bits fields after it take no bytes of their own; they name parts
    // of this one, the X step in the high four bits and the Y step in the low four. byte29 and
    // byte30 work the same way.
    SDKCmdFieldC byte9{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC ResStepX{CMDType::Bits, "ResStepX", 0, 0xF0};
    SDKCmdFieldC ResStepY{CMDType::Bits, "ResStepY", 0, 0x0F};
    SDKCmdFieldC Maximum_X_Resolution{CMDType::Word, "Maximum_X_Resolution"};
    SDKCmdFieldC Maximum_Y_Resolution{CMDType::Word, "Maximum_Y_Resolution"};
    SDKCmdFieldC Minimum_X_Resolution{CMDType::Word, "Minimum_X_Resolution"};
    SDKCmdFieldC Minimum_Y_Resolution{CMDType::Word, "Minimum_Y_Resolution"};
    SDKCmdFieldC StandardResolution{CMDType::Word, "StandardResolution"};
    SDKCmdFieldC WindowWidth{CMDType::Dword, "WindowWidth"};
    SDKCmdFieldC WindowLength{CMDType::Dword, "WindowLength"};
    SDKCmdFieldC Function{CMDType::Byte, "Function"};
    SDKCmdFieldC byte29{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC Barcode{CMDType::Bits, "Barcode", 0, 0x80};
    SDKCmdFieldC Imprinter{CMDType::Bits, "Imprinter", 0, 0x40};
    SDKCmdFieldC Endorser{CMDType::Bits, "Endorser", 0, 0x20};
    SDKCmdFieldC MICR{CMDType::Bits, "MICR", 0, 0x10};
    SDKCmdFieldC byte30{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC Imprinter2{CMDType::Bits, "Imprinter2", 0, 0x40};
    SDKCmdFieldC Endorser2{CMDType::Bits, "Endorser2", 0, 0x20};
    SDKCmdFieldC reserved_770{CMDType::Reserved, "reserved_770", 3, nullptr};
    SDKCmdFieldC SDRAMSize{CMDType::Dword, "SDRAMSize"};
    SDKCmdFieldC CompressionFunction{CMDType::Byte, "CompressionFunction"};
    SDKCmdFieldC reserved_773{CMDType::Reserved, "reserved_773", 1, nullptr};
    InquiryData() {
        // The list repeats the declaration order, with each Bitfield directly ahead of its Bits,
        // so that the offsets agree with the names byte9, byte29 and byte30.
        Init("pInquiryData", {&PeripheralDeviceType,
                              &PageNumber,
                              &JIS_Version,
                              &reserved_744,
                              &PageLength,
                              &Basic_X_Resolution,
                              &Basic_Y_Resolution,
                              &byte9,
                              &ResStepX,
                              &ResStepY,
                              &Maximum_X_Resolution,
                              &Maximum_Y_Resolution,
                              &Minimum_X_Resolution,
                              &Minimum_Y_Resolution,
                              &StandardResolution,
                              &WindowWidth,
                              &WindowLength,
                              &Function,
                              &byte29,
                              &Barcode,
                              &Imprinter,
                              &Endorser,
                              &MICR,
                              &byte30,
                              &Imprinter2,
                              &Endorser2,
                              &reserved_770,
                              &SDRAMSize,
                              &CompressionFunction,
                              &reserved_773});
    }
};
static_assert(sizeof(model::InquiryInfo) > 0);

// `valid` turns true only after a page has passed the resolution check, so a record in use has a
// basic resolution other than 0 in both directions.
struct CapabilityCache {
    model::InquiryInfo record;
    bool valid = false;
};

// One cache for all driver objects of the module, built on the first call. An answer read through
// one object therefore also serves the next one until somebody asks for a refresh.
CapabilityCache& TheCapabilities() {
    static CapabilityCache cache;
    return cache;
}

}  // namespace

// Reads the page from the scanner on the first call or on `refresh`, otherwise answers from the
// cache. The pointer returned is to the shared record: it stays valid, but a later refresh changes
// what it points to. A caller that needs a fixed copy passes `out`.
const model::InquiryInfo* MirvaDriverC::Inquiry(model::InquiryInfo* out, bool refresh) {
    CapabilityCache& cache = TheCapabilities();
    if (!cache.valid || refresh) {
        VendorInquiryCDB command;
        command.AllocationLength.SetByte(kCapabilityPageBytes);
        InquiryData page;
        ExecRead(command, page);
        model::WriteDriverLog("Inquiry");
        // Without a device these values stand in for the scanner's answer; the 600s let the record
        // pass the zero check below. The memory size is 128 * 1024 * 1024 bytes.
        if (IsNoDevice()) {
            page.Basic_X_Resolution.SetWord(600);
            page.Basic_Y_Resolution.SetWord(600);
            page.WindowWidth.SetDword(5577);
            page.WindowLength.SetDword(8400);
            page.SDRAMSize.SetDword(134217728);
            page.Imprinter.SetBits(0);
        }
        // Filled as a local first, so that a throw below leaves the cache with its earlier record
        // and flag.
        model::InquiryInfo record;
        record.basicXResolution = static_cast<std::uint16_t>(page.Basic_X_Resolution.GetWord());
        record.basicYResolution = static_cast<std::uint16_t>(page.Basic_Y_Resolution.GetWord());
        record.xResolutionStep = static_cast<std::uint8_t>(page.ResStepX.GetBits());
        record.yResolutionStep = static_cast<std::uint8_t>(page.ResStepY.GetBits());
        record.maxXResolution = static_cast<std::uint16_t>(page.Maximum_X_Resolution.GetWord());
        record.maxYResolution = static_cast<std::uint16_t>(page.Maximum_Y_Resolution.GetWord());
        record.minXResolution = static_cast<std::uint16_t>(page.Minimum_X_Resolution.GetWord());
        record.minYResolution = static_cast<std::uint16_t>(page.Minimum_Y_Resolution.GetWord());
        record.standardResolution = static_cast<std::uint16_t>(page.StandardResolution.GetWord());
        record.windowWidth = kWindowWidth;
        record.windowLength = page.WindowLength.GetDword();
        record.function = page.Function.GetByte();
        record.imprinter = page.Imprinter.GetBits();
        record.imprinter2 = page.Imprinter2.GetBits();
        // Has to come before the cache is written: CheckInquiryResolution divides by the basic X
        // resolution.
        if (record.basicXResolution == 0 || record.basicYResolution == 0) throw kBadInquiry;
        record.imageMemory = page.SDRAMSize.GetDword();
        cache.record = record;
        cache.valid = true;
    }
    if (out) *out = cache.record;
    return &cache.record;
}

// Scales the window width from the basic resolution to the one asked for. A `resolution` of 0
// takes the XResolution tag; if that tag is missing too, it stays 0 and so does the answer.
std::int32_t MirvaDriverC::CheckInquiryResolution(std::int32_t resolution) {
    const model::InquiryInfo& record = *Inquiry();
    if (record.basicXResolution == 0 || record.basicYResolution == 0) throw kBadInquiry;
    if (resolution == 0) {
        if (sdk::SDKTagBaseC* x = FindTagByName("XResolution")) resolution = x->GetRationalAsLong();
    }
    // Multiplies before dividing, so only the final result is cut to a whole pixel: with a basic
    // resolution of 600, 300 gives 5104 * 300 / 600 = 2552 and 200 gives 1701.
    return static_cast<std::int32_t>(record.windowWidth) * resolution / record.basicXResolution;
}

// Sets the divisor of the measurement unit that window coordinates are counted in; a divisor of
// 600 makes one step 1/600 of the unit. The value is the driver member, not the cached inquiry
// record, so the two have to agree for coordinates and capabilities to match.
void MirvaDriverC::ModeSelect() {
    ModeSelectCDB command;
    ModeSelectUnitsPage page;
    page.MeasurementUnitDivisor.SetWord(pM->m_wBasicResolution);
    ExecWrite(command, page);
    model::WriteDriverLog("ModeSelect");
}

}  // namespace mirva
