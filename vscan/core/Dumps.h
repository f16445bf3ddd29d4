#pragma once
// Image dumps for diagnosis: BMP files in the temporary folder and the raw scan file beside the
// trace log. Callers test the switch that asks for a dump before calling; nothing here reads one.

#include <span>
#include <string>
#include <vector>

#include "Raster.h"

namespace vscan {

/// Writes the image as a BMP under the file-name part of `name` in the temporary folder (1, 8 and
/// 24 bits; index 0 of a 1-bit image is white). False for an empty image, no name or another depth.
bool WriteBmp(const CVlmImageRaster& raster, const std::string& name);

/// Writes 16-bit samples as text in the temporary folder: the count on the first line, then one
/// decimal sample a line, each line ending in CR LF.
bool WriteSampleLog(const std::string& name, std::span<const std::uint16_t> samples);
/// The 16-bit samples of an image, all lines and planes in order (a copy).
std::vector<std::uint16_t> SamplesOf(const CVlmImageRaster& raster);

/// A name formatted with the local hour, minute, second and millisecond, in that order.
std::string LocalTimeName(const char* format);

/// Names the raw dump file of the page that starts now, after the local time.
void StartRawImageDump();
/// The current raw dump file name (empty before the first page start).
std::string RawImageDumpName();

}  // namespace vscan
