#pragma once
// A tag at given index values, or at every combination of them. The reference sets the index tags,
// reads or writes, and puts them back on every way out, errors included.

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "sdk/Tags.h"

namespace sdk {

class SDKTagRefC {
public:
    /// Writes one key and value text; a negative answer is thrown.
    using WriteFn = std::int32_t (*)(void* context, const char* key, const char* value,
                                     std::int32_t user);
    /// Reads one key into the buffer; answers the characters placed there, or a negative error.
    using ReadFn = std::int32_t (*)(void* context, const char* key, const char* defaultText,
                                    char* buffer, std::int32_t size, std::int32_t user);

    /// A negative element addresses every element of every combination; otherwise the current
    /// combination at that element.
    SDKTagRefC(SDKTagBaseC& tag, std::int32_t element);
    /// The first index tags at the given values (up to three). `suspendCaches` suspends the
    /// driver's tag caches while the index tags are moved.
    SDKTagRefC(SDKTagBaseC& tag, std::int32_t element, std::initializer_list<std::int32_t> values,
               bool suspendCaches = false);

    /// Runs `work` once for every addressed combination with the index tags set to it.
    void ForEachCombination(const std::function<void()>& work) const;

    std::int32_t GetLong(std::int32_t element) const;
    SDKRatC GetRational(std::int32_t element) const;
    std::string GetAscii() const;
    std::int32_t GetLength() const;

    void SetLong(std::int32_t element, std::int32_t value);
    void SetLongAll(std::int32_t value);
    void SetRational(std::int32_t element, SDKRatC value);
    void SetRationalAll(SDKRatC value);
    void SetAscii(const char* text);
    void SetLength(std::int32_t length);
    void SetDefaultOne();

    /// The settings-text key of the current combination: the name, then "(%d)" per index tag.
    std::string Key() const;
    void SaveToFile(WriteFn write, void* context, std::int32_t user) const;
    void RestoreFromFile(ReadFn read, void* context, std::int32_t user) const;
    /// Reads only the length keys: -4501 when one holds a number of values that the tag cannot
    /// take, so that a damaged file is refused before anything is stored.
    void CheckFileLengths(ReadFn read, void* context, std::int32_t user) const;

    /// The same tag and index values at another element.
    SDKTagRefC operator[](std::int32_t element) const;

    // The reference's own element; a negative element reads element 0 and writes every element.
    SDKTagRefC(const SDKTagRefC&) = default;
    /// A rational tag's value is truncated.
    operator std::int32_t() const;  // NOLINT: reads like the value
    operator SDKRatC() const;       // NOLINT
    operator RATIONAL() const;      // NOLINT
    operator std::string() const;   // NOLINT
    SDKTagRefC& operator=(std::int32_t value);
    SDKTagRefC& operator=(SDKRatC value);
    SDKTagRefC& operator=(const char* text);
    /// Stores the other reference's value: its text, rational or long, as this tag keeps it.
    SDKTagRefC& operator=(const SDKTagRefC& other);

private:
    /// Runs `work` at the given values (or the current combination), index tags put back after.
    void AtGiven(const std::function<void()>& work) const;

    SDKTagBaseC* m_tag;
    std::int32_t m_element;
    std::int32_t m_given;  // 0..3, or -1 for every combination
    std::array<std::int32_t, 3> m_values{};
    bool m_suspendCaches = false;
};

}  // namespace sdk
