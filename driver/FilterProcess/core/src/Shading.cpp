/*
 * Corrects scanned lines against black and white reference lines and keeps such references in a
 * record file. CShading owns the tables: Create builds them, then Setup picks the line routines
 * and gives the tables their ratio and sample width, which SetData needs to read its bytes. Apply
 * and ApplyCurve both go through Run, which walks the buffer line by line and shares m_curveLine
 * with the routines. CShadingFile works on a copy of the whole file in memory, a 4-byte stamp and
 * then records; WriteStamp, DeleteRecord and AppendRecord write all of it back.
 */
#include "FilterProcess/Shading.h"

#include "FilterProcess/FilterTrace.h"

#include "VlmClassLib/Platform.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace vlm::filter {
namespace {

std::uint16_t Word(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
// The top byte is widened to unsigned before its shift; as an int, 128 or more would shift into
// the sign bit.
std::uint32_t Dword(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16) |
           static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

// ---- one reference line ----------------------------------------------------------------------

CShadingTable::CShadingTable(int maximum) {
    if (maximum <= 0) return;
    // The table size is also the fixed-point unit of the gains: the 8-bit routines divide by 256,
    // the word routines by 4096.
    const std::uint32_t size = maximum <= 1023 ? 256 : 4096;
    m_gain.assign(size, 0);
    // Entry i is maximum * size / i, rounded up: with 255 and i = 180, 65280 / 180 = 362.67 is
    // stored as 363. Entry 0 stays 0.
    for (std::uint32_t i = 1; i < size; ++i)
        m_gain[i] = (static_cast<std::uint32_t>(maximum) * size + i - 1) / i;
}

void CShadingTable::SetRatio(std::int32_t numerator, std::int32_t denominator) {
    m_numerator = numerator;
    m_denominator = denominator;
}

void CShadingTable::SetSampleBits(int bits) {
    m_bytes = bits == 8;
    m_words = bits == 12 || bits == 16;
    m_dwords = bits == 32;
}

std::size_t CShadingTable::Samples() const {
    return m_data.size() / (m_words ? 2 : m_dwords ? 4 : 1);
}
std::size_t CShadingTable::SecondSamples() const { return m_second.size() / 2; }

// An index behind the data reads as 0. For black nothing is then subtracted; for white the span
// becomes 0 and the correction puts out full scale.
std::uint32_t CShadingTable::Sample(std::size_t i) const {
    if (m_words) return i * 2 + 1 < m_data.size() ? Word(&m_data[i * 2]) : 0;
    if (m_dwords) return i * 4 + 3 < m_data.size() ? Dword(&m_data[i * 4]) : 0;
    return i < m_data.size() ? m_data[i] : 0;
}

std::uint32_t CShadingTable::SecondSample(std::size_t i) const {
    return i * 2 + 1 < m_second.size() ? Word(&m_second[i * 2]) : 0;
}

std::uint32_t CShadingTable::Gain(std::uint32_t span) const {
    // 65280 is 255 * 256, the scale of a table made for 255. Spans over 255 count as 255, and a
    // span of 0 gives 0 instead of a division by zero.
    if (m_gain.empty()) return span ? (65280 + span - 1) / std::min<std::uint32_t>(span, 255) : 0;
    return m_gain[std::min<std::size_t>(span, m_gain.size() - 1)];
}

// Packs the samples to keep at the front of the line. Only ratios that reduce to 1/d or 2/d move
// anything: 1/2 keeps samples 0, 2, 4, while 200/300 becomes 2/3 and keeps 0, 1, 3, 4, 6, 7. A
// ratio of 1/1 changes nothing.
void CShadingTable::Resample(std::vector<std::uint8_t>& line, std::size_t width, std::int32_t n,
                             std::int32_t d) {
    const std::int32_t g = std::gcd(n, d);
    if (g == 0) return;
    n /= g;
    d /= g;
    const std::size_t samples = line.size() / width;
    std::size_t out = 0;
    const auto keep = [&](std::size_t from) {
        // The target index never passes the source index, so no sample is overwritten before it is
        // read; the two can be equal, hence memmove.
        std::memmove(&line[out * width], &line[from * width], width);
        ++out;
    };
    if (n == 1 && d > 1) {
        for (std::size_t i = 0; i < samples; i += static_cast<std::size_t>(d)) keep(i);
    } else if (n == 2 && d > 2) {
        for (std::size_t i = 0; i < samples; i += static_cast<std::size_t>(d)) {
            keep(i);
            if (i + static_cast<std::size_t>(d / 2) < samples)
                keep(i + static_cast<std::size_t>(d / 2));
        }
    }
}

// Needs the ratio and sample width set first, since both decide how the bytes are thinned. The
// second line is thinned as 16-bit words whatever the sample width.
void CShadingTable::SetData(const std::uint8_t* data, std::uint32_t length,
                            const std::uint8_t* second, std::uint32_t secondLength) {
    m_data.assign(data ? data : nullptr, data ? data + length : nullptr);
    m_second.assign(second ? second : nullptr, second ? second + secondLength : nullptr);
    Resample(m_data, m_words ? 2 : m_dwords ? 4 : 1, m_numerator, m_denominator);
    Resample(m_second, 2, m_numerator, m_denominator);
}

// Sets bytes, not samples, and does not resample: 0x0F in a 16-bit table reads as 0x0F0F.
void CShadingTable::Fill(std::uint8_t value, std::uint32_t length, std::uint8_t second,
                         std::uint32_t secondLength) {
    m_data.assign(length, value);
    m_second.assign(secondLength, second);
}

// ---- the correction --------------------------------------------------------------------------

CShading::CShading() = default;
CShading::~CShading() = default;

// The m_p pointers only borrow from m_tables, so a second call deletes the old tables and
// redirects them. A bright table exists only for a maximum above 0; otherwise its pointer is null.
void CShading::Create(int whiteMax, int redMax, int greenMax, int blueMax) {
    m_tables[0] = std::make_unique<CShadingTable>();
    m_pBlack = m_tables[0].get();
    const int maxima[] = {whiteMax, redMax, greenMax, blueMax};
    CShadingTable** slots[] = {&m_pWhite, &m_pRed, &m_pGreen, &m_pBlue};
    for (int i = 0; i < 4; ++i) {
        m_tables[i + 1].reset(maxima[i] > 0 ? new CShadingTable(maxima[i]) : nullptr);
        *slots[i] = m_tables[i + 1].get();
    }
}

// Refuses an unsupported format before it changes any member, so after false the former setup
// still holds. Call it after Create, since ratio and sample width only reach tables that exist.
bool CShading::Setup(int pixels, int bytesPerLine, int bits, int samplesPerPixel, std::int32_t n,
                     std::int32_t d) {
    // A format can be accepted without a routine: 32-bit grey and 16- or 32-bit colour leave None,
    // and Run then does not touch the pixels.
    Routine line = Routine::None, curve = Routine::None;
    if (samplesPerPixel == 1) {
        if (bits == 8) line = Routine::Grey8;
        if (bits == 12) line = Routine::Grey12, curve = Routine::Curve12;
        if (bits == 16) line = Routine::Grey16, curve = Routine::Curve16;
        if (bits != 8 && bits != 12 && bits != 16 && bits != 32) return false;
    } else if (samplesPerPixel == 3) {
        if (bits == 12) return false;
        if (bits == 8) line = Routine::Colour8;
        if (bits != 8 && bits != 16 && bits != 32) return false;
    } else {
        return false;
    }
    m_pixels = pixels;
    m_bytesPerLine = bytesPerLine;
    m_bits = bits;
    m_samplesPerPixel = samplesPerPixel;
    m_ratioNumerator = n;
    m_ratioDenominator = d;
    for (auto& table : m_tables) {
        if (!table) continue;
        table->SetRatio(n, d);
        table->SetSampleBits(bits);
    }
    m_line = line;
    m_curve = curve;
    return true;
}

// Factor for the white span of the current line in units of 1/4096; without a curve it is 4096,
// that is 1.0.
std::uint32_t CShading::CurveEntry() const {
    if (m_curveLine < 0 || !m_pWhite || m_pWhite->SecondSamples() == 0) return 4096;
    // The index never runs past the curve.
    const std::size_t last = m_pWhite->SecondSamples() - 1;
    return m_pWhite->SecondSample(
        std::min<std::size_t>(static_cast<std::size_t>(m_curveLine), last));
}

// Stretches the range from black to white over 0 to 255. With a maximum of 255, black 20, white
// 200 and a sample of 110, d = 90, r = 180, the gain is 363 and 90 * 363 / 256 gives 127. A sample
// at or above white gives 255, and so does a white that is not above black.
void CShading::Grey8Line(std::uint8_t* line, const CShadingTable& white, bool curve) {
    if (curve) {
        // No light-curve correction exists for 8-bit lines: the line stays as it is.
        NoCodeHere("Shading.cpp", __LINE__);
        return;
    }
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(m_pixels, 0)),
                                                static_cast<std::size_t>(m_bytesPerLine));
    for (std::size_t x = 0; x < n; ++x) {
        const int b = static_cast<int>(m_pBlack->Sample(x));
        const int d = std::max(line[x] - b, 0);
        const int r = std::max(static_cast<int>(white.Sample(x)) - b, 0);
        line[x] = d < r ? static_cast<std::uint8_t>(std::min<std::uint32_t>(
                              static_cast<std::uint32_t>(d) *
                                  white.Gain(static_cast<std::uint32_t>(r)) / 256,
                              255))
                        : 255;
    }
}

