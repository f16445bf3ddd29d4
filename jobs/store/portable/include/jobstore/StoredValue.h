#pragma once
// How the job store lays a single value into the registry: numbers, strings, and byte strings cut
// into numbered 1000-byte pieces, passwords with every byte but the final NUL inverted.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "jobstore/Registry.h"

namespace jobstore {

/// Where a value lies: the root and the key path below it.
struct KeyLocation {
    Registry& registry;
    Root root;
    std::string path;
};

inline constexpr std::size_t kPieceSize = 1000;

/// The 4-byte value whatever its stored type; longer data is kMoreData. `value` is unchanged on
/// failure.
Status ReadNumber(const KeyLocation& key, std::string_view name, std::int32_t& value);
Status WriteNumber(const KeyLocation& key, std::string_view name, std::int32_t value);

/// The text up to the first NUL, whatever the stored type.
Status ReadString(const KeyLocation& key, std::string_view name, std::string& text);
/// REG_SZ of the text and one NUL.
Status WriteString(const KeyLocation& key, std::string_view name, std::string_view text);

/// Joins name0, name1, ... up to the first absent piece. kFileNotFound when name0 is absent;
/// `bytes` is unchanged on failure.
Status ReadChunkedBinary(const KeyLocation& key, std::string_view name,
                         std::vector<std::uint8_t>& bytes);
/// Writes the pieces in order, then deletes the pieces that a longer earlier value left above them.
/// The first failing piece stops the write; the pieces before it stay.
Status WriteChunkedBinary(const KeyLocation& key, std::string_view name,
                          std::span<const std::uint8_t> bytes);

/// The stored form of a text: its bytes and a NUL; `inverted` complements every byte but the NUL.
std::vector<std::uint8_t> EncodeText(std::string_view text, bool inverted);
/// The reverse of EncodeText: complements every byte but the last when `inverted`, then takes the
/// bytes up to the first NUL.
std::string DecodeText(std::span<const std::uint8_t> stored, bool inverted);

/// Value names compare without regard to case, as in the registry.
bool SameValueName(std::string_view a, std::string_view b);
/// `stored` is one of the numbered pieces of the value `name`: the name and a piece number in
/// decimal without leading zeros.
bool IsPieceOf(std::string_view stored, std::string_view name);

/// "Job%02d" of the number.
std::string JobKeyName(std::int32_t jobNumber);

}  // namespace jobstore
