#include "VlmClassLib/BitLines.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <tmmintrin.h>
#endif

namespace vlm {
namespace {

constexpr std::array<Byte, 256> MakeReversal() {
    std::array<Byte, 256> table{};
    for (int value = 0; value < 256; ++value) {
        int reversed = 0;
        for (int bit = 0; bit < 8; ++bit) {
            if (value & (1 << bit)) reversed |= 0x80 >> bit;
        }
        table[value] = static_cast<Byte>(reversed);
    }
    return table;
}

constexpr std::array<Byte, 256> MakeCounts() {
    std::array<Byte, 256> table{};
    for (int value = 0; value < 256; ++value) {
        int count = 0;
        for (int bit = 0; bit < 8; ++bit) count += (value >> bit) & 1;
        table[value] = static_cast<Byte>(count);
    }
    return table;
}

// Writes `fill` over a run of bits: a partial first byte, whole bytes, a partial last byte.
void FillBitRun(Byte* line, std::size_t first, std::size_t count, bool set) {
    if (!line || count == 0) return;
    Byte* p = line + first / 8;
    const std::size_t offset = first % 8;
    if (offset + count < 8) {
        const Byte mask = kTrailingBits[offset] & kLeadingBits[offset + count];
        *p = set ? (*p | mask) : (*p & ~mask);
        return;
    }
    if (offset != 0) {
        const Byte mask = kTrailingBits[offset];
        *p = set ? (*p | mask) : (*p & ~mask);
        ++p;
        count -= 8 - offset;
    }
    std::memset(p, set ? 0xFF : 0x00, count / 8);
    p += count / 8;
    if (count % 8) {
        const Byte mask = kLeadingBits[count % 8];
        *p = set ? (*p | mask) : (*p & ~mask);
    }
}

bool GetBitAt(const Byte* line, std::size_t bit) { return line[bit / 8] & kSingleBit[bit % 8]; }

void PutBitAt(Byte* line, std::size_t bit, bool on) {
    if (on) {
        line[bit / 8] |= kSingleBit[bit % 8];
    } else {
        line[bit / 8] &= static_cast<Byte>(~kSingleBit[bit % 8]);
    }
}

// One line toward its start by r < 8 bits, the last byte shifted alone.
void ShiftLeftWithin(Byte* line, std::size_t n, unsigned r) {
    if (r == 0 || n == 0) return;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        line[i] = static_cast<Byte>((line[i] << r) | (line[i + 1] >> (8 - r)));
    }
    line[n - 1] = static_cast<Byte>(line[n - 1] << r);
}

void ShiftRightWithin(Byte* line, std::size_t n, unsigned r) {
    if (r == 0 || n == 0) return;
    for (std::size_t i = n - 1; i > 0; --i) {
        line[i] = static_cast<Byte>((line[i] >> r) | (line[i - 1] << (8 - r)));
    }
    line[0] = static_cast<Byte>(line[0] >> r);
}

std::uint64_t Load64(const Byte* p) {
    std::uint64_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

void Store64(Byte* p, std::uint64_t value) { std::memcpy(p, &value, sizeof value); }

std::uint32_t Load32(const Byte* p) {
    std::uint32_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

void Store32(Byte* p, std::uint32_t value) { std::memcpy(p, &value, sizeof value); }

// Four 24-bit pixels in three little-endian words, put in the opposite order: bytes 0..11 become
// 9 10 11 6 7 8 3 4 5 0 1 2. Words of 32 bits keep it as quick in the 32-bit build.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the pixel words are read little-endian");

struct Quad {
    std::uint32_t w0, w1, w2;
};

Quad LoadQuad(const Byte* p) { return {Load32(p), Load32(p + 4), Load32(p + 8)}; }

// Inlined by force: called twice per step, it would otherwise stay a call.
[[gnu::always_inline]] inline void StoreReversedQuad(Byte* p, Quad q) {
    Store32(p, (q.w2 >> 8) | ((q.w1 & 0x00FF0000u) << 8));
    Store32(p + 4, (q.w1 >> 24) | ((q.w2 & 0xFFu) << 8) | ((q.w0 >> 24) << 16) | (q.w1 << 24));
    Store32(p + 8, ((q.w1 >> 8) & 0xFFu) | (q.w0 << 8));
}

void SwapTriple(Byte* a, Byte* b) {
    const Byte a0 = a[0], a1 = a[1], a2 = a[2];
    a[0] = b[0];
    a[1] = b[1];
    a[2] = b[2];
    b[0] = a0;
    b[1] = a1;
    b[2] = a2;
}

// Each way of mirroring a 1-bit line is a kernel: its block size, a step that mirrors the blocks
// at two places and puts each at the other's place (both are read before either is written, so
// the places may overlap), and what mirrors the fewer than one block's bytes left in the middle of
// a line. No vector value crosses a kernel's functions, so each may be compiled for its own
// processor.

// Bytes one by one, from both ends.
void MirrorByteByByte(Byte* line, std::size_t n) {
    std::size_t i = 0;
    std::size_t j = n;
    for (; i + 1 < j; ++i, --j) {
        const Byte left = line[i];
        line[i] = kBitReversal[line[j - 1]];
        line[j - 1] = kBitReversal[left];
    }
    if (i + 1 == j) line[i] = kBitReversal[line[i]];
}

// A line of n > 0 bytes: a block from each end at a time; the last one to two blocks' worth as two
// overlapping blocks, or, when less than a block is left, by the kernel's middle step.
template <typename Kernel>
inline void MirrorBlocks(Byte* line, std::size_t n) {
    constexpr std::size_t k = Kernel::kBytes;
    std::size_t i = 0;
    std::size_t j = n;
    while (j - i >= 2 * k) {
        Kernel::SwapMirrored(line + i, line + j - k);
        i += k;
        j -= k;
    }
    if (j - i >= k) {
        // The two blocks overlap, and both write the same bytes there.
        Kernel::SwapMirrored(line + i, line + j - k);
        return;
    }
    Kernel::Middle(line + i, j - i);
}

// `lines` lines of n > 0 bytes, `pitch` bytes apart.
template <typename Kernel>
inline void MirrorLines(Byte* data, std::size_t n, std::size_t pitch, std::size_t lines) {
    for (std::size_t y = 0; y < lines; ++y) MirrorBlocks<Kernel>(data + y * pitch, n);
}

#if defined(__SSE2__)
// Sixteen bytes of 1-bit pixels mirrored in one register: the bits of every byte, then the bytes
// of every word, then the words. Every step is plain SSE2, which both builds may assume.
struct Sse2Kernel {
    using Block = __m128i;
    static constexpr std::size_t kBytes = sizeof(Block);
    [[gnu::always_inline]] static Block Mirror(Block x) {
        const Block m1 = _mm_set1_epi8(0x55);
        const Block m2 = _mm_set1_epi8(0x33);
        const Block m4 = _mm_set1_epi8(0x0F);
        x = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(x, 1), m1),
                         _mm_slli_epi16(_mm_and_si128(x, m1), 1));
        x = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(x, 2), m2),
                         _mm_slli_epi16(_mm_and_si128(x, m2), 2));
        x = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(x, 4), m4),
                         _mm_slli_epi16(_mm_and_si128(x, m4), 4));
        x = _mm_or_si128(_mm_srli_epi16(x, 8), _mm_slli_epi16(x, 8));
        x = _mm_shufflelo_epi16(x, 0x1B);
        x = _mm_shufflehi_epi16(x, 0x1B);
        return _mm_shuffle_epi32(x, 0x4E);
    }
    static void SwapMirrored(Byte* a, Byte* b) {
        const Block left = Mirror(_mm_loadu_si128(reinterpret_cast<const Block*>(a)));
        const Block right = Mirror(_mm_loadu_si128(reinterpret_cast<const Block*>(b)));
        _mm_storeu_si128(reinterpret_cast<Block*>(a), right);
        _mm_storeu_si128(reinterpret_cast<Block*>(b), left);
    }
    static void Middle(Byte* line, std::size_t n) { MirrorByteByByte(line, n); }
};

