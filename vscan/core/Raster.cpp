#include "Raster.h"

#include <algorithm>
#include <cstring>

namespace vscan {

bool CVlmImageRaster::CreateImageEx(const ImageInfo& info) {
    if (info.width < 0 || info.height < 0 || info.sync < 0) return false;
    Clear();
    m_info = info;
    const std::size_t bytes = info.LineBytes() * static_cast<std::size_t>(info.height);
    if (bytes > 0) {
        m_blocks.emplace_back(bytes, std::uint8_t{0});
        m_total = bytes;
    }
    return true;
}

void CVlmImageRaster::Clear() {
    m_blocks.clear();
    m_front = 0;
    m_total = 0;
    m_info = ImageInfo{};
    m_complete = false;
}

std::uint8_t* CVlmImageRaster::Data() {
    if (m_blocks.size() != 1 || m_total == 0) return nullptr;
    return m_blocks.front().data() + m_front;
}

const std::uint8_t* CVlmImageRaster::Data() const {
    if (m_blocks.size() != 1 || m_total == 0) return nullptr;
    return m_blocks.front().data() + m_front;
}

void CVlmImageRaster::PutContent(CVlmImageRaster& other) {
    if (other.m_total == 0) {
        if (m_total == 0 && m_info.width == 0) m_info = other.m_info;
        other.Clear();
        return;
    }
    if (m_total == 0) {
        const bool complete = m_complete;
        Attach(other);
        m_complete = complete;
        return;
    }
    if (other.m_front != 0) other.MakeContiguous();
    m_info.height += other.m_info.height;
    for (auto& block : other.m_blocks) m_blocks.push_back(std::move(block));
    m_total += other.m_total;
    other.Clear();
}

void CVlmImageRaster::Attach(CVlmImageRaster& other) {
    if (this == &other) return;
    m_info = other.m_info;
    m_blocks = std::move(other.m_blocks);
    m_front = other.m_front;
    m_total = other.m_total;
    m_complete = other.m_complete;
    other.m_blocks.clear();
    other.Clear();
}

void CVlmImageRaster::CopyFrom(const CVlmImageRaster& other) {
    Clear();
    m_info = other.m_info;
    if (other.m_total == 0) return;
    Block all;
    all.reserve(other.m_total);
    bool first = true;
    for (const auto& block : other.m_blocks) {
        all.insert(all.end(), block.begin() + (first ? other.m_front : 0), block.end());
        first = false;
    }
    m_total = all.size();
    m_blocks.push_back(std::move(all));
}

std::size_t CVlmImageRaster::ReadAndRelease(std::uint8_t* destination, std::size_t n) {
    std::size_t done = 0;
    while (done < n && !m_blocks.empty()) {
        Block& block = m_blocks.front();
        const std::size_t take = std::min(n - done, block.size() - m_front);
        std::memcpy(destination + done, block.data() + m_front, take);
        done += take;
        m_front += take;
        m_total -= take;
        if (m_front == block.size()) {
            m_blocks.pop_front();
            m_front = 0;
        }
    }
    return done;
}

bool CVlmImageRaster::Resize(std::size_t bytes) {
    if (!MakeContiguous()) return false;
    if (m_blocks.empty()) return bytes == 0;
    Block& block = m_blocks.front();
    if (m_front != 0) {
        block.erase(block.begin(), block.begin() + m_front);
        m_front = 0;
    }
    block.resize(bytes);
    m_total = bytes;
    if (bytes == 0) m_blocks.clear();
    const std::size_t line = m_info.LineBytes();
    m_info.height = line == 0 ? 0 : static_cast<int>(bytes / line);
    return true;
}

bool CVlmImageRaster::CropLines(int first, int count) {
    if (first < 0 || count < 0 || first + count > m_info.height) return false;
    if (count == m_info.height) return true;
    if (!MakeContiguous()) return false;
    const std::size_t line = m_info.LineBytes();
    if (count == 0 || line == 0) {
        const ImageInfo keep = m_info;
        Clear();
        m_info = keep;
        m_info.height = 0;
        return true;
    }
    Block& block = m_blocks.front();
    std::memmove(block.data(), block.data() + m_front + first * line, count * line);
    block.resize(count * line);
    m_front = 0;
    m_total = block.size();
    m_info.height = count;
    return true;
}

bool CVlmImageRaster::CropColumns(int start, int width) {
    const int bytesPerSample = m_info.bps / 8;
    if (start < 0 || width < 0 || bytesPerSample < 1 || start + width > m_info.width) return false;
    const int pixelBytes = bytesPerSample * (m_info.order == Order::Line ? 1 : m_info.spp);
    const std::size_t newSync = static_cast<std::size_t>(width) * pixelBytes;
    if (start == 0 && width == m_info.width && newSync == static_cast<std::size_t>(m_info.sync))
        return true;
    if (m_total == 0) {
        m_info.width = width;
        m_info.sync = static_cast<int>(newSync);
        return true;
    }
    if (!MakeContiguous()) return false;
    const std::size_t oldSync = m_info.sync;
    const int planes = m_info.Planes();
    Block& block = m_blocks.front();
    std::uint8_t* base = block.data() + m_front;
    std::size_t out = 0;
    for (int y = 0; y < m_info.height; ++y) {
        for (int p = 0; p < planes; ++p) {
            const std::uint8_t* row = base + (static_cast<std::size_t>(y) * planes + p) * oldSync;
            std::memmove(base + out, row + static_cast<std::size_t>(start) * pixelBytes, newSync);
            out += newSync;
        }
    }
    block.erase(block.begin(), block.begin() + m_front);
    block.resize(out);
    m_front = 0;
    m_total = out;
    m_info.width = width;
    m_info.sync = static_cast<int>(newSync);
    return true;
}

bool CVlmImageRaster::TakeFirstBlock(CVlmImageRaster& other) {
    if (other.m_total != 0 || m_blocks.empty()) return false;
    if (m_front != 0) {
        m_blocks.front().erase(m_blocks.front().begin(), m_blocks.front().begin() + m_front);
        m_front = 0;
    }
    other.m_info = m_info;
    Block block = std::move(m_blocks.front());
    m_blocks.pop_front();
    m_total -= block.size();
    const std::size_t line = m_info.LineBytes();
    const int lines = line == 0 ? 0 : static_cast<int>(block.size() / line);
    other.m_info.height = lines;
    m_info.height -= lines;
    other.m_total = block.size();
    other.m_blocks.push_back(std::move(block));
    return true;
}

bool CVlmImageRaster::MakeContiguous() {
    if (m_blocks.size() <= 1) return true;
    Block all;
    all.reserve(m_total);
    bool first = true;
    for (const auto& block : m_blocks) {
        all.insert(all.end(), block.begin() + (first ? m_front : 0), block.end());
        first = false;
    }
    m_blocks.clear();
    m_blocks.push_back(std::move(all));
    m_front = 0;
    return true;
}

}  // namespace vscan
