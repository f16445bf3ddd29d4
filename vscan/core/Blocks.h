#pragma once
// Command blocks and data pages of the scanner's command set, each held as bytes and read or
// written field by field through a table: big-endian numbers and bit groups, never raw offsets.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

#include "Buffers.h"

namespace vscan {

enum class FieldKind : std::uint32_t {
    Dword = 0,   // 4 bytes, big-endian
    Triple = 1,  // 3 bytes, big-endian
    Word = 2,    // 2 bytes, big-endian
    Byte = 3,
    Bits = 4,  // the bits of one byte that the mask selects
    Text = 5,  // no typed access
};

struct FieldEntry {
    FieldKind kind;
    std::uint8_t offset;
    std::uint8_t mask;
};

/// Byte holder with a field table. A field whose bytes run past the end raises std::out_of_range,
/// which every caller's boundary turns into a failure result.
class CVlmCdbData : public rst::CVlmVectorBuffer {
public:
    CVlmCdbData() = default;
    explicit CVlmCdbData(std::span<const FieldEntry> table) : m_table(table) {}
    CVlmCdbData(std::span<const FieldEntry> table, std::initializer_list<std::uint8_t> initial)
        : rst::CVlmVectorBuffer(std::vector<std::uint8_t>(initial)), m_table(table) {}

    std::span<const std::uint8_t> Bytes() const { return m_bytes; }
    bool SameBytes(const CVlmCdbData& other) const;  // over the shorter of the two

