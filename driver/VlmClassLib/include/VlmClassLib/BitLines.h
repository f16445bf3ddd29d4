#pragma once
// Plain helpers over raw image lines: bytes, bit runs of 1-bit lines and masks. Bit 0 of a 1-bit
// line is the most significant bit of its first byte (mask 0x80). Every helper that names a buffer
// does nothing when it is null, and nothing when its count is 0. They keep no state.

#include <array>
#include <cstddef>
#include <cstdint>

namespace vlm {

using Byte = std::uint8_t;

/// 0x80 >> i.
extern const std::array<Byte, 8> kSingleBit;
/// The n highest bits set, n = 0..8.
extern const std::array<Byte, 9> kLeadingBits;
/// 0xFF >> p, p = 0..7.
extern const std::array<Byte, 8> kTrailingBits;
/// The bits of each byte value in reverse order.
extern const std::array<Byte, 256> kBitReversal;
/// The number of set bits of each byte value.
extern const std::array<Byte, 256> kSetBitCount;

// Byte lines; n counts bytes.
void CopyBytes(Byte* destination, const Byte* source, std::size_t n);
void MoveBytes(Byte* destination, const Byte* source, std::size_t n);
/// Mirrors a line of 8-bit samples.
void ReverseBytes(Byte* line, std::size_t n);
/// Mirrors a line of 24-bit pixels: reverses the order of the 3-byte groups.
void ReverseTriples(Byte* line, std::size_t n);
void ReverseBytesInBlocks(Byte* data, std::size_t n, std::size_t block);
/// Mirrors a line of 1-bit pixels that fills its bytes.
void MirrorBits(Byte* line, std::size_t n);
/// Mirrors `lines` such lines of n bytes each, `pitch` bytes apart.
void MirrorBitLines(Byte* data, std::size_t n, std::size_t pitch, std::size_t lines);
/// The processor steps that MirrorBits may take; it takes the widest this processor has.
enum class BitMirrorSteps { kSsse3, kSse2 };
/// MirrorBits by the given steps, so that every way can be held against the others. False, with
/// the line untouched, when this processor lacks them.
bool MirrorBitsWith(BitMirrorSteps steps, Byte* line, std::size_t n);
void MirrorBitsInBlocks(Byte* data, std::size_t n, std::size_t block);
void SwapWordBytes(Byte* data, std::size_t n);
void InvertBytes(Byte* data, std::size_t n);
void CopyInverted(Byte* destination, const Byte* source, std::size_t n);
void AndBytes(Byte* destination, const Byte* source, std::size_t n);
void OrBytes(Byte* destination, const Byte* source, std::size_t n);
void XorBytes(Byte* destination, const Byte* source, std::size_t n);
/// Byte i of the line becomes 0 where bit i of the 1-bit mask is set, for i below n.
void ZeroBytesByMask(Byte* line, const Byte* mask, std::size_t n);
/// Swaps the first and third byte of each whole 3-byte pixel (RGB <-> BGR).
void SwapTriples(Byte* data, std::size_t n);
/// Writes `value` at `count` places `step` bytes apart.
void WriteStrided(Byte* data, Byte value, std::size_t step, std::size_t count);

// Bit lines; positions and counts in bits unless said otherwise.
void SetBitRun(Byte* line, std::size_t first, std::size_t count);
void ClearBitRun(Byte* line, std::size_t first, std::size_t count);
void SetBitColumn(Byte* data, std::size_t bit, std::size_t stride, std::size_t lines);
void ClearBitColumn(Byte* data, std::size_t bit, std::size_t stride, std::size_t lines);
/// Copies source bits 0..count-1 to the destination from bit `first` on.
void CopyBitsTo(Byte* destination, std::size_t first, const Byte* source, std::size_t count);
void CopyBits(Byte* destination, std::size_t destinationBit, const Byte* source,
              std::size_t sourceBit, std::size_t count);
std::size_t CountBits(const Byte* line, std::size_t count);
/// True when the first `count` bits of both lines agree.
bool EqualBits(const Byte* a, const Byte* b, std::size_t count);
/// Copies the first `count` bits: whole bytes, then the leading bits of the last byte, keeping the
/// destination's other bits.
void CopyLeadingBits(Byte* destination, const Byte* source, std::size_t count);

/// Moves a line of n bytes by `shift` bytes, toward its end when positive; vacated bytes become 0.
void ShiftBytesLine(Byte* line, std::ptrdiff_t shift, std::size_t n);
/// Shifts a 1-bit line of n bytes by `shift` pixels, toward its end when positive; zeros enter.
void ShiftBitsLine(Byte* line, std::ptrdiff_t shift, std::size_t n);
/// In each line, moves the bytes from `shift` on to the line's start; the last `shift` bytes keep
/// their values.
void MoveLinesLeft(Byte* data, std::size_t shift, std::size_t length, std::size_t lines);
/// Shifts every line of a 1-bit image toward its start by `shift` pixels; the vacated end is filled
/// from what the byte move left behind.
void ShiftBitsLeft(Byte* data, std::size_t shift, std::size_t length, std::size_t lines);

}  // namespace vlm
