#include "jobstore/StoredValue.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace jobstore {
namespace {

std::string PieceName(std::string_view name, std::size_t index) {
    std::string piece(name);
    piece += std::to_string(index);
    return piece;
}

}  // namespace

Status ReadNumber(const KeyLocation& key, std::string_view name, std::int32_t& value) {
    RegistryValue stored;
    if (Status status = key.registry.QueryValue(key.root, key.path, name, stored)) return status;
    if (stored.data.size() > sizeof(value)) return kMoreData;
    // The value itself is the buffer: shorter data replaces only its low bytes.
    std::memcpy(&value, stored.data.data(), stored.data.size());
    return kOk;
}

Status WriteNumber(const KeyLocation& key, std::string_view name, std::int32_t value) {
    std::uint8_t bytes[sizeof(value)];
    std::memcpy(bytes, &value, sizeof(value));
    return key.registry.SetValue(key.root, key.path, name, kRegDword, bytes);
}

Status ReadString(const KeyLocation& key, std::string_view name, std::string& text) {
    RegistryValue stored;
    if (Status status = key.registry.QueryValue(key.root, key.path, name, stored)) return status;
    text = DecodeText(stored.data, false);
    return kOk;
}

Status WriteString(const KeyLocation& key, std::string_view name, std::string_view text) {
    return key.registry.SetValue(key.root, key.path, name, kRegSz, EncodeText(text, false));
}

Status ReadChunkedBinary(const KeyLocation& key, std::string_view name,
                         std::vector<std::uint8_t>& bytes) {
    std::vector<std::uint8_t> joined;
    for (std::size_t index = 0;; ++index) {
        RegistryValue piece;
        Status status = key.registry.QueryValue(key.root, key.path, PieceName(name, index), piece);
        if (status != kOk) {
            if (index == 0) return IsNotFound(status) ? kFileNotFound : status;
            if (!IsNotFound(status)) return status;
            break;
        }
        joined.insert(joined.end(), piece.data.begin(), piece.data.end());
    }
    bytes = std::move(joined);
    return kOk;
}

Status WriteChunkedBinary(const KeyLocation& key, std::string_view name,
                          std::span<const std::uint8_t> bytes) {
    std::size_t index = 0;
    for (std::size_t offset = 0; offset < bytes.size(); offset += kPieceSize, ++index) {
        auto piece = bytes.subspan(offset, std::min(kPieceSize, bytes.size() - offset));
        if (Status status = key.registry.SetValue(key.root, key.path, PieceName(name, index),
                                                  kRegBinary, piece)) {
            return status;
        }
    }
    // A longer earlier value left higher pieces; a read would join them to this one.
    for (;; ++index) {
        Status status = key.registry.DeleteValue(key.root, key.path, PieceName(name, index));
        if (IsNotFound(status)) break;
        if (status != kOk) return status;
    }
    return kOk;
}

std::vector<std::uint8_t> EncodeText(std::string_view text, bool inverted) {
    std::vector<std::uint8_t> stored(text.begin(), text.end());
    if (inverted) {
        for (auto& byte : stored) byte = static_cast<std::uint8_t>(~byte);
    }
    stored.push_back(0);
    return stored;
}

std::string DecodeText(std::span<const std::uint8_t> stored, bool inverted) {
    std::string text;
    text.reserve(stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        std::uint8_t byte = stored[i];
        if (inverted && i + 1 < stored.size()) byte = static_cast<std::uint8_t>(~byte);
        if (byte == 0) break;
        text.push_back(static_cast<char>(byte));
    }
    return text;
}

bool SameValueName(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

bool IsPieceOf(std::string_view stored, std::string_view name) {
    if (stored.size() <= name.size() || !SameValueName(stored.substr(0, name.size()), name))
        return false;
    const std::string_view number = stored.substr(name.size());
    if (number.size() > 1 && number.front() == '0') return false;
    return std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string JobKeyName(std::int32_t jobNumber) {
    char name[16];
    std::snprintf(name, sizeof(name), "Job%02d", static_cast<int>(jobNumber));
    return name;
}

}  // namespace jobstore
