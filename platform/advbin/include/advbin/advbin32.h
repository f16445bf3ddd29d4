#pragma once
// advbin32.dll: the advanced binarisation engine, in jobs. cdecl entries. From load to unload the
// library owns a hidden top-level window of the class and title below (its icon window), which
// its user may look for.

#include <cstdint>

#include <common/CallingConventions.h>

namespace advbin {
inline constexpr const wchar_t* kWindowClass = L"QxAdvBinEngine";
inline constexpr const wchar_t* kWindowTitle = L"Advanced binarisation";
}  // namespace advbin

/// Engine parameters, 13 words. The values in brackets are the usual ones.
struct AdvbParameters {
    std::int32_t bitsPerSample;  ///< source depth; only 8 (8)
    std::int32_t switches[4];    ///< unused (1)
    std::int32_t reserved;       ///< (0)
    float sensitivity;           ///< unused: the engine finds the contrast of its strokes (0.1)
    float reserved2;             ///< (1.5)
    float window;                ///< unused: the windows follow the page at 300 dpi (21)
    std::int32_t paperLevel;     ///< levels at or above this are always white (245)
    std::int32_t minContrast;    ///< unused (25)
    std::int32_t reserved3[2];   ///< (64, 64)
};
static_assert(sizeof(AdvbParameters) == 52);

/// Source 8-bit grey and destination 1-bit (**1 = white**), both with lines padded to 4 bytes.
struct AdvbImagePair {
    const std::uint8_t* source;
    std::uint8_t* destination;
    std::int32_t width;
    std::int32_t height;
};
static_assert(sizeof(void*) != 4 || sizeof(AdvbImagePair) == 16);

extern "C" {

/// Answers a non-zero job, 0 when none can be made.
std::int32_t QX_CDECL StartADVBJOB32();
/// 0 on success; -1 for an unknown job or a null record.
int QX_CDECL SetADVBParameter32(std::int32_t job, const AdvbParameters* parameters);
/// Binarises one band; the job carries what later bands of the page need. 0 on success, -1 on a
/// bad record. Job 0 binarises with the usual parameters.
int QX_CDECL ADVBBinarize32(std::int32_t job, const AdvbImagePair* images);
int QX_CDECL EndADVBJOB32(std::int32_t job);
/// 0x0100: version 1.0.
int QX_CDECL ADVBVersion32();

}  // extern "C"
