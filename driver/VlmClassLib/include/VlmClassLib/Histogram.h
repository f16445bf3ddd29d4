#pragma once
// Counts of the sample values of an image.

#include <cstddef>
#include <cstdint>

namespace vlm {

class CImageInfo;

class CHistogram {
public:
    CHistogram() = default;
    explicit CHistogram(int bits);
    CHistogram(const CHistogram&) = delete;
    CHistogram& operator=(const CHistogram&) = delete;
    virtual ~CHistogram();

    /// A zeroed table of 2^bits counters (bits 0 keeps the stored bits); null without memory.
    /// `native`: the image has this many bits per sample, so 12-bit samples are not counted.
    std::uint32_t* Create(int bits, bool native);
    void Clear();
    void Accumulate(const CImageInfo& image);
    /// Counts `image` in a table of `bits` bits (0: its bits per sample).
    std::uint32_t* Compute(const CImageInfo& image, int bits);

    std::uint32_t* GetTable() const { return m_table; }
    std::size_t GetCount() const;
    std::size_t GetTableBytes() const { return 4 * GetCount(); }
    std::size_t CopyTable(void* destination, std::size_t bytes) const;
    /// One line "%d\n" per counter; false when the file cannot be written.
    bool WriteToFile(const char* path) const;

private:
    using CountLine = void (*)(std::uint32_t* table, const std::uint8_t* line, std::size_t samples);

    std::uint32_t* m_table = nullptr;
    std::int32_t m_bits = 0;
    CountLine m_count = nullptr;
};

}  // namespace vlm