// The line holds a red, a green and a blue run of m_bytesPerLine bytes each. The curve flag is
// fixed to false, because Grey8Line would otherwise leave the plane uncorrected.
void CShading::Colour8Line(std::uint8_t* line) {
    CShadingTable* planes[] = {m_pRed, m_pGreen, m_pBlue};
    for (int k = 0; k < 3; ++k)
        if (planes[k])
            Grey8Line(line + static_cast<std::size_t>(k) * static_cast<std::size_t>(m_bytesPerLine),
                      *planes[k], false);
}

// Grey8Line's arithmetic for colours stored side by side: pixel 2 has bytes 6, 7 and 8. The
// references are indexed by pixel, and one black value serves all three colours.
void CShading::Colour8Pixels(std::uint8_t* line) {
    const CShadingTable* planes[] = {m_pRed, m_pGreen, m_pBlue};
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(m_pixels, 0)),
                                                static_cast<std::size_t>(m_bytesPerLine) / 3);
    for (std::size_t x = 0; x < n; ++x) {
        const int b = static_cast<int>(m_pBlack->Sample(x));
        for (int k = 0; k < 3; ++k) {
            if (!planes[k]) continue;
            std::uint8_t& sample = line[3 * x + static_cast<std::size_t>(k)];
            const int d = std::max(sample - b, 0);
            const int r = std::max(static_cast<int>(planes[k]->Sample(x)) - b, 0);
            sample = d < r ? static_cast<std::uint8_t>(std::min<std::uint32_t>(
                                 static_cast<std::uint32_t>(d) *
                                     planes[k]->Gain(static_cast<std::uint32_t>(r)) / 256,
                                 255))
                           : 255;
        }
    }
}

