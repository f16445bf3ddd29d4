#pragma once
// Byte-level work on the scanner's JPEG streams: finding markers, the frame's size, and the repair
// of a page's stream (JFIF header, the end of the data). Every segment that is read must lie wholly
// inside the bytes given; one that does not counts as not found.
//
// A marker is 0xFF and a non-zero code; the codes 0xD0 to 0xD9 stand alone, every other is followed
// by a 16-bit big-endian length that counts itself. Data that start 0xFF 0xFF are a simulation
// block, not a stream.

#include <cstddef>
#include <cstdint>

namespace vlm::filter {

constexpr std::uint8_t kJpegSOI = 0xD8, kJpegEOI = 0xD9, kJpegSOS = 0xDA, kJpegSOF0 = 0xC0,
                       kJpegDRI = 0xDD, kJpegAPP0 = 0xE0, kJpegRST0 = 0xD0;

/// The header of a simulation block.
#pragma pack(push, 1)
struct SimulationBlockHeader {
    std::uint8_t mark[2];  // 0xFF 0xFF
    std::uint32_t dataOffset;
    std::uint32_t dataEnd;
    std::uint8_t record[52];
};
#pragma pack(pop)
static_assert(sizeof(SimulationBlockHeader) == 62);

// The marker segments that the repair reads and writes; words are big-endian byte pairs.
#pragma pack(push, 1)
struct JpegSof0Segment {
    std::uint8_t MarkID[2];  // 0xFF 0xC0
    std::uint8_t wLen[2];
    std::uint8_t DataPrecision;
    std::uint8_t Height[2];
    std::uint8_t Width[2];
    std::uint8_t NumberOfComponent;
    std::uint8_t ComponentID;
    // One byte: the vertical factor in its low four bits, the horizontal one in its high four.
    std::uint8_t SamplingFactorVertical : 4;
    std::uint8_t SamplingFactorHorizontal : 4;
    std::uint8_t QuantizationTableNum;
};
static_assert(sizeof(JpegSof0Segment) == 13);

struct JpegDriSegment {
    std::uint8_t MarkID[2];  // 0xFF 0xDD
    std::uint8_t wLen[2];    // 4
    std::uint8_t RestartInterval[2];
};
static_assert(sizeof(JpegDriSegment) == 6);

struct JpegApp0Segment {
    std::uint8_t MarkID[2];  // 0xFF 0xE0
    std::uint8_t wLen[2];    // 16
    char JFIF[5];            // "JFIF" and a zero byte
    std::uint8_t MajorVersion;
    std::uint8_t MinorVersion;
    std::uint8_t UnitsForUse;  // 1: dots per inch
    std::uint8_t XDensity[2];
    std::uint8_t YDensity[2];
    std::uint8_t ThumbnailWidth;
    std::uint8_t ThumbnailHidth;
};
static_assert(sizeof(JpegApp0Segment) == 18);
#pragma pack(pop)

/// The JFIF header segment with these densities in dots per inch.
JpegApp0Segment MakeApp0(int xDensity, int yDensity);

bool JpegIsEmpty(const std::uint8_t* data, std::int64_t length);
/// The first 0xFF `code` within n bytes (n < 0: no limit); null when n bytes pass or an EOI comes
/// first.
const std::uint8_t* JpegFindMarker(const std::uint8_t* data, std::int64_t n, std::uint8_t code);
/// From SOI to the end of EOI; n for a simulation block; -1 when either is missing. n 0: no limit.
std::int64_t JpegGetLength(const std::uint8_t* data, std::int64_t n);
/// The SOI within n bytes, n then the stream's length to the end of EOI; null when either is
/// missing.
const std::uint8_t* JpegFindStream(const std::uint8_t* data, std::int64_t& n);
const std::uint8_t* JpegFindSOF0(const std::uint8_t* data, std::int64_t& n);
/// Writes the frame's height and width (a value <= 0 stays); true for a simulation block.
bool JpegSetImageSize(std::uint8_t* data, std::int64_t length, int width, int height,
                      bool viaStream);
bool JpegGetImageSize(const std::uint8_t* data, std::int64_t length, int* width, int* height,
                      bool viaStream);

/// Walks the header segments of a stream in a buffer that has room behind its data.
class JpegMarkerWalker {
public:
    /// `length` bytes of data in a buffer of `capacity` bytes.
    JpegMarkerWalker(std::uint8_t* data, std::size_t length, std::size_t capacity);

    /// Reads the segments from SOI to the first SOS or EOI. False when there is no SOI.
    bool Walk();
    bool HasApp0() const { return m_app0; }
    bool HasFrame() const { return m_frame; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int RestartInterval() const { return m_restart; }

    /// Puts an 18-byte JFIF APP0 segment with these densities (dots per inch) right behind SOI.
    /// -4433 without SOI, -4500 without room.
    void InsertApp0(int xDensity, int yDensity);
    /// Cuts the data after its last EOI, or at the restart marker that would follow the page's
    /// last interval, and terminates it there; appends an EOI when none is found.
    void FixEnd();
    std::size_t Length() const { return m_length; }

private:
    void TerminateAt(std::uint8_t code);
    void Append(std::uint8_t a, std::uint8_t b);

    std::uint8_t* m_data;
    std::size_t m_length;
    std::size_t m_capacity;
    std::size_t m_soi = 0;
    bool m_app0 = false, m_frame = false;
    int m_width = 0, m_height = 0, m_restart = 0;
};

}  // namespace vlm::filter