    int GetField(int field) const { return GetFieldOf(Entry(field)); }
    bool SetField(int field, std::int64_t value) { return SetFieldChecked(Entry(field), value); }
    const FieldEntry& Entry(int field) const {
        if (field < 0 || static_cast<std::size_t>(field) >= m_table.size())
            throw std::out_of_range("field");
        return m_table[field];
    }
    /// Whether every byte of the field lies inside the block.
    bool Holds(int field) const;
    int GetFieldOf(const FieldEntry& entry) const;
    /// Writes through an explicit table entry; fails, changing nothing, when the value does not
    /// fit or the block is too short.
    bool SetFieldChecked(const FieldEntry& entry, std::int64_t value);

protected:
    std::span<const FieldEntry> m_table;
};

/// Fixed-format sense data, 14 bytes.
class CVlmRequestSenseData : public CVlmCdbData {
public:
    enum Field {
        Valid,
        ResponseCode,
        Segment,
        Filemark,
        EOM,
        ILI,
        SenseKey,
        Information,
        AdditionalLength,
        CommandInfo,
        ASC,
        ASCQ
    };
    CVlmRequestSenseData();
    bool SetInformationBytes(std::uint32_t residue);
    bool SetNoPaperError();
    bool SetSequenceError();
    bool SetUnKnownError();
    bool SetSense(int key, int asc, int ascq);  // ILI cleared
    bool IsPowerOnReset() const { return IsSenseCode(6, 0x2900); }
    bool IsSenseCode(int key, int code) const;
    bool IsErrorCondition() const;
    bool IsILISet() const { return GetSize() >= 3 && GetField(ILI) == 1; }
    std::uint32_t Residue() const {
        return GetSize() >= 7 ? static_cast<std::uint32_t>(GetField(Information)) : 0;
    }
    /// Bytes and the status integer that travels with them.
    void Assign(const CVlmRequestSenseData& other) {
        m_bytes = other.m_bytes;
        m_status = other.m_status;
    }
    int m_status = 0;
};

/// SET WINDOW parameter data (one window descriptor with its 8-byte header).
class CVlmWindowData : public CVlmCdbData {
public:
    enum Field {
        WindowIdentifier,
        XAxisResolution,
        YAxisResolution,
        XAxisUpperLeft,
        YAxisUpperLeft,
        WindowWidth,
        WindowLength,
        Brightness,
        Threshold,
        Contrast,
        ImageComposition,
        BitsPerPixel,
        HalftonePattern,
        RGBFormat,
        PaddingType,
        BitOrdering,
        CompressionType,
        CompressionArgument,
        GRC
    };
    /// Bytes of a window through BitsPerPixel: a shorter one tells nothing of its image.
    static constexpr std::size_t kBasicSize = 35;
    /// Values of ImageComposition.
    static constexpr int kLineArt = 0;
    static constexpr int kHalftone = 1;
    static constexpr int kGrey = 2;
    static constexpr int kColour = 5;
    CVlmWindowData();
    bool SetBitsPerPixelKeepColor(int bits);
    /// Signed reading of a 4-byte position.
    std::int32_t Signed(Field f) const { return static_cast<std::int32_t>(GetField(f)); }
};

/// Scan-mode pages 0x30 (add-on), 0x32 (read control) and 0x36 (filter control).
class CVlmDefineScanModeData : public CVlmCdbData {
public:
    enum Field {
        PageCode,
        Imprinter,
        Addon,
        AddonBit4,
        Deskew,
        DeskewDetect,
        DFDlength,
        DFDultrasonic,
        MICREnable,
        ReSampling,
        ContinueScan,
        DetectColorOrGray,
        HighSpdReduceMoire,
        HighQtyReduceMoire,
        RemoveBackPage,
        DetectColorOrGray1,
        DetectColorOrGray2,
        RemoveBackPageSetting,
        Renewal,
        ScanSide,
        BothScanMode,
        MF,
        BATCH,
        AUTO_SIZE,
        Platen,
        MaximumNumberOfDocumentsInBatchMode,
        Separation,
        SeparationBit6,
        EdgeEmphasisIntensity,
        AEIntensity,
        FrontDropOutColor,
        BackDropOutColor,
        FrontEmphasisColor,
        BackEmphasisColor,
        FrontFilterMode,
        BackFilterMode,
        FrontExtraBit7,
        BackExtraBit7,
        FrontExtraBit6,
        BackExtraBit6,
        // Bytes that the driver's 20-byte filter-control page keeps reserved or does not have;
        // nothing here reads them.
        BackFilterModeBit0,
        Byte19,
        FrontByte20Bit7,
        BackByte22Bit7,
        FrontByte21,
        BackByte23
    };
    CVlmDefineScanModeData();
    /// A field of a page too short for it reads as 0 (the driver's pages may be shorter).
    int Get(Field f) const;
    int GetDropOutColor(int side) const {
        return Get(side == 0 ? FrontDropOutColor : BackDropOutColor);
    }
    int GetEmphasisColor(int side) const {
        return Get(side == 0 ? FrontEmphasisColor : BackEmphasisColor);
    }
    bool SetDropOutColor(int side, int value) {
        return SetField(side == 0 ? FrontDropOutColor : BackDropOutColor, value);
    }
    bool SetEmphasisColor(int side, int value) {
        return SetField(side == 0 ? FrontEmphasisColor : BackEmphasisColor, value);
    }
    bool IsColorProcessingSet() const;
    bool ClearColorProcessing();
    bool FitsField(Field f) const;
};

/// READ(10) and SEND(10) command blocks.
class CVlmReadCDB : public CVlmCdbData {
public:
    enum Field {
        DataTypeCode,
        QualifierHigh,
        QualifierBit6,
        QualifierLow,
        TransferLength,
        DataTypeQualifier
    };
    CVlmReadCDB();
    bool MakeReadCDB(int dataType, int qualifier);
    std::uint32_t GetTransferLength() const {
        return static_cast<std::uint32_t>(GetField(TransferLength));
    }
};
using CVlmSendCDB = CVlmReadCDB;

/// Result pages answered to READ 0x80 and 0xA0, and the service data (0x8C).
class CVlmReadData : public CVlmCdbData {
public:
    enum Field {
        FirstWord,
        Ulx,
        Uly,
        Width,
        Length,
        Left,
        Top,
        Right,
        Bottom,
        DCGResultFront,
        DCGColorLinesFront,
        DCGResultBack,
        DCGColorLinesBack,
        LeftTopX,
        LeftTopY,
        RightTopX,
        RightTopY,
        LeftBottomX,
        LeftBottomY,
        RightBottomX,
        RightBottomY,
        SlantX,
        SlantY
    };
    CVlmReadData();
    std::int32_t Signed(Field f) const { return static_cast<std::int32_t>(GetField(f)); }
    int m_adjusted = 0;
};

/// SEND tables: gamma tables and the custom drop-out and emphasis records.
class CVlmSendData : public CVlmCdbData {
public:
    CVlmSendData();
    int m_kind = 0;
};

/// Vendor capability page (INQUIRY EVPD 0xF0).
class CVlmInquiryExData : public CVlmCdbData {
public:
    enum Field {
        Basic_X_Resolution,
        Basic_Y_Resolution,
        ResStepX,
        ResStepY,
        Maximum_X_Resolution,
        Maximum_Y_Resolution,
        Minimum_X_Resolution,
        Minimum_Y_Resolution,
        StandardResolution,
        WindowWidth,
        WindowLength,
        Function,
        Options,
        FeederTargetBit,
        Field40,
        Field44
    };
    CVlmInquiryExData();
    void CopyWithValues(const CVlmInquiryExData& other) {
        m_bytes = other.m_bytes;
        for (int i = 0; i < 4; ++i) m_values[i] = other.m_values[i];
    }
    std::int32_t m_values[4] = {1200, 1200, 0, 0};
};

class CVlmModeSelectData : public CVlmCdbData {
public:
    enum Field { MeasurementUnitDivisor };
    CVlmModeSelectData();
};

/// Analog front end and lamp settings (GET/SET ADJUST DATA).
class CVlmAdjustData : public CVlmCdbData {
public:
    enum Field {
        Feeder_Front_Offset,
        Feeder_Front_Gain,
        Front_LED_R,
        Front_LED_G,
        Front_LED_B,
        Front_OppLED_R,
        Front_OppLED_G,
        Front_OppLED_B,
        Feeder_Back_Offset,
        Feeder_Back_Gain,
        Back_LED_R,
        Back_LED_G,
        Back_LED_B,
        Back_OppLED_R,
        Back_OppLED_G,
        Back_OppLED_B
    };
    CVlmAdjustData();

