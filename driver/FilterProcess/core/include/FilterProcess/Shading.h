#pragma once
// Software shading: every sample of a line corrected by a black and a white reference line that
// the scanner measured, through gain tables that turn the division into a multiplication. Also the
// shading record files, in which saved references and the light curves are kept.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vlm::filter {

/// The references of both sides: each buffer holds the front's `count` bytes, then the back's.
/// A missing reference is null. Owned by the model data block.
struct ShadingDataBlock {
    std::uint8_t* pbShadingDataColorB;
    std::uint8_t* pbShadingDataColorR;
    std::uint8_t* pbShadingDataColorG;
    std::uint8_t* pbShadingDataDropOutB;
    std::uint8_t* pbShadingDataDropOutR;
    std::uint8_t* pbShadingDataDropOutG;
    std::uint8_t* pbShadingDataGray;
    std::uint8_t* pbShadingDataBlack;
    std::uint8_t* pbShadingDataEmphasisR;
    std::uint8_t* pbShadingDataEmphasisG;
    std::uint8_t* pbShadingDataEmphasisB;
    std::uint8_t* pbShadingDataEnhancedBlack;
    std::uint8_t* pbShadingDataEnhancedGray;
    std::uint8_t* pbShadingDataEnhancedR;
    std::uint8_t* pbShadingDataEnhancedG;
    std::uint8_t* pbShadingDataEnhancedB;
    std::uint8_t* pbShadingDataEmphasisAndEnhancedR;
    std::uint8_t* pbShadingDataEmphasisAndEnhancedG;
    std::uint8_t* pbShadingDataEmphasisAndEnhancedB;
    std::uint32_t count;  // bytes of one side in each reference
    std::int32_t resolutionNumerator;
    std::int32_t resolutionDenominator;
    /// Bytes that each plane holds, by plane number (the shading type that reads it); the driver
    /// copies no more than this.
    std::uint32_t planeBytes[19];
};

/// One reference line, its optional sub light curve, and the gain table of a white reference.
class CShadingTable {
public:
    explicit CShadingTable(int maximum = 0);
    virtual ~CShadingTable() = default;

    /// Copies both lines (null: none), then keeps only the samples that the ratio asks for.
    void SetData(const std::uint8_t* data, std::uint32_t length, const std::uint8_t* second,
                 std::uint32_t secondLength);
    void Fill(std::uint8_t value, std::uint32_t length, std::uint8_t second,
              std::uint32_t secondLength);
    void SetRatio(std::int32_t numerator, std::int32_t denominator);
    /// 8, 12, 16 or 32 significant bits; 12 and 16 are held in 16-bit words.
    void SetSampleBits(int bits);

    std::uint32_t Sample(std::size_t i) const;
    std::uint32_t SecondSample(std::size_t i) const;
    std::size_t Samples() const;
    std::size_t SecondSamples() const;
    std::vector<std::uint8_t>& Data() { return m_data; }
    std::vector<std::uint8_t>& SecondData() { return m_second; }
    /// The gain for a white-to-black span, the span clamped to the table.
    std::uint32_t Gain(std::uint32_t span) const;
    bool HasGain() const { return !m_gain.empty(); }

private:
    static void Resample(std::vector<std::uint8_t>& line, std::size_t width, std::int32_t n,
                         std::int32_t d);

    std::vector<std::uint8_t> m_data;
    std::vector<std::uint8_t> m_second;
    std::int32_t m_numerator = 1, m_denominator = 1;
    std::vector<std::uint32_t> m_gain;
    bool m_bytes = true, m_words = false, m_dwords = false;
};

/// The correction of one filter pass.
class CShading {
public:
    CShading();
    virtual ~CShading();
    /// A black table and a white, red, green and blue table for each non-zero maximum.
    void Create(int whiteMax, int redMax, int greenMax, int blueMax);
    /// False for a combination that has no routine; the routines then stay as they were.
    bool Setup(int pixels, int bytesPerLine, int bits, int samplesPerPixel,
               std::int32_t ratioNumerator, std::int32_t ratioDenominator);
    void SetBytesPerLine(int bytes) { m_bytesPerLine = bytes; }
    /// Colour whose samples of a pixel follow each other (the pipeline's colour), rather than
    /// three plane lines.
    void SetPixelOrder(bool pixels) { m_pixelOrder = pixels; }
    /// Corrects the whole lines of the buffer.
    void Apply(std::uint8_t* buffer, std::size_t bytes, int lineIndex);
    /// Scales the white lines of the buffer by this object's white curve.
    void ApplyCurve(std::uint8_t* buffer, std::size_t bytes, int lineIndex);

