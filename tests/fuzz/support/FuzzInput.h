#pragma once
// Takes a fuzz input apart into the choices of a target: numbers, lengths and byte runs, each
// answered from what is left (zeros once the input is used up), so that every input means
// something.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace fuzz {

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : m_rest(data, size) {}

    bool Empty() const { return m_rest.empty(); }
    std::size_t Left() const { return m_rest.size(); }

    std::uint8_t Byte() {
        if (m_rest.empty()) return 0;
        const std::uint8_t b = m_rest.front();
        m_rest = m_rest.subspan(1);
        return b;
    }
    /// Big-endian, as the wire carries its numbers.
    std::uint16_t Word() { return static_cast<std::uint16_t>(Byte() << 8 | Byte()); }
    std::uint32_t Dword() { return std::uint32_t{Word()} << 16 | Word(); }
    /// A choice among `count` (at least 1).
    unsigned Pick(unsigned count) { return Byte() % count; }

    /// The next `n` bytes, or fewer at the end.
    std::span<const std::uint8_t> Bytes(std::size_t n) {
        const std::size_t take = std::min(n, m_rest.size());
        const auto run = m_rest.first(take);
        m_rest = m_rest.subspan(take);
        return run;
    }
    std::vector<std::uint8_t> Vector(std::size_t n) {
        const auto run = Bytes(n);
        return {run.begin(), run.end()};
    }
    /// A text of the next length byte's characters.
    std::string Text() {
        const auto run = Bytes(Byte());
        return {run.begin(), run.end()};
    }
    std::span<const std::uint8_t> Rest() { return Bytes(m_rest.size()); }

private:
    std::span<const std::uint8_t> m_rest;
};

}  // namespace fuzz