// The same with SSSE3's byte shuffle: one shuffle puts the bytes in reverse order, and two table
// look-ups of four bits each reverse the bits of every byte; seven steps where the plain form
// takes twenty-one. Its steps are compiled for SSSE3, so only the flattened entries below, which
// are compiled for it too, inline them.
struct Ssse3Kernel {
    using Block = __m128i;
    static constexpr std::size_t kBytes = sizeof(Block);
    [[gnu::target("ssse3"), gnu::always_inline]] static Block Mirror(Block x) {
        // Each four-bit value reversed, in the low and in the high half of a byte.
        const Block low = _mm_setr_epi8(0x0, 0x8, 0x4, 0xC, 0x2, 0xA, 0x6, 0xE, 0x1, 0x9, 0x5, 0xD,
                                        0x3, 0xB, 0x7, 0xF);
        const Block high = _mm_slli_epi16(low, 4);
        const Block nibble = _mm_set1_epi8(0x0F);
        const Block backwards = _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
        x = _mm_shuffle_epi8(x, backwards);
        const Block lowHalves = _mm_and_si128(x, nibble);
        const Block highHalves = _mm_and_si128(_mm_srli_epi16(x, 4), nibble);
        return _mm_or_si128(_mm_shuffle_epi8(high, lowHalves), _mm_shuffle_epi8(low, highHalves));
    }
    [[gnu::target("ssse3")]] static void SwapMirrored(Byte* a, Byte* b) {
        const Block left = Mirror(_mm_loadu_si128(reinterpret_cast<const Block*>(a)));
        const Block right = Mirror(_mm_loadu_si128(reinterpret_cast<const Block*>(b)));
        _mm_storeu_si128(reinterpret_cast<Block*>(a), right);
        _mm_storeu_si128(reinterpret_cast<Block*>(b), left);
    }
    static void Middle(Byte* line, std::size_t n) { MirrorByteByByte(line, n); }
};

