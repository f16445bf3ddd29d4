#pragma once
// Image dumps for diagnosis: BMP files in the temporary folder and the raw scan file beside the
// trace log. Callers test the switch that asks for a dump before calling; nothing here reads one.

#include <string>

#include "Raster.h"

namespace vscan {

/// Writes the image as a BMP under the file-name part of `name` in the temporary folder (1, 8 and
/// 24 bits; index 0 of a 1-bit image is white). False for an empty image, no name or another depth.
bool WriteBmp(const CVlmImageRaster& raster, const std::string& name);

/// Names the raw dump file of the page that starts now, after the local time.
void StartRawImageDump();
/// Appends a block to the raw dump file; its 256-byte text header counts the lines so far.
bool DumpRawImage(const CVlmImageRaster& raster);
/// The current raw dump file name (empty before the first page start).
std::string RawImageDumpName();

}  // namespace vscan