// Same scaling in steps of 1/4096 with a ceiling of 4095, for 16-bit input too. With a maximum of
// 4095, black 200, white 3000 and a sample of 1600, d = 1400, r = 2800 and the gain is 5991;
// without a curve the result is 2047 cut off or 2048 rounded.
void CShading::Grey16Line(std::uint16_t* line, bool rounded) {
    const bool curve = m_curveLine >= 0;
    const std::uint32_t c = CurveEntry();
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(m_pixels, 0)),
                                                static_cast<std::size_t>(m_bytesPerLine) / 2);
    // The upper four bits are dropped, except in the rounded routine with a curve, which takes the
    // full words.
    const bool mask = !rounded || !curve;
    for (std::size_t x = 0; x < n; ++x) {
        const std::uint32_t in = mask ? line[x] & 0xFFFu : line[x];
        const std::uint32_t w = mask ? m_pWhite->Sample(x) & 0xFFFu : m_pWhite->Sample(x);
        const std::uint32_t b = m_pBlack->Sample(x);
        const std::uint32_t d = in > b ? in - b : 0;
        std::uint32_t r = w > b ? w - b : 0;
        // The curve changes the white span before the gain is looked up: c = 2048 turns a span of
        // 2800 into 1400, so a sample 1400 above black already reaches 4095.
        if (curve) r = rounded ? (r * c + 2048) / 4096 : r * c / 4096;
        if (d < r) {
            const std::uint64_t g = m_pWhite->Gain(r);
            const std::uint64_t v = rounded ? (d * g + 2048) / 4096 : d * g / 4096;
            line[x] = static_cast<std::uint16_t>(std::min<std::uint64_t>(v, 4095));
        } else {
            line[x] = 4095;
        }
    }
}

