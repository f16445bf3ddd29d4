#pragma once
// Debug pictures of the pages, while the "WriteImage" setting is on: the raw image data of each
// page as it is read, and a page held in a page buffer as a BMP file. Both go to the temporary
// folder; with the setting off no page is touched.

#include <cstdint>

namespace vlm {
class CImageInfo;
}

namespace model::page {

/// Appends a page's block of image data to its dump file; `close` ends the file with the page's
/// last block. Does nothing while `on` is false.
void DumpBinaryImage(bool on, const void* data, std::int32_t length, bool close, bool jpeg);
/// Forgets the file of a page whose last block never came (a cancelled page): the next block
/// starts a file of its own.
void ForgetImageDump();
/// Replaces `name` in the temporary folder by the image as a BMP file; a failure is ignored.
void WriteDebugBitmap(const vlm::CImageInfo& image, const char* name);

}  // namespace model::page
