#include "Raster.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Host.h"
#include "Trace.h"

namespace vscan {

SpillFile::~SpillFile() {
    if (!path.empty()) std::remove(path.c_str());
}

Block CVlmImageRaster::Load(const Chunk& chunk) {
    if (!chunk.file) return chunk.bytes;
    Block bytes(chunk.file->size);
    if (std::FILE* f = std::fopen(chunk.file->path.c_str(), "rb")) {
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
        std::fclose(f);
    } else {
        bytes.clear();
    }
    return bytes;
}

bool CVlmImageRaster::Spill(Chunk& chunk) {
    if (chunk.file || chunk.bytes.empty()) return true;
    auto file = std::make_unique<SpillFile>();
    file->path = GetHost().MakeTempFile("CA");
    if (file->path.empty()) return false;
    std::FILE* f = std::fopen(file->path.c_str(), "wb");
    if (f == nullptr) return false;
    // One write for the whole block: every write of such a file is flushed.
    const bool written =
        std::fwrite(chunk.bytes.data(), 1, chunk.bytes.size(), f) == chunk.bytes.size();
    if (std::fclose(f) != 0 || !written) return false;  // the file goes with `file`
    file->size = chunk.bytes.size();
    chunk.file = std::move(file);
    Block().swap(chunk.bytes);
    return true;
}

bool CVlmImageRaster::CreateImageEx(const ImageInfo& info) {
    if (info.width < 0 || info.height < 0 || info.sync < 0) return false;
    Clear();
    m_info = info;
    const std::size_t bytes = info.LineBytes() * static_cast<std::size_t>(info.height);
    if (bytes > 0) {
        m_blocks.push_back(Chunk{Block(bytes, std::uint8_t{0}), nullptr});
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
    if (m_blocks.front().file) MakeContiguous();
    return m_blocks.front().bytes.data() + m_front;
}

const std::uint8_t* CVlmImageRaster::Data() const {
    if (m_blocks.size() != 1 || m_total == 0 || m_blocks.front().file) return nullptr;
    return m_blocks.front().bytes.data() + m_front;
}

std::size_t CVlmImageRaster::SpilledBlocks() const {
    return static_cast<std::size_t>(std::count_if(
        m_blocks.begin(), m_blocks.end(), [](const Chunk& c) { return c.file != nullptr; }));
}

std::vector<std::string> CVlmImageRaster::SpillPaths() const {
    std::vector<std::string> paths;
    for (const auto& c : m_blocks) {
        if (c.file) paths.push_back(c.file->path);
    }
    return paths;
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
    const bool spill = m_total > kSpillThreshold || other.m_total > kSpillThreshold;
    if (spill) {
        Trace(
            "CVlmImageRaster::PutContent threshold over and GetBufferTypeID() == LISTBUFFER && "
            "Buffer.GetBufferTypeID()!=LISTBUFFER");
    }
    m_info.height += other.m_info.height;
    for (auto& chunk : other.m_blocks) {
        // A file that cannot be written leaves the block in memory: nothing is lost.
        if (spill) Spill(chunk);
        m_blocks.push_back(std::move(chunk));
    }
    m_total += other.m_total;
    other.m_blocks.clear();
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
    for (const auto& chunk : other.m_blocks) {
        const Block bytes = Load(chunk);
        all.insert(all.end(),
                   bytes.begin() + static_cast<std::ptrdiff_t>(first ? other.m_front : 0),
                   bytes.end());
        first = false;
    }
    m_total = all.size();
    m_blocks.push_back(Chunk{std::move(all), nullptr});
}

std::size_t CVlmImageRaster::ReadAndRelease(std::uint8_t* destination, std::size_t n) {
    std::size_t done = 0;
    while (done < n && !m_blocks.empty()) {
        Chunk& chunk = m_blocks.front();
        const std::size_t take = std::min(n - done, chunk.Size() - m_front);
        if (chunk.file) {
            std::FILE* f = std::fopen(chunk.file->path.c_str(), "rb");
            if (f == nullptr) break;
            const bool ok = std::fseek(f, static_cast<long>(m_front), SEEK_SET) == 0 &&
                            std::fread(destination + done, 1, take, f) == take;
            std::fclose(f);
            if (!ok) break;
        } else {
            std::memcpy(destination + done, chunk.bytes.data() + m_front, take);
        }
        done += take;
        m_front += take;
        m_total -= take;
        if (m_front == chunk.Size()) {
            m_blocks.pop_front();
            m_front = 0;
        }
    }
    return done;
}

bool CVlmImageRaster::Resize(std::size_t bytes) {
    if (!MakeContiguous()) return false;
    if (m_blocks.empty()) return bytes == 0;
    Block& block = m_blocks.front().bytes;
    if (m_front != 0) {
        block.erase(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(m_front));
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
    Block& block = m_blocks.front().bytes;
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
    Block& block = m_blocks.front().bytes;
    std::uint8_t* base = block.data() + m_front;
    std::size_t out = 0;
    for (int y = 0; y < m_info.height; ++y) {
        for (int p = 0; p < planes; ++p) {
            const std::uint8_t* row = base + (static_cast<std::size_t>(y) * planes + p) * oldSync;
            std::memmove(base + out, row + static_cast<std::size_t>(start) * pixelBytes, newSync);
            out += newSync;
        }
    }
    block.erase(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(m_front));
    block.resize(out);
    m_front = 0;
    m_total = out;
    m_info.width = width;
    m_info.sync = static_cast<int>(newSync);
    return true;
}

bool CVlmImageRaster::TakeFirstBlock(CVlmImageRaster& other) {
    if (other.m_total != 0 || m_blocks.empty()) return false;
    Chunk chunk = std::move(m_blocks.front());
    m_blocks.pop_front();
    Block block = Load(chunk);
    if (m_front != 0)
        block.erase(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(m_front));
    m_front = 0;
    m_total -= block.size();
    other.m_info = m_info;
    const std::size_t line = m_info.LineBytes();
    const int lines = line == 0 ? 0 : static_cast<int>(block.size() / line);
    other.m_info.height = lines;
    m_info.height -= lines;
    other.m_total = block.size();
    other.m_blocks.push_back(Chunk{std::move(block), nullptr});
    return true;
}

bool CVlmImageRaster::MakeContiguous() {
    if (m_blocks.empty() || (m_blocks.size() == 1 && !m_blocks.front().file)) return true;
    Block all;
    all.reserve(m_total);
    bool first = true;
    for (const auto& chunk : m_blocks) {
        const Block bytes = Load(chunk);
        all.insert(all.end(), bytes.begin() + static_cast<std::ptrdiff_t>(first ? m_front : 0),
                   bytes.end());
        first = false;
    }
    m_blocks.clear();
    m_total = all.size();
    m_blocks.push_back(Chunk{std::move(all), nullptr});
    m_front = 0;
    return true;
}

}  // namespace vscan
