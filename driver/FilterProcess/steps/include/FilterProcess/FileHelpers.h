#pragma once
// Small helpers for writing trace and image files beside the page steps.

#include <windows.h>

#include <cstddef>
#include <string>

namespace vlm::filter {

/// Writes the text to the driver's trace.
void TraceText(const char* text);

/// A formatted write of at most 1024 characters to an open file; a handle of -1 writes nothing and
/// answers 0, a failed write answers the system's error.
DWORD WriteFormatted(HANDLE file, const char* format, ...) __attribute__((format(printf, 2, 3)));

/// Reads the raw image file `raw` (exactly sync x height bytes) and writes it as the BMP file
/// `bmp`. Answers the system's error of a failed open, allocation or read, 0 on success.
DWORD RawToBitmap(const char* raw, const char* bmp, int width, int sync, int height, int bps,
                  int spp, int order);

}  // namespace vlm::filter
