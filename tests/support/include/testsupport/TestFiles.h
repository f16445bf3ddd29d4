#pragma once
// Files a test writes: faces for the simulated scanner's sheets, drawn pixel by pixel, and
// temporary files.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

struct Rgb {
    std::uint8_t r, g, b;
};

/// Writes a 24-bit bitmap of `width` x `length` pixels whose pixel at column `x` and line `y`,
/// counted from the top, is `pixel(x, y)`; false when the file cannot be written.
bool WriteBitmap(const std::string& path, int width, int length,
                 const std::function<Rgb(int x, int y)>& pixel);

/// The header of a 24-bit bitmap of `width` x `height` pixels, lines from the bottom up.
BITMAPINFOHEADER TrueColourHeader(int width, int height);

/// Writes a 24-bit bitmap file of `lines`: `height` lines from the bottom up, each `width` pixels
/// blue first and padded to four bytes.
bool WriteBitmapFile(const std::wstring& path, int width, int height,
                     const std::vector<std::uint8_t>& lines);

/// `name` in the temporary folder.
std::string TemporaryPath(const std::string& name);

/// The whole of the file at `path`; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);

/// Writes `bytes` to the file at `path`, replacing it.
void WriteFileBytes(const std::string& path, const std::string& bytes);

/// Writes `bytes` to the file `name` in the temporary folder, replacing it; its path.
std::wstring WriteTemp(const wchar_t* name, const std::string& bytes);

}  // namespace testsupport
