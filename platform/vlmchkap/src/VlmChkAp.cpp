// The application check as the tests need it: the record keeps its size field, the host
// program's path goes in after it, and every other word is 0 unless QX_CHKAP_WORDS sets it.

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t kPathOffset = 8;
constexpr std::size_t kPathSize = 456;

/// Writes each "offset=value" of `words` that lies wholly inside the record.
void SetWords(std::uint8_t* record, std::size_t size, const std::string& words) {
    std::size_t at = 0;
    while (at < words.size()) {
        std::size_t end = words.find(';', at);
        if (end == std::string::npos) end = words.size();
        const std::string item = words.substr(at, end - at);
        at = end + 1;
        const std::size_t equals = item.find('=');
        if (equals == std::string::npos) continue;
        const unsigned long offset = std::strtoul(item.c_str(), nullptr, 0);
        const auto value =
            static_cast<std::int32_t>(std::strtol(item.c_str() + equals + 1, nullptr, 0));
        if (offset < kPathOffset || offset > size || size - offset < sizeof value) continue;
        std::memcpy(record + offset, &value, sizeof value);
    }
}

}  // namespace

extern "C" __declspec(dllexport) std::int32_t __stdcall GetApplicationInformationA(void* info) {
    if (!info) return 0;
    auto* record = static_cast<std::uint8_t*>(info);
    std::uint32_t size = 0;
    std::memcpy(&size, record, sizeof size);
    if (size < kPathOffset + kPathSize) return 0;
    std::memset(record + sizeof size, 0, size - sizeof size);
    ::GetModuleFileNameA(nullptr, reinterpret_cast<char*>(record + kPathOffset), kPathSize - 1);
    char words[512] = {};
    const DWORD length = ::GetEnvironmentVariableA("QX_CHKAP_WORDS", words, sizeof words);
    if (length > 0 && length < sizeof words) SetWords(record, size, words);
    return 1;
}