// Whole images at a time, so that a page takes the choice of steps and each entry's set-up once.
void MirrorLinesSse2(Byte* data, std::size_t n, std::size_t pitch, std::size_t lines) {
    MirrorLines<Sse2Kernel>(data, n, pitch, lines);
}

[[gnu::target("ssse3"), gnu::flatten]] void MirrorLinesSsse3(Byte* data, std::size_t n,
                                                             std::size_t pitch, std::size_t lines) {
    MirrorLines<Ssse3Kernel>(data, n, pitch, lines);
}

bool Has(BitMirrorSteps steps) {
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    return steps == BitMirrorSteps::kSse2 || ssse3;
}

void MirrorLinesBy(BitMirrorSteps steps, Byte* data, std::size_t n, std::size_t pitch,
                   std::size_t lines) {
    if (steps == BitMirrorSteps::kSsse3) {
        MirrorLinesSsse3(data, n, pitch, lines);
    } else {
        MirrorLinesSse2(data, n, pitch, lines);
    }
}
#else
// The bits of the bytes in vector registers, the byte order in the words.
struct VectorKernel {
    using Block = std::uint64_t __attribute__((vector_size(16)));
    static constexpr std::size_t kBytes = sizeof(Block);
    [[gnu::always_inline]] static Block Mirror(Block x) {
        const Block m1 = {0x5555555555555555ull, 0x5555555555555555ull};
        const Block m2 = {0x3333333333333333ull, 0x3333333333333333ull};
        const Block m4 = {0x0F0F0F0F0F0F0F0Full, 0x0F0F0F0F0F0F0F0Full};
        x = ((x >> 1) & m1) | ((x & m1) << 1);
        x = ((x >> 2) & m2) | ((x & m2) << 2);
        x = ((x >> 4) & m4) | ((x & m4) << 4);
        return Block{__builtin_bswap64(x[1]), __builtin_bswap64(x[0])};
    }
    static void SwapMirrored(Byte* a, Byte* b) {
        Block left, right;
        std::memcpy(&left, a, sizeof left);
        std::memcpy(&right, b, sizeof right);
        left = Mirror(left);
        right = Mirror(right);
        std::memcpy(a, &right, sizeof right);
        std::memcpy(b, &left, sizeof left);
    }
    static void Middle(Byte* line, std::size_t n) { MirrorByteByByte(line, n); }
};

bool Has(BitMirrorSteps steps) { return steps == BitMirrorSteps::kSse2; }

void MirrorLinesBy(BitMirrorSteps, Byte* data, std::size_t n, std::size_t pitch,
                   std::size_t lines) {
    MirrorLines<VectorKernel>(data, n, pitch, lines);
}
#endif

/// The widest steps that this processor has.
BitMirrorSteps Widest() {
    return Has(BitMirrorSteps::kSsse3) ? BitMirrorSteps::kSsse3 : BitMirrorSteps::kSse2;
}

}  // namespace

const std::array<Byte, 8> kSingleBit = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
const std::array<Byte, 9> kLeadingBits = {0x00, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE, 0xFF};
const std::array<Byte, 8> kTrailingBits = {0xFF, 0x7F, 0x3F, 0x1F, 0x0F, 0x07, 0x03, 0x01};
const std::array<Byte, 256> kBitReversal = MakeReversal();
const std::array<Byte, 256> kSetBitCount = MakeCounts();

void CopyBytes(Byte* destination, const Byte* source, std::size_t n) {
    if (!destination || !source || n == 0) return;
    std::memcpy(destination, source, n);
}

void MoveBytes(Byte* destination, const Byte* source, std::size_t n) {
    if (!destination || !source || n == 0) return;
    std::memmove(destination, source, n);
}