// Multiplies each sample by the white table's value at that pixel as a fraction of 4096, without
// black or gain: 2000 and 3000 give 6000000 / 4096, which is 1464 cut off or 1465 rounded.
void CShading::CurveLine(std::uint16_t* line, bool rounded) {
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(m_pixels, 0)),
                                                static_cast<std::size_t>(m_bytesPerLine) / 2);
    for (std::size_t x = 0; x < n; ++x) {
        const std::uint32_t w = line[x] & 0xFFFu, c = m_pWhite->Sample(x) & 0xFFFu;
        line[x] = static_cast<std::uint16_t>(
            std::min<std::uint32_t>(rounded ? (w * c + 2048) / 4096 : w * c / 4096, 4095));
    }
}

void CShading::Run(Routine routine, std::uint8_t* buffer, std::size_t bytes) {
    if (m_bytesPerLine <= 0 || !buffer) return;
    const bool planes = routine == Routine::Colour8 && !m_pixelOrder;
    const std::size_t pitch = static_cast<std::size_t>(m_bytesPerLine) * (planes ? 3 : 1);
    // An incomplete line at the end of the buffer is left uncorrected.
    const std::size_t lines = bytes / pitch;
    for (std::size_t y = 0; y < lines; ++y) {
        std::uint8_t* line = buffer + y * pitch;
        auto* words = reinterpret_cast<std::uint16_t*>(line);
        switch (routine) {
        case Routine::Grey8:
            Grey8Line(line, *m_pWhite, m_curveLine >= 0);
            break;
        case Routine::Colour8:
            if (m_pixelOrder) {
                Colour8Pixels(line);
            } else {
                Colour8Line(line);
            }
            break;
        case Routine::Grey12:
            Grey16Line(words, false);
            break;
        case Routine::Grey16:
            Grey16Line(words, true);
            break;
        case Routine::Curve12:
            CurveLine(words, true);
            break;
        case Routine::Curve16:
            CurveLine(words, false);
            break;
        case Routine::None:
            break;
        }
        // Moves on one curve entry per line and stays at the last one. A negative index means no
        // curve and stays negative.
        if (m_curveLine >= 0 && m_curveLine < m_curveEntries - 1) ++m_curveLine;
    }
}

void CShading::Apply(std::uint8_t* buffer, std::size_t bytes, int lineIndex) {
    // Colour planes are tested one by one in their routines and None reads no table, so only the
    // grey routines insist on white.
    if (!m_pBlack || (!m_pWhite && m_line != Routine::Colour8 && m_line != Routine::None))
        throw kErrSoftware;
    m_curveLine = lineIndex;
    Run(m_line, buffer, bytes);
    // The next image starts where this one ended.
    if (m_lineIndex >= 0 && m_bytesPerLine > 0)
        m_lineIndex += static_cast<std::int32_t>(bytes / static_cast<std::size_t>(m_bytesPerLine));
}

