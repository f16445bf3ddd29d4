#pragma once
// The model definition table: key and value pairs grouped by model. Key -1 starts a model's group,
// key 0 ends the table, a text key carries the top bit and points to its text, key -2 is removed.

#include <cstdint>

namespace sdk {

struct SDKModelEntry {
    std::int32_t key;
    std::intptr_t value;  // a number, or a text pointer for a text key
};
#if INTPTR_MAX == INT32_MAX
static_assert(sizeof(SDKModelEntry) == 8);
#endif

inline constexpr std::int32_t kModelStart = -1;
inline constexpr std::int32_t kModelRemoved = -2;
inline constexpr std::int32_t kTextKey = INT32_MIN;  // 0x80000000

// The keys by which the framework identifies a device and configures help.
inline constexpr std::int32_t kKeyInquiryLength = 12000;    // INQUIRY bytes compared
inline constexpr std::int32_t kKeyInquiryExpected = 12001;  // two hexadecimal digits a byte
inline constexpr std::int32_t kKeyInquiryMask = 12002;      // '1' compares the byte
inline constexpr std::int32_t kKeyIdentifyTimeout = 12003;  // ms, while identifying
inline constexpr std::int32_t kKeyCommandTimeout = 12004;   // ms, after the start
inline constexpr std::int32_t kKeyHelpFlags = 14010;
inline constexpr std::int32_t kKeyHelpFile = 14011;

/// Builds a text entry.
inline SDKModelEntry ModelText(std::int32_t key, const char* text) {
    return {key | kTextKey, reinterpret_cast<std::intptr_t>(text)};
}

class SDKModelTableC {
public:
    /// Does not own the table, which must end with key 0.
    SDKModelTableC(SDKModelEntry* table, std::int32_t model) : m_table(table), m_model(model) {}

    SDKModelEntry* Find(std::int32_t model, std::int32_t key) const;
    std::int32_t GetLong(std::int32_t key, std::int32_t def) const;
    const char* GetString(std::int32_t key, const char* def) const;
    std::intptr_t SetValue(std::int32_t key, std::intptr_t value);
    std::int32_t Remove(std::int32_t key);

private:
    SDKModelEntry* m_table;
    std::int32_t m_model;
};

}  // namespace sdk