void ReverseBytes(Byte* line, std::size_t n) {
    if (!line || n == 0) return;
    // Eight bytes from each end at a time, then the middle.
    std::size_t i = 0;
    std::size_t j = n;
    while (j - i >= 16) {
        const std::uint64_t left = __builtin_bswap64(Load64(line + i));
        const std::uint64_t right = __builtin_bswap64(Load64(line + j - 8));
        Store64(line + i, right);
        Store64(line + j - 8, left);
        i += 8;
        j -= 8;
    }
    std::reverse(line + i, line + j);
}

void ReverseTriples(Byte* line, std::size_t n) {
    if (!line || n < 6) return;
    // Four pixels from each end at a time, then the middle; bytes after the last whole pixel
    // stay where they are.
    std::size_t i = 0;
    std::size_t j = n - n % 3;
    while (j - i >= 24) {
        const Quad left = LoadQuad(line + i);
        const Quad right = LoadQuad(line + j - 12);
        StoreReversedQuad(line + i, right);
        StoreReversedQuad(line + j - 12, left);
        i += 12;
        j -= 12;
    }
    if (j - i >= 12) {
        // Four to seven pixels left: the two groups overlap, and both write the same pixels there.
        const Quad left = LoadQuad(line + i);
        const Quad right = LoadQuad(line + j - 12);
        StoreReversedQuad(line + i, right);
        StoreReversedQuad(line + j - 12, left);
        return;
    }
    for (; j - i >= 6; i += 3, j -= 3) SwapTriple(line + i, line + j - 3);
}

void ReverseBytesInBlocks(Byte* data, std::size_t n, std::size_t block) {
    if (!data || n == 0 || block == 0) return;
    for (std::size_t i = 0; i + block <= n; i += block) ReverseBytes(data + i, block);
}

void MirrorBits(Byte* line, std::size_t n) { MirrorBitLines(line, n, n, 1); }

void MirrorBitLines(Byte* data, std::size_t n, std::size_t pitch, std::size_t lines) {
    if (!data || n == 0 || lines == 0) return;
    static const BitMirrorSteps widest = Widest();
    MirrorLinesBy(widest, data, n, pitch, lines);
}

bool MirrorBitsWith(BitMirrorSteps steps, Byte* line, std::size_t n) {
    if (!Has(steps)) return false;
    if (line && n != 0) MirrorLinesBy(steps, line, n, n, 1);
    return true;
}

void MirrorBitsInBlocks(Byte* data, std::size_t n, std::size_t block) {
    if (!data || n == 0 || block == 0) return;
    MirrorBitLines(data, block, block, n / block);
}

void SwapWordBytes(Byte* data, std::size_t n) {
    if (!data || n == 0) return;
    for (std::size_t i = 0; i + 1 < n; i += 2) std::swap(data[i], data[i + 1]);
}

// Sixteen bytes at a time, then a word: a page is megabytes, and byte loops are not vectorised
// at every level.
void CopyInverted(Byte* destination, const Byte* source, std::size_t n) {
    if (!destination || !source || n == 0) return;
    std::size_t i = 0;
    const __m128i ones = _mm_set1_epi8(-1);
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i), _mm_xor_si128(v, ones));
    }
    for (; i + sizeof(std::uint64_t) <= n; i += sizeof(std::uint64_t)) {
        std::uint64_t word;
        std::memcpy(&word, source + i, sizeof word);
        word = ~word;
        std::memcpy(destination + i, &word, sizeof word);
    }
    for (; i < n; ++i) destination[i] = static_cast<Byte>(~source[i]);
}

void InvertBytes(Byte* data, std::size_t n) { CopyInverted(data, data, n); }

void AndBytes(Byte* destination, const Byte* source, std::size_t n) {
    if (!destination || !source) return;
    for (std::size_t i = 0; i < n; ++i) destination[i] &= source[i];
}

void OrBytes(Byte* destination, const Byte* source, std::size_t n) {
    if (!destination || !source) return;
    for (std::size_t i = 0; i < n; ++i) destination[i] |= source[i];
}

void XorBytes(Byte* destination, const Byte* source, std::size_t n) {
    if (!destination || !source) return;
    for (std::size_t i = 0; i < n; ++i) destination[i] ^= source[i];
}

void ZeroBytesByMask(Byte* line, const Byte* mask, std::size_t n) {
    if (!line || !mask) return;
    for (std::size_t i = 0; i < n; ++i) {
        if (GetBitAt(mask, i)) line[i] = 0;
    }
}

void SwapTriples(Byte* data, std::size_t n) {
    if (!data) return;
    for (std::size_t i = 0; i + 3 <= n; i += 3) std::swap(data[i], data[i + 2]);
}