    CShadingTable* m_pBlack = nullptr;
    CShadingTable* m_pWhite = nullptr;
    CShadingTable* m_pRed = nullptr;
    CShadingTable* m_pGreen = nullptr;
    CShadingTable* m_pBlue = nullptr;
    std::int32_t m_lineIndex = -1;  // page line of the next image, -1 without a light curve
    std::int32_t m_curveEntries = 0;
    int m_pixels = 0;
    int m_bytesPerLine = 0;
    int m_bits = 8;
    int m_samplesPerPixel = 1;

private:
    enum class Routine { None, Grey8, Grey12, Grey16, Colour8, Curve12, Curve16 };
    void Run(Routine routine, std::uint8_t* buffer, std::size_t bytes);
    void Grey8Line(std::uint8_t* line, const CShadingTable& white, bool curve);
    void Colour8Line(std::uint8_t* line);
    void Colour8Pixels(std::uint8_t* line);
    void Grey16Line(std::uint16_t* line, bool rounded);
    void CurveLine(std::uint16_t* line, bool rounded);
    std::uint32_t CurveEntry() const;

    std::int32_t m_ratioNumerator = 1, m_ratioDenominator = 1;
    std::int32_t m_curveLine = -1;  // the sub-curve entry of the line in work
    bool m_pixelOrder = false;
    Routine m_line = Routine::Grey8;
    Routine m_curve = Routine::None;
    std::unique_ptr<CShadingTable> m_tables[5];
};

/// A shading record file: a 4-byte header, then records of a packed 13-byte header (kind, the
/// resolution as a rational, the length) and the data.
class CShadingFile {
public:
    CShadingFile() = default;
    explicit CShadingFile(const char* name);
    virtual ~CShadingFile() = default;
    /// Reads the whole file; false when it cannot be read.
    bool Open(const char* name);
    /// Opens the stored name and rewinds.
    bool Reopen();
    /// Takes the file's bytes from memory.
    void Assign(std::vector<std::uint8_t> bytes);

    /// To the first record; 0 when the header or the record header is short.
    int Rewind();
    int Next();
    /// 1 and the record's length when a record of this kind and an equal resolution (by cross
    /// products) is found, else 0.
    int FindRecord(int kind, std::int32_t numerator, std::int32_t denominator,
                   std::uint32_t* length);
    /// The current record's data; false when the file holds less.
    bool ReadData(std::uint8_t* buffer, std::uint32_t size);
    std::uint32_t Header() const { return m_header; }

    // Writing, for the driver's shading file: every change is written through at once.
    /// Opens `name` for reading and writing, creating an empty file when there is none.
    bool OpenForWrite(const char* name);
    /// The stamp read when the file was opened (0 for a new or empty file), or the last written.
    std::uint32_t GetStamp() const { return m_stamp; }
    bool WriteStamp(std::uint32_t stamp);
    /// Removes the record of this kind and resolution; false when there is none.
    bool DeleteRecord(int kind, std::int32_t numerator, std::int32_t denominator);
    /// Appends a record; an empty file gets the stamp in front of it.
    bool AppendRecord(const std::uint8_t* data, int kind, std::int32_t numerator,
                      std::int32_t denominator, std::uint32_t length);
    /// Replaces every record of the key with this one.
    bool WriteRecord(const std::uint8_t* data, int kind, std::int32_t numerator,
                     std::int32_t denominator, std::uint32_t length);
    /// The record's data in `buffer`; null when there is no record of exactly `bufferSize` bytes.
    std::uint8_t* ReadRecord(std::uint8_t* buffer, int kind, std::int32_t numerator,
                             std::int32_t denominator, std::uint32_t bufferSize);

private:
    int ReadRecordHeader();
    bool Flush();
    /// Where the chain of whole records read from the start ends: a record is only found
    /// through the ones before it, so what lies behind a broken one can never be read.
    std::size_t ReadableEnd();

    std::string m_name;
    std::vector<std::uint8_t> m_bytes;
    std::uint32_t m_header = 0;
    int m_kind = -1;
    std::int32_t m_numerator = 0, m_denominator = 0;
    std::uint32_t m_length = 0;
    std::size_t m_position = 0;  // just behind the current record's header
    std::uint32_t m_stamp = 0;
};

}  // namespace vlm::filter
