// The scanner's batch-level modes: page 0x32 (feeding, automatic size, sides, separation), page
// 0x36 (drop-out, emphasis and binarisation filter) and page 0x30 (double-feed detection, deskew,
// moire, colour detection, re-sampling, continuous scan), read with GET SCAN MODE and written with
// DEFINE SCAN MODE.

#include <cstdlib>

#include "Mirva/MirvaDriverC.h"
#include "TagValues.h"
#include "model/DriverLog.h"
#include "model/Layouts.h"
#include "model/WindowSelector.h"
#include "common/UniqueHandle.h"

namespace mirva {
namespace {

using model::layout::DefineScanModeCDB;
using model::layout::DefineScanModeDataDropOut;
using sdk::CMDType;
using sdk::SDKCmdFieldC;

// Builds the scan mode pages from the driver's tags and state and sends them before a scan.
// DefineScanMode drives the sequence: page 0x32, then 0x36, then 0x30 unless this is a renewal,
// and last the lattice cells that the drop-out step found necessary. The steps share the driver
// members, above all the batch flag and the separation state, which sending page 0x32 changes.
// SetManualFeedMode stands apart: it reads page 0x32 from the scanner, changes one bit and writes
// the page back.
constexpr std::uint32_t kLatticeColour = 4;  // a drop-out or emphasis colour of 3D lattice cells
constexpr std::int32_t kJobSeparationByPartition = 2;
constexpr int kPanelRecordFields = 7;  // the model's operation panel record
constexpr int kPanelSeparationKey = 4;
/// The filter mode a deskewed binary page is read with.
constexpr std::uint32_t kFilterBlackAndWhite = 1, kFilterErrorDiffusion = 2;

/// A page field takes the tag's value.
void SetByteFromTag(SDKCmdFieldC& field, MirvaDriverC& d, const char* tag) {
    field.SetByte(static_cast<std::uint32_t>(TagLong(d, tag)));
}

// A Bits field is a mask within the Bitfield byte declared before it, so PageCode occupies the low
// six bits of byte2. The fields make up six bytes, and the list given to Init keeps the order of
// declaration.
struct GetScanModeCDB : sdk::SDKCmdC {
    SDKCmdFieldC OperationCode{CMDType::Byte, "OperationCode", 0xD5};
    SDKCmdFieldC byte1{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC LUN{CMDType::Bits, "LUN", 0, 0xE0};
    SDKCmdFieldC byte2{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC PageCode{CMDType::Bits, "PageCode", 0x32, 0x3F};
    SDKCmdFieldC reserved_131{CMDType::Reserved, "reserved_131", 1, nullptr};
    SDKCmdFieldC AllocationLength{CMDType::Byte, "AllocationLength", 0};
    SDKCmdFieldC byte5{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC Link{CMDType::Bits, "Link", 0, 0x01};
    SDKCmdFieldC Flag{CMDType::Bits, "Flag", 0, 0x02};
    SDKCmdFieldC VendorUnique{CMDType::Bits, "VendorUnique", 0, 0xC0};
    GetScanModeCDB() {
        Init("GetScanModeCDB", {&OperationCode, &byte1, &LUN, &byte2, &PageCode, &reserved_131,
                                &AllocationLength, &byte5, &Link, &Flag, &VendorUnique});
    }
};

// Page 0x32 as the scanner returns it. SetManualFeedMode also sends this same object back, so
// whatever was read into its fields goes out again apart from the MF bit.
struct ScanModeData : sdk::SDKCmdC {
    SDKCmdFieldC reserved_141{CMDType::Reserved, "reserved_141", 3, nullptr};
    SDKCmdFieldC BlockDescriptorLength{CMDType::Byte, "BlockDescriptorLength", 0};
    SDKCmdFieldC byte4{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC PageCode{CMDType::Bits, "PageCode", 0x32, 0x3F};
    // Counts the bytes after this one: the block is 20 bytes long, 6 of them up to and including
    // this field, which leaves 14.
    SDKCmdFieldC PageLength{CMDType::Byte, "PageLength", 14};
    SDKCmdFieldC ScanSide{CMDType::Byte, "ScanSide", 0};
    SDKCmdFieldC Reserved{CMDType::Byte, "Reserved", 1};
    SDKCmdFieldC reserved_149{CMDType::Reserved, "reserved_149", 2, nullptr};
    SDKCmdFieldC byte10{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC AUTO_SIZE{CMDType::Bits, "AUTO_SIZE", 0, 0x20};
    SDKCmdFieldC BATCH{CMDType::Bits, "BATCH", 1, 0x40};
    SDKCmdFieldC MF{CMDType::Bits, "MF", 0, 0x80};
    SDKCmdFieldC reserved_155{CMDType::Reserved, "reserved_155", 1, nullptr};
    SDKCmdFieldC MaximumNumberOfDocumentsInBatchMode{CMDType::Word,
                                                     "MaximumNumberOfDocumentsInBatchMode", 0};
    SDKCmdFieldC reserved_157{CMDType::Reserved, "reserved_157", 1, nullptr};
    SDKCmdFieldC AmountOfMargin{CMDType::Word, "AmountOfMargin", 0};
    SDKCmdFieldC reserved_159{CMDType::Reserved, "reserved_159", 3, nullptr};
    ScanModeData() {
        Init("ScanModeData",
             {&reserved_141, &BlockDescriptorLength, &byte4, &PageCode, &PageLength, &ScanSide,
              &Reserved, &reserved_149, &byte10, &AUTO_SIZE, &BATCH, &MF, &reserved_155,
              &MaximumNumberOfDocumentsInBatchMode, &reserved_157, &AmountOfMargin, &reserved_159});
    }
};

// Page 0x32 as built from the tags, with the same 20-byte layout as ScanModeData. It names bits
// that the read form leaves unnamed: Renewal in byte 4, Platen in byte 10 and Separation in byte
// 14.
struct DefineScanModeData : sdk::SDKCmdC {
    SDKCmdFieldC reserved0{CMDType::Reserved, "reserved", 3, nullptr};
    SDKCmdFieldC BlockDescriptorLength{CMDType::Byte, "BlockDescriptorLength", 0};
    SDKCmdFieldC byte4{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC Renewal{CMDType::Bits, "Renewal", 0, 0x80};
    SDKCmdFieldC PageCode{CMDType::Bits, "PageCode", 0x32, 0x3F};
    SDKCmdFieldC PageLength{CMDType::Byte, "PageLength", 14};
    SDKCmdFieldC ScanSide{CMDType::Byte, "ScanSide", 0};
    SDKCmdFieldC BothScanMode{CMDType::Byte, "BothScanMode", 0};
    SDKCmdFieldC reserved8{CMDType::Reserved, "reserved", 2, nullptr};
    SDKCmdFieldC byte10{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC Platen{CMDType::Bits, "Platen", 0, 0x10};
    SDKCmdFieldC AUTO_SIZE{CMDType::Bits, "AUTO_SIZE", 0, 0x20};
    SDKCmdFieldC BATCH{CMDType::Bits, "BATCH", 1, 0x40};
    SDKCmdFieldC MF{CMDType::Bits, "MF", 0, 0x80};
    SDKCmdFieldC reserved11{CMDType::Reserved, "reserved", 1, nullptr};
    // A 16-bit field, so the count sent cannot exceed 65535.
    SDKCmdFieldC MaximumNumberOfDocumentsInBatchMode{CMDType::Word,
                                                     "MaximumNumberOfDocumentsInBatchMode", 0};
    SDKCmdFieldC byte14{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC Separation{CMDType::Bits, "Separation", 0, 0x80};
    SDKCmdFieldC AmountOfMargin{CMDType::Word, "AmountOfMargin", 0};
    SDKCmdFieldC reserved17{CMDType::Reserved, "reserved", 3, nullptr};
    DefineScanModeData() {
        Init("DefineScanModeData", {&reserved0,      &BlockDescriptorLength,
                                    &byte4,          &Renewal,
                                    &PageCode,       &PageLength,
                                    &ScanSide,       &BothScanMode,
                                    &reserved8,      &byte10,
                                    &Platen,         &AUTO_SIZE,
                                    &BATCH,          &MF,
                                    &reserved11,     &MaximumNumberOfDocumentsInBatchMode,
                                    &byte14,         &Separation,
                                    &AmountOfMargin, &reserved17});
    }
};

// Page 0x30, again 20 bytes with a page length of 14. It has no Renewal bit, in keeping with
// DefineScanMode, which does not send it for a renewal. Bits that SendAddOnPage does not set, such
// as Endorser, MICREnable and Barcode, go out as 0.
struct DefineScanModeDataAddon : sdk::SDKCmdC {
    SDKCmdFieldC reserved0{CMDType::Reserved, "reserved", 3, nullptr};
    SDKCmdFieldC BlockDescriptorLength{CMDType::Byte, "BlockDescriptorLength", 0};
    SDKCmdFieldC byte4{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC AddOnPageCode{CMDType::Bits, "AddOnPageCode", 0x30, 0x3F};
    SDKCmdFieldC AddOnPageLength{CMDType::Byte, "AddOnPageLength", 14};
    SDKCmdFieldC byte6{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC Endorser{CMDType::Bits, "Endorser", 0, 0x04};
    SDKCmdFieldC Addon{CMDType::Bits, "Addon", 0, 0x02};
    SDKCmdFieldC Imprinter{CMDType::Bits, "Imprinter", 0, 0x01};
    SDKCmdFieldC byte7{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC DeskewDetect{CMDType::Bits, "DeskewDetect", 0, 0x40};
    SDKCmdFieldC Deskew{CMDType::Bits, "Deskew", 0, 0x20};
    SDKCmdFieldC StapleDetect{CMDType::Bits, "StapleDetect", 0, 0x10};
    SDKCmdFieldC DFDultrasonic{CMDType::Bits, "DFDultrasonic", 0, 0x04};
    SDKCmdFieldC DFDthickness{CMDType::Bits, "DFDthickness", 0, 0x02};
    SDKCmdFieldC DFDlength{CMDType::Bits, "DFDlength", 0, 0x01};
    SDKCmdFieldC byte8{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC DetectColorOrGray{CMDType::Bits, "DetectColorOrGray", 0, 0x80};
    SDKCmdFieldC MICREnable{CMDType::Bits, "MICREnable", 0, 0x04};
    SDKCmdFieldC Patchcode{CMDType::Bits, "Patchcode", 0, 0x02};
    SDKCmdFieldC Barcode{CMDType::Bits, "Barcode", 0, 0x01};
    SDKCmdFieldC byte9{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC HighSpdReduceMoire{CMDType::Bits, "HighSpdReduceMoire", 0, 0x80};
    SDKCmdFieldC HighQtyReduceMoire{CMDType::Bits, "HighQtyReduceMoire", 0, 0x40};
    SDKCmdFieldC RemoveBackPage{CMDType::Bits, "RemoveBackPage", 0, 0x20};
    SDKCmdFieldC ContinueScan{CMDType::Bits, "ContinueScan", 0, 0x10};
    SDKCmdFieldC ReSampling{CMDType::Bits, "ReSampling", 0, 0x08};
    SDKCmdFieldC AutoNewFile{CMDType::Bits, "AutoNewFile", 0, 0x04};
    SDKCmdFieldC VerifyScan{CMDType::Bits, "VerifyScan", 0, 0x02};
    SDKCmdFieldC ReSamplingTraditional{CMDType::Bits, "ReSamplingTraditional", 0, 0x01};
    SDKCmdFieldC DetectColorOrGray1{CMDType::Byte, "DetectColorOrGray1", 0};
    SDKCmdFieldC DetectColorOrGray2{CMDType::Byte, "DetectColorOrGray2", 0};
    SDKCmdFieldC DetectColorOrGray3{CMDType::Byte, "DetectColorOrGray3", 0};
    SDKCmdFieldC DetectColorOrGray4{CMDType::Byte, "DetectColorOrGray4", 0};
    SDKCmdFieldC RemoveBackPageSetting{CMDType::Byte, "RemoveBackPageSetting", 0};
    SDKCmdFieldC reserved15{CMDType::Reserved, "reserved", 5, nullptr};
    DefineScanModeDataAddon() {
        Init("DefineScanModeDataAddon", {&reserved0,
                                         &BlockDescriptorLength,
                                         &byte4,
                                         &AddOnPageCode,
                                         &AddOnPageLength,
                                         &byte6,
                                         &Endorser,
                                         &Addon,
                                         &Imprinter,
                                         &byte7,
                                         &DeskewDetect,
                                         &Deskew,
                                         &StapleDetect,
                                         &DFDultrasonic,
                                         &DFDthickness,
                                         &DFDlength,
                                         &byte8,
                                         &DetectColorOrGray,
                                         &MICREnable,
                                         &Patchcode,
                                         &Barcode,
                                         &byte9,
                                         &HighSpdReduceMoire,
                                         &HighQtyReduceMoire,
                                         &RemoveBackPage,
                                         &ContinueScan,
                                         &ReSampling,
                                         &AutoNewFile,
                                         &VerifyScan,
                                         &ReSamplingTraditional,
                                         &DetectColorOrGray1,
                                         &DetectColorOrGray2,
                                         &DetectColorOrGray3,
                                         &DetectColorOrGray4,
                                         &RemoveBackPageSetting,
                                         &reserved15});
    }
};

/// One side's drop-out and emphasis as page 0x36 carries them, and what the 3D lattice needs.
struct SideColours {
    bool set = false;
    // Signed window number: the front side uses positive values and the back side negative ones.
    std::int32_t window = 0;
    std::uint32_t dropOut = 0, emphasis = 0;
    // Set when the matching colour value is 4; DefineScanMode then sends the cells after the
    // pages.
    bool latticeDropOut = false, latticeEmphasis = false;
    // The colour and range matter only for the lattice cells; they are not written into page 0x36.
    std::uint32_t rgb = 0;
    std::int32_t range = 0;
};

bool IsOn(MirvaDriverC& d, const char* tag) { return TagOn(d, tag); }

// Fills page 0x32 from the tags and sends it, and also updates the driver's state: the document
// count, the batch flag and the pending separation. Calling it twice is therefore not the same as
// calling it once.
void SendScanModePage(MirvaDriverC& d, DefineScanModeCDB& command, std::int32_t batch,
                      bool renewal) {
    model::DriverMembersC& m = *d.pM;
    DefineScanModeData page;
    page.Platen.SetBits(m.m_lScanSource == 1 ? 1 : 0);
    page.Renewal.SetBits(renewal ? 1 : 0);
    if (IsOn(d, "TagAutoSize")) {
        // Automatic size is left off when the side being scanned already has its size notice set.
        // Index 0 is the front and 1 the back.
        const model::SideScanArea& side = m.m_SideScanArea[m.m_bVlm_Front ? 0 : 1];
        if (!side.bSizeNotice) page.AUTO_SIZE.SetBits(1);
    }
    if (TagLong(d, "ManualFeedEx") == 1) page.MF.SetBits(1);
    // A renewal repeats the batch mode stored by the last page sent or read, and the batch
    // argument counts only for a first definition.
    page.BATCH.SetBits(renewal ? (m.m_bBatchMode ? 1 : 0) : (batch ? 1 : 0));

    // Keeps the low 16 bits to fit the page field: 10 stays 10, and -1 becomes 65535.
    std::int32_t documents = m.m_lRemainingPages & 0xFFFF;
    // A pre-scan takes a single document without batch mode, whatever was chosen above. The
    // cleared bit is also what gets stored below, so a later renewal stays out of batch mode.
    if (IsOn(d, "TagPreScan")) {
        documents = 1;
        page.BATCH.SetBits(0);
    } else {
        // The remaining number is converted by PagesForImages, whose second argument is true only
        // for a duplex page without TagSpreadSize.
        documents = d.PagesForImages(documents, m.m_bDuplexPage && !IsOn(d, "TagSpreadSize"));
    }
    m.m_wBatchDocuments = static_cast<std::uint16_t>(documents);
    page.MaximumNumberOfDocumentsInBatchMode.SetWord(static_cast<std::uint32_t>(documents));

    // Side codes: 0 front, 1 back, 2 both, 3 both with ReverseScanType on.
    if (m.m_bDuplexPage)
        page.ScanSide.SetByte(IsOn(d, "ReverseScanType") ? 3 : 2);
    else
        page.ScanSide.SetByte(m.m_bVlm_Front ? 0 : 1);

    // The separation request is used up here: the bit goes out once and the state returns to none,
    // so the next page does not separate again. A job separation source of 2 is reset with it.
    if (m.m_ScannerSeparation == model::kSeparationThisPage) {
        page.Separation.SetBits(1);
        m.m_ScannerSeparation = model::kSeparationNone;
        model::WriteDriverLog("m_ScannerSeparation.SetNone");
        if (m.m_lJobSepSource == kJobSeparationByPartition) m.m_lJobSepSource = 0;
    }
    // Taken from the finished page rather than from the argument, so that the pre-scan and renewal
    // cases are included.
    m.m_bBatchMode = page.BATCH.GetBits() != 0;
    d.ExecWrite(command, page);
}

/// The drop-out and emphasis of one side in its own window.
void ReadSideColours(MirvaDriverC& d, SideColours& side, bool front, std::int32_t dropOutColor,
                     std::int32_t dropOutRGB, std::int32_t dropOutRange) {
    // Has to come before the tag reads, which are meant for this side's window and not for the
    // caller's.
    model::WindowSelector selector(d, side.window);
    side.set = true;
    // The argument is one higher than the page value, which leaves 0 free to mean that the tag
    // decides: 1 sends 0, and 5 sends 4, the lattice colour.
    side.dropOut =
        dropOutColor != 0
            ? static_cast<std::uint32_t>(dropOutColor - 1)
            : static_cast<std::uint32_t>(TagLong(d, front ? "DropOutFront" : "DropOutBack"));
    side.emphasis =
        static_cast<std::uint32_t>(TagLong(d, front ? "ColorEmphasisFront" : "ColorEmphasisBack"));
    // The tags supply colour and range only if both arguments are 0. With a colour of 0 and a
    // range of 20, both arguments are used, the 0 included.
    const bool ownColour = dropOutRGB == 0 && dropOutRange == 0;
    side.rgb = static_cast<std::uint32_t>(ownColour ? TagLong(d, "DropOutRGB") : dropOutRGB);
    side.range = ownColour ? TagLong(d, "DropOutRange") : dropOutRange;
    side.latticeDropOut = side.dropOut == kLatticeColour;
    side.latticeEmphasis = side.emphasis == kLatticeColour;
}

// Fills and sends page 0x36, and reports through front and back what each side needs in lattice
// cells. Both must arrive freshly constructed, since a side that is not read here is left
// untouched.
void SendDropOutPage(MirvaDriverC& d, DefineScanModeCDB& command, bool renewal,
                     std::int32_t samplesPerPixel, std::int32_t dropOutColor,
                     std::int32_t dropOutRGB, std::int32_t dropOutRange, SideColours& front,
                     SideColours& back) {
    model::DriverMembersC& m = *d.pM;
    DefineScanModeDataDropOut page;
    page.Renewal.SetBits(renewal ? 1 : 0);
    SetByteFromTag(page.EdgeEmphasisIntensity, d, "EdgeEmphasisIntensity");

    // Colours are read only for one sample per pixel. Otherwise the colour bytes keep the page's
    // defaults, both lattice flags stay false and no cells follow.
    if (samplesPerPixel == 1) {
        const std::int32_t w = WindowValue(d);
        if (w >= 0) {
            front.window = w;
            // The back window is the mirror of the front one, or -1 if the back has no such
            // window. With two back windows, w = 2 gives -2, while w = 3 gives -1 because -3 is
            // below -2.
            back.window = -w < -TagLong(d, "WindowCountBack") ? -1 : -w;
        } else {
            back.window = w;
            // The same from the back side: with two front windows, w = -2 gives 1's neighbour 2,
            // and w = -3 falls back to 1.
            front.window = -w > TagLong(d, "WindowCountFront") ? 1 : -w;
        }
        // A duplex page reads both sides; otherwise only the side in m_bVlm_Front is read.
        const bool doFront = m.m_bDuplexPage || m.m_bVlm_Front;
        const bool doBack = m.m_bDuplexPage || !m.m_bVlm_Front;
        if (doFront) {
            ReadSideColours(d, front, true, dropOutColor, dropOutRGB, dropOutRange);
            page.FrontDropOutColor.SetByte(front.dropOut);
            page.FrontEmphasisColor.SetByte(front.emphasis);
        }
        if (doBack) {
            ReadSideColours(d, back, false, dropOutColor, dropOutRGB, dropOutRange);
            page.BackDropOutColor.SetByte(back.dropOut);
            page.BackEmphasisColor.SetByte(back.emphasis);
        }
    }
    const bool detectPageType = IsOn(d, "DetectPageType");
    // With page type detection the colours and filter modes read so far are cleared. This has to
    // precede the deskew step, which may set the filter modes again.
    if (detectPageType) {
        for (sdk::SDKCmdFieldC* field :
             {&page.FrontDropOutColor, &page.BackDropOutColor, &page.FrontEmphasisColor,
              &page.BackEmphasisColor, &page.FrontFilterMode, &page.BackFilterMode})
            field->SetByte(0);
    }
    // Depends on the tags themselves, not on the samplesPerPixel argument, which may differ from
    // them.
    if (IsOn(d, "VlmDeskew") && TagLong(d, "BitsPerSample") == 1 &&
        TagLong(d, "SamplesPerPixel") == 1) {
        const std::int32_t mode = TagLong(d, detectPageType ? "ACDBinaryMode" : "ModeEx");
        model::WriteDriverLogF("SCSI_DefineScanMode lModeExValue = %d", mode);
        // The low byte is tested first: 0x10 is above 15 and selects error diffusion, and 0
        // selects black and white. A value such as 5 or 0x100 meets neither test and leaves the
        // filter modes alone.
        if ((mode & 0xFF) > 15) {
            model::WriteDriverLog("Filter mode is ErrorDiffusion");
            page.FrontFilterMode.SetByte(kFilterErrorDiffusion);
            page.BackFilterMode.SetByte(kFilterErrorDiffusion);
        } else if ((mode & 0xFFFF) == 0) {
            model::WriteDriverLog("Filter mode is BlackAndWhite");
            page.FrontFilterMode.SetByte(kFilterBlackAndWhite);
            page.BackFilterMode.SetByte(kFilterBlackAndWhite);
        }
    }
    d.ExecWrite(command, page);
}

// Fills page 0x30 from the tags alone, apart from the drop-out flag and the re-sampling switch,
// which come from the driver's state.
void SendAddOnPage(MirvaDriverC& d, DefineScanModeCDB& command) {
    DefineScanModeDataAddon page;
    const std::int32_t moire = TagLong(d, "TagMoireRemove");
    // The two moire bits exclude each other: 2 sets the high-speed one, 3 the high-quality one,
    // and other values set neither.
    page.HighSpdReduceMoire.SetBits(moire == 2 ? 1 : 0);
    page.HighQtyReduceMoire.SetBits(moire == 3 ? 1 : 0);
    if (IsOn(d, "TransparentAndGroundColorRemoveEnable")) {
        page.RemoveBackPage.SetBits(1);
        SetByteFromTag(page.RemoveBackPageSetting, d, "TransparentAndGroundColorRemoveManual");
    }
    if (IsOn(d, "DetectPageType")) {
        page.DetectColorOrGray.SetBits(1);
        SetByteFromTag(page.DetectColorOrGray1, d, "DetectPageTypeThreshold");
        SetByteFromTag(page.DetectColorOrGray2, d, "DetectPageTypeAmount");
        page.DetectColorOrGray3.SetByte(16);
        page.DetectColorOrGray4.SetByte(2);
    }
    // Needs the drop-out flag as well as VlmDeskew; the plain Deskew bit further down follows
    // AutoDeskew independently.
    page.DeskewDetect.SetBits(IsOn(d, "VlmDeskew") && d.GetDropOutFlag() ? 1 : 0);
    // CheckVirtualScanResult clears this switch on an error, so a definition sent after that goes
    // out without re-sampling unless it has been set again.
    page.ReSampling.SetBits(d.pM->m_ReSamplingSwitch.IsOn() ? 1 : 0);
    page.ContinueScan.SetBits(IsOn(d, "FeederJamless") ? 1 : 0);
    // Only bit 0 of the tag counts: 1 and 3 give 1, while 2 gives 0.
    const auto lowBit = [&](const char* tag) {
        return static_cast<std::uint32_t>(TagLong(d, tag)) & 1u;
    };
    page.DFDlength.SetBits(lowBit("DetectDoubleFeedLength"));
    page.DFDthickness.SetBits(lowBit("DetectDoubleFeedThickness"));
    page.DFDultrasonic.SetBits(lowBit("DetectDoubleFeedUltrasonic"));
    page.Deskew.SetBits(lowBit("AutoDeskew"));
    page.StapleDetect.SetBits(lowBit("DetectStaple"));
    page.VerifyScan.SetBits(lowBit("VerifyCount"));
    d.ExecWrite(command, page);
}

}  // namespace

// Queries or changes manual feeding. A query returns the scanner's current bit and writes nothing;
// otherwise the result is the mode passed in, though only mode 1 sets the bit and other values
// clear it.
std::int32_t MirvaDriverC::SetManualFeedMode(std::int32_t mode, bool queryOnly) {
    GetScanModeCDB query;
    ScanModeData page;
    // Asks for the full page, so that the write below starts from complete data instead of the
    // struct's defaults.
    query.AllocationLength.SetByte(static_cast<std::uint32_t>(page.GetSize()));
    ExecRead(query, page);
    if (queryOnly) return static_cast<std::int32_t>(page.MF.GetBits());
    DefineScanModeCDB command;
    page.MF.SetBits(mode == 1 ? 1 : 0);
    // The page goes back with the scanner's own batch bit, so the stored flag is brought into line
    // with it for the next renewal.
    pM->m_bBatchMode = page.BATCH.GetBits() != 0;
    ExecWrite(command, page);
    return mode;
}

// Sends the scan mode for the coming pages. One command object serves all pages, and the colour
// arguments matter only with one sample per pixel.
void MirvaDriverC::DefineScanMode(std::int32_t batch, std::int32_t samplesPerPixel,
                                  std::int32_t bitsPerSample, std::int32_t dropOutColor,
                                  std::int32_t dropOutRGB, std::int32_t dropOutRange) {
    // Must run before page 0x32 is sent, because SendScanModePage resets the separation state and
    // this test would then never be true.
    if (pM->m_ScannerSeparation == model::kSeparationThisPage) ClearPanelSeparationKey();
    // A value below 1 means not given, and the tag is used in its place.
    if (samplesPerPixel < 1) samplesPerPixel = TagLong(*this, "SamplesPerPixel");
    if (bitsPerSample < 1) bitsPerSample = TagLong(*this, "BitsPerSample");
    const bool renewal = pM->m_ScannerState.flags[0] != 0;

    DefineScanModeCDB command;
    SendScanModePage(*this, command, batch, renewal);
    SideColours front, back;
    SendDropOutPage(*this, command, renewal, samplesPerPixel, dropOutColor, dropOutRGB,
                    dropOutRange, front, back);
    if (!renewal) SendAddOnPage(*this, command);
    model::WriteDriverLog("DefineScanMode");

    // The cells come after the pages, since the flags are known only once SendDropOutPage has read
    // the sides. A side that was not read has both flags false and is skipped.
    for (const SideColours* side : {&front, &back}) {
        // Drop-out goes first: a side with lattice colours for both gets only the drop-out cells.
        if (side->latticeDropOut)
            Send3DGammaCells(side->window, true, false, side->rgb, side->range);
        else if (side->latticeEmphasis)
            Send3DGammaCells(side->window, false, true, side->rgb, side->range);
    }
}

// Clears one entry of the operation panel record and keeps the rest by reading the record,
// changing it and sending it back.
void MirvaDriverC::ClearPanelSeparationKey() {
    // Held across the read and the send, so that another holder of this lock cannot change the
    // record in between and have its change overwritten.
    qx::CriticalSectionLock lock(PanelRecordLock);
    std::uint32_t panel[kPanelRecordFields] = {};
    ReadOperationPanel(panel);
    panel[kPanelSeparationKey] = 0;
    SendPanelData(panel);
}

}  // namespace mirva