void WriteStrided(Byte* data, Byte value, std::size_t step, std::size_t count) {
    if (!data) return;
    for (std::size_t i = 0; i < count; ++i) data[i * step] = value;
}

void SetBitRun(Byte* line, std::size_t first, std::size_t count) {
    FillBitRun(line, first, count, true);
}
void ClearBitRun(Byte* line, std::size_t first, std::size_t count) {
    FillBitRun(line, first, count, false);
}

void SetBitColumn(Byte* data, std::size_t bit, std::size_t stride, std::size_t lines) {
    if (!data) return;
    for (std::size_t y = 0; y < lines; ++y) PutBitAt(data + y * stride, bit, true);
}

void ClearBitColumn(Byte* data, std::size_t bit, std::size_t stride, std::size_t lines) {
    if (!data) return;
    for (std::size_t y = 0; y < lines; ++y) PutBitAt(data + y * stride, bit, false);
}

void CopyBitsTo(Byte* destination, std::size_t first, const Byte* source, std::size_t count) {
    CopyBits(destination, first, source, 0, count);
}

void CopyBits(Byte* destination, std::size_t destinationBit, const Byte* source,
              std::size_t sourceBit, std::size_t count) {
    if (!destination || !source || count == 0) return;
    if (destinationBit % 8 == 0 && sourceBit % 8 == 0) {
        // Byte-aligned on both sides: whole bytes, then the leading bits of the last one.
        CopyLeadingBits(destination + destinationBit / 8, source + sourceBit / 8, count);
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        PutBitAt(destination, destinationBit + i, GetBitAt(source, sourceBit + i));
    }
}

std::size_t CountBits(const Byte* line, std::size_t count) {
    if (!line || count == 0) return 0;
    std::size_t total = 0;
    for (std::size_t i = 0; i < count / 8; ++i) total += kSetBitCount[line[i]];
    if (count % 8) total += kSetBitCount[line[count / 8] & kLeadingBits[count % 8]];
    return total;
}

bool EqualBits(const Byte* a, const Byte* b, std::size_t count) {
    if (std::memcmp(a, b, count / 8) != 0) return false;
    if (count % 8 == 0) return true;
    const Byte mask = kLeadingBits[count % 8];
    return (a[count / 8] & mask) == (b[count / 8] & mask);
}

void CopyLeadingBits(Byte* destination, const Byte* source, std::size_t count) {
    std::memcpy(destination, source, count / 8);
    if (count % 8) {
        const Byte mask = kLeadingBits[count % 8];
        Byte& last = destination[count / 8];
        last = static_cast<Byte>((last & ~mask) | (source[count / 8] & mask));
    }
}

void ShiftBytesLine(Byte* line, std::ptrdiff_t shift, std::size_t n) {
    if (!line || n == 0) return;
    const std::size_t amount = std::min<std::size_t>(n, shift < 0 ? -shift : shift);
    if (shift > 0) {
        std::memmove(line + amount, line, n - amount);
        std::memset(line, 0, amount);
    } else {
        std::memmove(line, line + amount, n - amount);
        std::memset(line + n - amount, 0, amount);
    }
}

void ShiftBitsLine(Byte* line, std::ptrdiff_t shift, std::size_t n) {
    if (!line || n == 0) return;
    if (shift >= 9 || shift <= -9) {
        ShiftBytesLine(line, shift / 8, n);
        shift %= 8;
    }
    if (shift > 0) {
        // A shift of exactly 8 goes bit-wise too: the neighbour byte moves in whole.
        if (shift == 8) {
            ShiftBytesLine(line, 1, n);
        } else {
            ShiftRightWithin(line, n, static_cast<unsigned>(shift));
        }
    } else if (shift < 0) {
        if (shift == -8) {
            ShiftBytesLine(line, -1, n);
        } else {
            ShiftLeftWithin(line, n, static_cast<unsigned>(-shift));
        }
    }
}

void MoveLinesLeft(Byte* data, std::size_t shift, std::size_t length, std::size_t lines) {
    if (!data || shift == 0 || shift >= length) return;
    for (std::size_t y = 0; y < lines; ++y) {
        Byte* line = data + y * length;
        std::memmove(line, line + shift, length - shift);
    }
}

void ShiftBitsLeft(Byte* data, std::size_t shift, std::size_t length, std::size_t lines) {
    if (!data || shift == 0) return;
    MoveLinesLeft(data, shift / 8, length, lines);
    const unsigned r = shift % 8;
    if (r == 0) return;
    for (std::size_t y = 0; y < lines; ++y) ShiftLeftWithin(data + y * length, length, r);
}

}  // namespace vlm
