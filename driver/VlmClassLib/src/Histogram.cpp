#include "VlmClassLib/Histogram.h"

#include "VlmClassLib/ImageInfo.h"
#include "VlmClassLib/Platform.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace vlm {
namespace {

constexpr int kMaxBits = 24;

void CountBytes(std::uint32_t* table, const std::uint8_t* line, std::size_t samples) {
    for (std::size_t i = 0; i < samples; ++i) ++table[line[i]];
}

// Counting a page of one value (flat paper, a grey band) one sample after another makes every
// increment wait for the one before it: eight tables take turns over the whole image and are
// added into the table at its end, and the samples are read eight at a time. The lines are read
// from the first down, the way the memory runs (the order of the counts changes none of them).
constexpr int kTurns = 8;

void CountByteLines(std::uint32_t* table, const std::uint8_t* first, std::size_t pitch, int lines,
                    std::size_t samples) {
    std::uint32_t turns[kTurns][256] = {};
    for (int y = 0; y < lines; ++y) {
        const std::uint8_t* line = first + static_cast<std::size_t>(y) * pitch;
        std::size_t i = 0;
        for (; i + 8 <= samples; i += 8) {
            std::uint32_t low, high;
            std::memcpy(&low, line + i, sizeof low);
            std::memcpy(&high, line + i + 4, sizeof high);
            ++turns[0][low & 0xFF];
            ++turns[1][(low >> 8) & 0xFF];
            ++turns[2][(low >> 16) & 0xFF];
            ++turns[3][low >> 24];
            ++turns[4][high & 0xFF];
            ++turns[5][(high >> 8) & 0xFF];
            ++turns[6][(high >> 16) & 0xFF];
            ++turns[7][high >> 24];
        }
        for (; i < samples; ++i) ++turns[0][line[i]];
    }
    for (int value = 0; value < 256; ++value) {
        std::uint32_t sum = 0;
        for (const auto& turn : turns) sum += turn[value];
        table[value] += sum;
    }
}

void CountTwelveBitWords(std::uint32_t* table, const std::uint8_t* line, std::size_t samples) {
    for (std::size_t i = 0; i < samples; ++i) {
        const unsigned sample = line[2 * i] | (line[2 * i + 1] << 8);
        ++table[sample & 0xFFF];
    }
}

void CountNothing(std::uint32_t*, const std::uint8_t*, std::size_t) {}

}  // namespace

CHistogram::CHistogram(int bits) {
    if (bits != 0) Create(bits, false);
}

CHistogram::~CHistogram() { delete[] m_table; }

std::size_t CHistogram::GetCount() const { return m_bits > 0 ? std::size_t{1} << m_bits : 0; }

std::uint32_t* CHistogram::Create(int bits, bool native) {
    delete[] m_table;
    m_table = nullptr;
    if (bits != 0) m_bits = bits;
    if (m_bits <= 0 || m_bits > kMaxBits) return nullptr;
    // Whole bytes index the table whatever the bits, so it has at least 256 counters.
    const std::size_t counters = std::max<std::size_t>(GetCount(), 256);
    m_table = new (std::nothrow) std::uint32_t[counters];
    if (!m_table) return nullptr;
    if (m_bits == 12) {
        m_count = native ? CountNothing : CountTwelveBitWords;
    } else if (m_bits == 1) {
        m_count = CountNothing;
    } else {
        m_count = CountBytes;
    }
    std::fill_n(m_table, counters, 0u);
    return m_table;
}

void CHistogram::Clear() {
    if (m_table) std::fill_n(m_table, std::max<std::size_t>(GetCount(), 256), 0u);
}

void CHistogram::Accumulate(const CImageInfo& image) {
    if (!m_table || !m_count || !image.Buffer() || image.Width() <= 0) return;
    const std::size_t pitch = static_cast<std::size_t>(image.LineBytes());
    // Width samples from each line's start, but never more than the line holds: a table of
    // more bits than the image's samples would otherwise read past the buffer.
    const std::size_t sampleBytes = m_count == CountTwelveBitWords ? 2 : 1;
    const std::size_t samples =
        std::min(static_cast<std::size_t>(image.Width()), pitch / sampleBytes);
    if (m_count == CountBytes) {
        CountByteLines(m_table, image.Buffer(), pitch, image.Height(), samples);
        return;
    }
    for (int y = image.Height(); y-- > 0;) m_count(m_table, image.Buffer() + y * pitch, samples);
}

std::uint32_t* CHistogram::Compute(const CImageInfo& image, int bits) {
    if (bits == 0) bits = image.Bps();
    if (!Create(bits, bits == image.Bps())) return nullptr;
    Clear();
    Accumulate(image);
    return m_table;
}

std::size_t CHistogram::CopyTable(void* destination, std::size_t bytes) const {
    if (!destination || !m_table) return 0;
    const std::size_t n = std::min(bytes, GetTableBytes());
    std::memcpy(destination, m_table, n);
    return n;
}

bool CHistogram::WriteToFile(const char* path) const {
    std::string text;
    char line[16];
    for (std::size_t i = 0; m_table && i < GetCount(); ++i) {
        std::snprintf(line, sizeof line, "%d\n", static_cast<int>(m_table[i]));
        text += line;
    }
    return WriteWholeFile(path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

}  // namespace vlm