    /// Turns an interpolated lamp power into the device's drive value, within the lamp's limit.
    class CPowerConverter {
    public:
        virtual ~CPowerConverter() = default;
        virtual int ConvertPower(int power, int side) = 0;
        virtual int GetMaxPower() = 0;
    };

    /// A measurement: the drive value and the level it gave.
    struct Record {
        int power = 0;
        int level = 0;
    };
    enum Colour { All = 0, Red = 1, Green = 2, Blue = 3 };
    // The measurements of a light adjustment, as the adjustment fills them in.
    Record Current_Front, CurrentRed_Front, CurrentGreen_Front, CurrentBlue_Front;
    Record Current_Back, CurrentRed_Back, CurrentGreen_Back, CurrentBlue_Back;
    Record Dark_Front, Dark_Back, Saturate_Front, Saturate_Back, Target_Front, Target_Back;
    Record Reference_Front, ReferenceRed_Front, ReferenceGreen_Front, ReferenceBlue_Front;
    Record Reference_Back, ReferenceRed_Back, ReferenceGreen_Back, ReferenceBlue_Back;
    /// A copy of the page kept to undo a trial setting; empty when nothing is saved.
    rst::CVlmVectorBuffer m_Saved;

    /// The records of a side (0 front, 1 back) and colour (`All` for the whole lamp).
    Record& Current(int side, int colour);
    Record& Reference(int side, int colour);
    Record& Dark(int side) { return side == 0 ? Dark_Front : Dark_Back; }
    Record& Saturate(int side) { return side == 0 ? Saturate_Front : Saturate_Back; }
    Record& Target(int side) { return side == 0 ? Target_Front : Target_Back; }

