// The scanner's counters as one comma-separated text (ISIS messages 1622 and 1623). A model that
// has the counter-mode tag (5777) offers them; the first counter is tag 1412, the second group
// the tags 1770 to 1772.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "sdk/Driver.h"
#include "sdk/Errors.h"

namespace sdk {
namespace {

constexpr std::uint16_t kTagCounterMode = 5777;
constexpr std::uint16_t kTagFirstCounter = 1412;
constexpr std::uint16_t kTagSecondGroup[] = {1770, 1771, 1772};

/// Waits while a scan runs, at most ten times half a second; answers whether it still runs.
bool WaitForScanEnd(const std::atomic<bool>& scanning) {
    for (int i = 0; i < 10 && scanning.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return scanning.load();
}

}  // namespace

std::int32_t SDKDriverBaseC::GetCounterTags(std::uint16_t length, char* text) {
    SDKTagBaseC* mode = FindTagByID(kTagCounterMode);
    if (!mode) throw PIX_ERR_PARAM;
    std::string result;
    const auto append = [&result](std::int32_t value) {
        result += std::to_string(value);
        result += ',';
    };
    SDKTagBaseC* first = FindTagByID(kTagFirstCounter);
    SDKTagBaseC* second = FindTagByID(kTagSecondGroup[0]);
    if (mode->GetLong(0) == 1) {
        // The values last handed to the host in the image stream, counted from 1.
        if (first) append(m_Counters.values[0] + 1);
        if (second) {
            append(m_Counters.values[1] + 1);
            append(m_Counters.values[2]);
            append(m_Counters.values[3]);
        }
    } else {
        WaitForScanEnd(m_bScanActive);
        if (first) append(first->GetLong(0));
        if (second) {
            for (std::uint16_t id : kTagSecondGroup) {
                SDKTagBaseC* tag = FindTagByID(id);
                append(tag ? tag->GetLong(0) : 0);
            }
        }
    }
    if (!result.empty()) result.pop_back();  // the last comma
    if (!text || length == 0) return 0;
    const std::size_t n = std::min<std::size_t>(result.size(), length - 1u);
    std::memcpy(text, result.data(), n);
    text[n] = '\0';
    return 0;
}

std::int32_t SDKDriverBaseC::SetCounterTags(const char* text) {
    SDKTagBaseC* mode = FindTagByID(kTagCounterMode);
    if (!mode) throw PIX_ERR_PARAM;
    if (WaitForScanEnd(m_bScanActive)) throw PIX_ERR_PARAM;
    if (mode->GetLong(0) == 0 || !text) return 0;
    const char* rest = text;
    // Sets `tag` to the number at the start of the rest and moves past the next comma.
    const auto take = [&rest](SDKTagBaseC* tag) {
        if (!tag || *rest == '\0') return;
        tag->SetLong(0, static_cast<std::int32_t>(std::strtol(rest, nullptr, 10)));
        const char* comma = std::strchr(rest, ',');
        rest = comma ? comma + 1 : rest + std::strlen(rest);
    };
    take(FindTagByID(kTagFirstCounter));
    if (FindTagByID(kTagSecondGroup[0])) {
        for (std::uint16_t id : kTagSecondGroup) take(FindTagByID(id));
    }
    return 0;
}

}  // namespace sdk
