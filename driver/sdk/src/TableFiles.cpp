#include "sdk/TableFiles.h"

#include <string>

#include "sdk/Errors.h"

namespace sdk {
namespace {

/// Splits the file into lines by the file's own rule: up to a carriage return, whose line feed is
/// dropped with it.
class Lines {
public:
    explicit Lines(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    bool AtEnd() const { return m_at >= m_bytes.size(); }

    /// The next line; an empty one past the end. A line over 77 characters is -4501.
    std::string Next() {
        std::string line;
        while (m_at < m_bytes.size()) {
            const char c = static_cast<char>(m_bytes[m_at++]);
            if (c == '\r') {
                if (m_at < m_bytes.size()) ++m_at;  // the line feed
                break;
            }
            line += c;
            if (static_cast<std::int32_t>(line.size()) > kMaxLineLength) throw PIX_ERR_PARAM;
        }
        return line;
    }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_at = 0;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

/// The number at `at` and the place after its digits; false when no digit stands there.
bool ReadNumber(const std::string& line, std::size_t& at, std::uint32_t& value) {
    value = 0;
    const std::size_t start = at;
    while (at < line.size() && IsDigit(line[at]))
        value = value * 10 + static_cast<std::uint32_t>(line[at++] - '0');
    return at > start;
}

}  // namespace

std::vector<std::uint16_t> ParseGammaFile(std::span<const std::uint8_t> bytes) {
    Lines lines(bytes);
    lines.Next();
    const std::string countLine = lines.Next();
    std::size_t at = 0;
    std::uint32_t count = 0;
    ReadNumber(countLine, at, count);
    if (count > 65536) throw PIX_ERR_PARAM;
    std::vector<std::uint16_t> values;
    values.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string line = lines.Next();
        std::size_t pos = 0;
        std::uint32_t value = 0;
        if (!ReadNumber(line, pos, value)) throw PIX_ERR_PARAM;
        values.push_back(static_cast<std::uint16_t>(value & 0xFFFF));
    }
    return values;
}

DitherPattern ParseDitherFile(std::span<const std::uint8_t> bytes) {
    Lines lines(bytes);
    lines.Next();
    const std::string size = lines.Next();
    std::size_t at = 0;
    std::uint32_t columns = 0;
    std::uint32_t rows = 0;
    ReadNumber(size, at, columns);
    ++at;
    if (at <= size.size()) ReadNumber(size, at, rows);
    // Each count on its own, so that a zero in one cannot let the other through.
    const auto limit = static_cast<std::uint32_t>(kMaxDitherValues);
    if (columns > limit || rows > limit || std::uint64_t{columns} * rows > limit)
        throw PIX_ERR_PARAM;
    DitherPattern pattern;
    pattern.columns = static_cast<std::int32_t>(columns);
    pattern.rows = static_cast<std::int32_t>(rows);
    pattern.values.assign(std::size_t{columns} * rows, 0);
    for (std::uint32_t r = 0; r < rows; ++r) {
        if (lines.AtEnd()) throw PIX_ERR_PARAM;  // the file holds fewer rows than it claims
        const std::string line = lines.Next();
        std::size_t pos = 0;
        for (std::uint32_t c = 0; c < columns; ++c) {
            std::uint32_t value = 0;
            if (pos <= line.size()) ReadNumber(line, pos, value);
            pattern.values[r * columns + c] = static_cast<std::uint16_t>(value & 0xFFFF);
            ++pos;  // the separator after the value
        }
    }
    return pattern;
}

}  // namespace sdk