    /// The LED field of a side and colour (1 red, 2 green, 3 blue), or of its opposite LED.
    static Field Led(int side, int colour, bool opposite);
    bool SetLEDRange(int first, int last, int value);
    bool SetReferenceFromCurrent();
    bool SetLEDsByColor(CPowerConverter& converter);
    /// Every LED of a side gets the value of its whole-lamp reference (converted when a converter
    /// is given), without limiting.
    bool SetLEDsOverall(CPowerConverter* converter);
    void LimitLEDs(bool front, CPowerConverter& converter);
    /// The page takes the saved copy back, which is then emptied; false (and nothing changed)
    /// when there is none.
    bool RestoreSaved();
    void DumpAdjustData() const;
};

/// INQUIRY (0x12); standard INQUIRY data is held as it comes.
class CVlmInquiryCDB : public CVlmCdbData {
public:
    enum Field {
        AllocationLength,
        ProductRevisionLevel,
        VendorIdentification,
        ProductIdentification
    };
    CVlmInquiryCDB();
    /// The vendor capability page (EVPD 0xF0) of `length` bytes.
    bool MakeCDBEx(int length);
    bool IsEVPD() const { return !Empty() && (At(1) & 0x01) != 0; }
};

class CVlmInquiryData : public CVlmCdbData {
public:
    CVlmInquiryData();
};

/// SET WINDOW (0x24), transfer length 52.
class CVlmSetWindowCDB : public CVlmCdbData {
public:
    enum Field { TransferLength };
    CVlmSetWindowCDB();
};

/// GET SCAN MODE (0xD5) of one page.
class CVlmGetScanModeCDB : public CVlmCdbData {
public:
    enum Field { PageCode, AllocationLength };
    CVlmGetScanModeCDB();
};

/// DEFINE SCAN MODE (0xD6) of one 20-byte page.
class CVlmDefineScanModeCDB : public CVlmCdbData {
public:
    enum Field { ParameterListLength };
    CVlmDefineScanModeCDB();
};

/// OBJECT POSITION (0x31): 0 unloads the sheet, 1 loads one, 4 clears the paper path.
class CVlmObjectPositionCDB : public CVlmCdbData {
public:
    enum Field { PositionFunction, Count };
    explicit CVlmObjectPositionCDB(int function = 0);
};

/// SCAN (0x1B) and its list of window identifiers.
class CVlmScanCDB : public CVlmCdbData {
public:
    enum Field { TransferLength };
    CVlmScanCDB();
};

class CVlmScanData : public CVlmCdbData {
public:
    enum Field { FirstWindow, SecondWindow };
    CVlmScanData();
};

/// The one data byte of RESCAN (0xC3) and DISCARD (0xC4): 0 the front, any other the back.
class CVlmRescanData : public CVlmCdbData {
public:
    enum Field { Side };
    CVlmRescanData();
};

class CVlmDiscardData : public CVlmCdbData {
public:
    enum Field { Side };
    CVlmDiscardData();
};

/// The imprinter page, kept as the driver sends it.
class CVlmImprinterData : public CVlmCdbData {
public:
    CVlmImprinterData();
};

/// SET ADJUST DATA (0xE1) of the 32-byte adjust data.
class CVlmSetAdjustDataCDB : public CVlmCdbData {
public:
    enum Field { TransferLength };
    CVlmSetAdjustDataCDB();
};

/// Device memory read (0x3B): `TransferLength` bytes from `Address` on.
class CVlmGetMemoryCDB : public CVlmCdbData {
public:
    enum Field { TransferLength, Address };
    CVlmGetMemoryCDB();
    bool SetAddress(std::uint32_t address) { return SetField(Address, address); }
    bool SetTransferLength(std::uint32_t length) { return SetField(TransferLength, length); }
};

constexpr int kReadImage = 0x00;
constexpr int kReadResults = 0x80;
constexpr int kReadPanel = 0x84;
constexpr int kReadPaperPresent = 0x8B;
constexpr int kReadServiceData = 0x8C;
constexpr int kReadColorOrGray = 0xA0;

/// Qualifiers of a kReadResults read: which result of the page it reads.
constexpr int kResultAutoSize = 0;
constexpr int kResultMargin = 1;
constexpr int kResultPaperSize = 4;

}  // namespace vscan
