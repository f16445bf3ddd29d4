#pragma once
// Page images: a description and the bytes, held as a list of blocks of whole lines. A piece from
// the scanner is one block; a page that the reader collects is many, handed over without copying.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <span>
#include <vector>

namespace vscan {

/// Pixel order of a colour image: the samples of a pixel together, or each line holding its three
/// planes one after another.
enum class Order : int { Pixel = 0, Line = 1 };

struct ImageInfo {
    int width = 0;   // pixels
    int height = 0;  // lines
    int sync = 0;    // bytes of one line of one plane
    int bps = 0;     // bits per sample
    int spp = 0;     // samples per pixel
    Order order = Order::Pixel;
    int xres = 0;
    int yres = 0;

    int Planes() const { return order == Order::Line ? spp : 1; }
    /// Bytes of one whole image line, all planes.
    std::size_t LineBytes() const { return static_cast<std::size_t>(sync) * Planes(); }
};

using Block = std::vector<std::uint8_t>;

/// A block kept in a temporary file: written in one call, read back in order, and deleted with the
/// block.
struct SpillFile {
    std::string path;
    std::size_t size = 0;
    ~SpillFile();
    SpillFile() = default;
    SpillFile(const SpillFile&) = delete;
    SpillFile& operator=(const SpillFile&) = delete;
};

/// One block of a raster: bytes in memory, or a file that holds them.
struct Chunk {
    Block bytes;
    std::unique_ptr<SpillFile> file;
    std::size_t Size() const { return file ? file->size : bytes.size(); }
};

/// Pages above this many bytes put further pieces into temporary files.
constexpr std::size_t kSpillThreshold = 0x4000000;

class CVlmImageRaster {
public:
    CVlmImageRaster() = default;
    CVlmImageRaster(const CVlmImageRaster&) = delete;
    CVlmImageRaster& operator=(const CVlmImageRaster&) = delete;
    CVlmImageRaster(CVlmImageRaster&&) = default;
    CVlmImageRaster& operator=(CVlmImageRaster&&) = default;

    /// A fresh image of `info.height` zeroed lines in one block.
    bool CreateImageEx(const ImageInfo& info);
    const ImageInfo& Info() const { return m_info; }
    ImageInfo& Info() { return m_info; }
    int GetWidth() const { return m_info.width; }
    int GetHeight() const { return m_info.height; }
    int GetBps() const { return m_info.bps; }
    int GetSpp() const { return m_info.spp; }

    std::size_t GetSize() const { return m_total; }
    bool Empty() const { return m_total == 0; }
    /// Empties the image and clears its description.
    void Clear();
    /// Bytes of a one-block image; null when there are none or several blocks.
    std::uint8_t* Data();
    const std::uint8_t* Data() const;
    std::uint8_t* Line(int y) { return Data() + y * m_info.LineBytes(); }
    const std::uint8_t* Line(int y) const { return Data() + y * m_info.LineBytes(); }
    std::size_t BlockCount() const { return m_blocks.size(); }

    /// Appends the other image's blocks (moved); the description is taken when this one is empty,
    /// else the heights add up. The other is left empty.
    void PutContent(CVlmImageRaster& other);
    /// Replaces this image by the other (moved).
    void Attach(CVlmImageRaster& other);
    /// Copies bytes and description (for dumps and re-sampling copies).
    void CopyFrom(const CVlmImageRaster& other);
    /// Consuming read from the front: blocks read to their end are dropped.
    std::size_t ReadAndRelease(std::uint8_t* destination, std::size_t n);
    /// Shortens a one-block image to `bytes` (the lines that were read).
    bool Resize(std::size_t bytes);
    /// Keeps `count` lines from line `first`.
    bool CropLines(int first, int count);
    /// Keeps `width` pixels from column `start` on every line and plane (8 or 16 bits per sample).
    bool CropColumns(int start, int width);
    /// Takes the first block out as an image of its own lines.
    bool TakeFirstBlock(CVlmImageRaster& other);
    /// Gathers every block into one (used only where a step needs a whole page at once).
    bool MakeContiguous();
    /// Blocks that lie in temporary files, and those files.
    std::size_t SpilledBlocks() const;
    std::vector<std::string> SpillPaths() const;

    bool m_complete = false;  // the stage has the whole image (reader stores)

private:
    ImageInfo m_info;
    static Block Load(const Chunk& chunk);
    static bool Spill(Chunk& chunk);

    std::deque<Chunk> m_blocks;
    std::size_t m_front = 0;  // bytes already consumed from the first block
    std::size_t m_total = 0;
};

}  // namespace vscan