// The line index is ignored: here the factors vary along the line, not from line to line.
void CShading::ApplyCurve(std::uint8_t* buffer, std::size_t bytes, int) {
    if (!m_pWhite) throw kErrSoftware;
    m_curveLine = -1;
    Run(m_curve, buffer, bytes);
}

// ---- the record file -------------------------------------------------------------------------

CShadingFile::CShadingFile(const char* name) : m_name(name ? name : "") {}

// After a failed read the former bytes stay, though m_name already holds the new name. No record
// header is read yet.
bool CShadingFile::Open(const char* name) {
    m_name = name ? name : "";
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(m_name.c_str(), bytes)) return false;
    Assign(std::move(bytes));
    return true;
}

// Stricter than Open: a file without a readable first record header gives false.
bool CShadingFile::Reopen() { return Open(m_name.c_str()) && Rewind() != 0; }

void CShadingFile::Assign(std::vector<std::uint8_t> bytes) {
    m_bytes = std::move(bytes);
    m_position = 0;
}

// Reads the kind byte and three little-endian dwords. On success m_position is at the record's
// data, which Next, ReadData and DeleteRecord rely on.
int CShadingFile::ReadRecordHeader() {
    constexpr std::size_t kHeader = 13;
    // The position is compared first, since the subtraction would wrap round if it lay past the
    // end.
    if (m_position > m_bytes.size() || m_bytes.size() - m_position < kHeader) return 0;
    const std::uint8_t* p = &m_bytes[m_position];
    m_kind = p[0];
    m_numerator = static_cast<std::int32_t>(Dword(p + 1));
    m_denominator = static_cast<std::int32_t>(Dword(p + 5));
    m_length = Dword(p + 9);
    m_position += kHeader;
    return 1;
}

int CShadingFile::Rewind() {
    if (m_bytes.size() < 4) return 0;
    m_header = Dword(m_bytes.data());
    m_position = 4;
    return ReadRecordHeader();
}

int CShadingFile::Next() {
    if (m_length > m_bytes.size() - std::min(m_position, m_bytes.size())) return 0;
    m_position += m_length;
    return ReadRecordHeader();
}

// Compares ratios by cross multiplication, so 200/300 finds a record stored as 2/3, because 200 *
// 3 = 2 * 300; 64 bits keep the products from overflowing. The first match wins, and m_position
// and m_length then describe its data.
int CShadingFile::FindRecord(int kind, std::int32_t numerator, std::int32_t denominator,
                             std::uint32_t* length) {
    for (int more = Rewind(); more; more = Next()) {
        const bool same = static_cast<std::int64_t>(m_numerator) * denominator ==
                          static_cast<std::int64_t>(numerator) * m_denominator;
        if (m_kind == kind && same) {
            if (length) *length = m_length;
            return 1;
        }
    }
    return 0;
}

// Copies the current record's m_length bytes; size is the room in the buffer and may be larger.
bool CShadingFile::ReadData(std::uint8_t* buffer, std::uint32_t size) {
    if (m_position > m_bytes.size() || m_bytes.size() - m_position < m_length || size < m_length)
        return false;
    if (m_length > 0) std::memcpy(buffer, m_bytes.data() + m_position, m_length);
    return true;
}

// ---- writing the record file ------------------------------------------------------------------

