#include "ResCon.h"

#include <cstring>

#include "Trace.h"

namespace vscan {

std::vector<std::uint32_t> BuildCountTable(int n, int m) {
    std::vector<std::uint32_t> table(n > 0 ? n : 0, 0);
    if (n <= 0 || m <= 0) return table;
    const long long a = n - 1;
    const long long b = m - 1;
    if (m < n) {
        long long s = 0, t = 0;
        for (int i = 0; i < n; ++i) {
            s += b;
            if (s - t >= a - b) {
                table[i] = 1;
                t += a;
            }
        }
        if (n >= 2 * m) ++table[n - 1];
    } else if (m > n) {
        long long s = 0, t = 0;
        int current = 0;
        for (int k = 0; k < m; ++k) {
            if (current < n) ++table[current];
            t += a;
            if (t - s >= b - a) {
                s += b;
                ++current;
            }
        }
    } else {
        for (auto& e : table) e = 1;
    }
    return table;
}

int CVlmResCon::OutputLinesFor(int lines) const {
    long long total = 0;
    for (int i = m_inputLine; i < m_inputLine + lines && i < static_cast<int>(m_yTable.size());
         ++i) {
        total += Reducing() ? (m_yTable[i] != 0 ? 1 : 0) : m_yTable[i];
    }
    return static_cast<int>(total);
}

bool CVlmResCon::SetXRatio(int outputWidth, int inputWidth) {
    Trace("CVlmResCon::SetXRatio(%d, %d)", outputWidth, inputWidth);
    if (outputWidth <= 0 || inputWidth <= 0) return false;
    m_outWidth = outputWidth;
    m_inWidth = inputWidth;
    m_xTable = BuildCountTable(inputWidth, outputWidth);
    m_sums.assign(static_cast<std::size_t>(outputWidth) * m_samples, 0);
    m_counts.assign(static_cast<std::size_t>(outputWidth) + 1, 0);
    return true;
}

bool CVlmResCon::SetYRatio(int inputLength, int outputLength) {
    Trace("CVlmResCon::SetYRatio(%d, %d)", inputLength, outputLength);
    if (inputLength <= 0 || outputLength <= 0) return false;
    m_inLength = inputLength;
    m_outLength = outputLength;
    m_yTable = BuildCountTable(inputLength, outputLength);
    m_inputLine = 0;
    m_accumulated = 0;
    return true;
}

std::uint8_t* CVlmResCon::OutputLine() {
    // A line the converter writes never reaches past the stride it was given, nor the buffer.
    if (m_out.empty() || m_stride < OutputLineBytes() || (m_outLine + 1) * m_stride > m_out.size())
        return nullptr;
    return m_out.data() + m_outLine * m_stride;
}

void CVlmResCon::HorizontalBits(const std::uint8_t* line, std::uint8_t* out) const {
    auto bit = [&](int i) { return (line[i >> 3] >> (7 - (i & 7))) & 1; };
    std::memset(out, 0, (static_cast<std::size_t>(m_outWidth) + 7) / 8);
    auto put = [&](int o) { out[o >> 3] |= static_cast<std::uint8_t>(0x80 >> (o & 7)); };
    int o = 0;
    int group = 0;  // earlier pixels of the running group
    int set = 0;    // set bits among them
    for (int i = 0; i < m_inWidth && o < m_outWidth; ++i) {
        const std::uint32_t e = m_xTable[i];
        if (e == 0) {
            set += bit(i);
            ++group;
            continue;
        }
        if (group > 0) {
            // The closing pixel counts twice: a tie goes its way.
            if (set + 2 * bit(i) > group + 1) put(o);
            ++o;
            group = set = 0;
            continue;
        }
        for (std::uint32_t r = 0; r < e && o < m_outWidth; ++r, ++o) {
            if (bit(i)) put(o);
        }
    }
}

template <typename Merged, typename Taken>
void CVlmResCon::WalkColumns(const std::uint8_t* line, Merged merged, Taken taken) const {
    const int ns = m_samples;
    int o = 0;
    int group = 0;
    std::uint32_t sum[3] = {0, 0, 0};
    for (int i = 0; i < m_inWidth && o < m_outWidth; ++i) {
        const std::uint32_t e = m_xTable[i];
        const std::uint8_t* px = line + i * ns;
        if (e == 0) {
            for (int s = 0; s < ns; ++s) sum[s] += px[s];
            ++group;
            continue;
        }
        if (group > 0) {
            merged(o, sum, px, group + 1);
            ++o;
            group = 0;
            sum[0] = sum[1] = sum[2] = 0;
            continue;
        }
        for (std::uint32_t r = 0; r < e && o < m_outWidth; ++r, ++o) taken(o, px);
    }
}

void CVlmResCon::Horizontal(const std::uint8_t* line, std::uint8_t* out) const {
    if (m_mode == 0) {
        HorizontalBits(line, out);
        return;
    }
    const int ns = m_samples;
    WalkColumns(
        line,
        [&](int o, const std::uint32_t* sum, const std::uint8_t* px, int count) {
            for (int s = 0; s < ns; ++s)
                out[o * ns + s] = static_cast<std::uint8_t>((sum[s] + px[s]) / count);
        },
        [&](int o, const std::uint8_t* px) { std::memcpy(out + o * ns, px, ns); });
}

int CVlmResCon::WriteLine(const std::uint8_t* line) {
    if (m_out.empty()) return -1;
    if (m_inputLine >= static_cast<int>(m_yTable.size())) {
        ++m_inputLine;
        return 0;
    }
    const int k = static_cast<int>(m_yTable[m_inputLine]);
    if (k > 0) {
        std::uint8_t* first = OutputLine();
        if (first == nullptr) return -1;
        Horizontal(line, first);
        ++m_outLine;
        for (int r = 1; r < k; ++r) {
            std::uint8_t* next = OutputLine();
            if (next == nullptr) return -1;
            std::memcpy(next, first, m_stride);
            ++m_outLine;
        }
    }
    ++m_inputLine;
    return k;
}

int CVlmResCon::WriteReductLine(const std::uint8_t* line) {
    if (m_out.empty() || m_mode == 0) return -1;  // bi-level lines have no vertical average
    if (m_inputLine >= static_cast<int>(m_yTable.size())) {
        Trace("WriteReductLine detects overrun error.");
        return 0;
    }
    const int ns = m_samples;
    WalkColumns(
        line,
        [&](int o, const std::uint32_t* sum, const std::uint8_t* px, int count) {
            for (int s = 0; s < ns; ++s) m_sums[o * ns + s] += sum[s] + px[s];
            m_counts[o] += count;
        },
        [&](int o, const std::uint8_t* px) {
            for (int s = 0; s < ns; ++s) m_sums[o * ns + s] += px[s];
            ++m_counts[o];
        });
    ++m_accumulated;
    if (m_yTable[m_inputLine] == 0) {
        ++m_inputLine;
        return 0;
    }
    std::uint8_t* out = OutputLine();
    if (out == nullptr) return -1;
    for (int p = 0; p < m_outWidth; ++p) {
        if (m_counts[p] == 0) continue;
        for (int s = 0; s < ns; ++s)
            out[p * ns + s] = static_cast<std::uint8_t>(m_sums[p * ns + s] / m_counts[p]);
    }
    ++m_outLine;
    m_accumulated = 0;
    std::fill(m_sums.begin(), m_sums.end(), 0u);
    std::fill(m_counts.begin(), m_counts.end(), 0u);
    ++m_inputLine;
    return 1;
}

}  // namespace vscan
