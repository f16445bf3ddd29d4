#include "ErrorTexts.h"

#include <iterator>

namespace isis {
namespace {

struct ErrorText {
    std::int16_t error;
    const char* text;
};

constexpr ErrorText kTexts[] = {
    {-4401, "There is no paper in the feeder"},
    {-4426, "Paper jam"},
    {-4429, "The scanner's cover is open"},
    {-4431, "The scanner reports a hardware error"},
    {-4433, "Internal software error"},
    {-4464, "Batch separator"},
    {-4500, "Not enough memory"},
    {-4501, "Invalid parameter"},
    {-4502, "The setting does not exist"},
    {-4514, "Not found"},
    {-4515, "The file or device could not be opened"},
    {-4522, "End of the page"},
    {-4523, "Unknown error"},
    {-4526, "Cancelled"},
    {-4536, "The driver is not configured"},
    {-4539, "The scanner is in use by another program"},
    {-4587, "Not allowed while the stack is shared"},
    {-4619, "Double feed"},
    {-4629, "The scanner was unlocked without a lock"},
    {-4630, "The scanner could not be locked"},
    {-4700, "The scanner sent less data than expected"},
    {-4702, "A required library is missing"},
};

}  // namespace

std::int16_t ErrorOfCode(std::int32_t code) {
    const auto bits = static_cast<std::uint32_t>(code);
    if ((bits >> 16) == 0xFFFFu) return static_cast<std::int16_t>(bits & 0xFFFFu);
    return static_cast<std::int16_t>(bits >> 16);
}

bool IsDetailCode(std::int32_t code) {
    return (static_cast<std::uint32_t>(code) & 0xFFFF0000u) == 0xFF800000u;
}

const char* GeneralErrorText(std::int16_t error) {
    for (const auto& entry : kTexts)
        if (entry.error == error) return entry.text;
    return "ISIS error";
}

}  // namespace isis