namespace {

constexpr std::size_t kRecordHeader = 13;

void PutDword(std::uint8_t* p, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

// Loads an existing file so that later writes keep its records. A missing one is created empty at
// once, so a name that cannot be written fails here.
bool CShadingFile::OpenForWrite(const char* name) {
    m_name = name ? name : "";
    m_bytes.clear();
    m_position = 0;
    m_stamp = 0;
    if (m_name.empty()) return false;
    if (std::FILE* file = std::fopen(m_name.c_str(), "rb")) {
        std::fclose(file);
        if (!ReadWholeFile(m_name.c_str(), m_bytes)) return false;
    } else if (!Flush()) {
        return false;  // neither there nor creatable
    }
    if (m_bytes.size() >= 4) m_stamp = Dword(m_bytes.data());
    return true;
}

bool CShadingFile::Flush() {
    std::FILE* file = std::fopen(m_name.c_str(), "wb");
    if (!file) return false;
    // The bytes reach the file only when the stream's buffer is written out: a full disk fails
    // there, not in the copy into the buffer.
    const bool written = (m_bytes.empty() ||
                          std::fwrite(m_bytes.data(), 1, m_bytes.size(), file) == m_bytes.size()) &&
                         std::fflush(file) == 0;
    // fclose stands first so that the file is closed even after a failed write.
    return std::fclose(file) == 0 && written;
}

bool CShadingFile::WriteStamp(std::uint32_t stamp) {
    m_stamp = stamp;
    if (m_bytes.size() < 4) m_bytes.resize(4);
    PutDword(m_bytes.data(), stamp);
    return Flush();
}

bool CShadingFile::DeleteRecord(int kind, std::int32_t numerator, std::int32_t denominator) {
    std::uint32_t length = 0;
    if (!FindRecord(kind, numerator, denominator, &length)) return false;
    // FindRecord leaves the position at the data, 13 bytes behind the record's start. For a first
    // record with 100 data bytes, position 17 gives start 4 and end 117.
    const std::size_t start = m_position - kRecordHeader;
    // A spoilt length may reach past the file's end, or wrap round in a 32-bit size.
    const std::size_t end = m_position + std::min<std::size_t>(length, m_bytes.size() - m_position);
    m_bytes.erase(m_bytes.begin() + static_cast<std::ptrdiff_t>(start),
                  m_bytes.begin() + static_cast<std::ptrdiff_t>(end));
    m_position = 0;
    return Flush();
}

bool CShadingFile::AppendRecord(const std::uint8_t* data, int kind, std::int32_t numerator,
                                std::int32_t denominator, std::uint32_t length) {
    // A record may be empty, so null data fails only together with a length.
    if (!data && length) return false;
    if (m_bytes.size() < 4) {
        m_bytes.resize(4);
        PutDword(m_bytes.data(), m_stamp);
    }
    // A record behind a broken one could never be found again: the broken tail goes.
    m_bytes.resize(ReadableEnd());
    std::uint8_t header[kRecordHeader];
    header[0] = static_cast<std::uint8_t>(kind);
    PutDword(header + 1, static_cast<std::uint32_t>(numerator));
    PutDword(header + 5, static_cast<std::uint32_t>(denominator));
    PutDword(header + 9, length);
    m_bytes.insert(m_bytes.end(), header, header + kRecordHeader);
    if (length) m_bytes.insert(m_bytes.end(), data, data + length);
    m_position = 0;
    return Flush();
}

// Gives the offset behind the last whole record. If a 10-byte record ends at 27 and 5 stray bytes
// follow, no further header fits and the result is 27. The walk moves the current record, so a
// caller has to search again.
std::size_t CShadingFile::ReadableEnd() {
    if (!Rewind()) return std::min<std::size_t>(m_bytes.size(), 4);
    std::size_t end = 4;
    do {
        if (m_length > m_bytes.size() - m_position) break;  // its data is cut short
        end = m_position + m_length;
    } while (Next());
    m_position = 0;
    return end;
}

bool CShadingFile::WriteRecord(const std::uint8_t* data, int kind, std::int32_t numerator,
                               std::int32_t denominator, std::uint32_t length) {
    // Deletes duplicates too, since FindRecord would return an older copy before the new one. The
    // loop ends when no match is left or a write fails.
    while (DeleteRecord(kind, numerator, denominator)) {
    }
    return AppendRecord(data, kind, numerator, denominator, length);
}

std::uint8_t* CShadingFile::ReadRecord(std::uint8_t* buffer, int kind, std::int32_t numerator,
                                       std::int32_t denominator, std::uint32_t bufferSize) {
    std::uint32_t length = 0;
    if (!buffer || !FindRecord(kind, numerator, denominator, &length)) return nullptr;
    // A record of another length was written for other window settings: it counts as missing.
    if (length != bufferSize) return nullptr;
    return ReadData(buffer, bufferSize) ? buffer : nullptr;
}

}  // namespace vlm::filter
