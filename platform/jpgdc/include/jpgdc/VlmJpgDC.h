#pragma once
// VlmJpgDC.dll: a JPEG decoder object that is fed a stream piece by piece, reports the decoded
// page through a callback and then encodes the page again. The one export is cdecl; the object's
// operations are stdcall.
//
// Events of the callback, in this order for each page of a complete stream:
// - kEventImageInfo: `address` is an IMGINFO (52 bytes) of the decoded page, 8 bits per sample,
//   1 or 3 samples in pixel order;
// - kEventProgress: once per decoded line, with the line and its bytes;
// - kEventOutputInfo: `address` is the IMGINFO of the decoded page in the library's buffer; the
//   callee may change it to point at another image, which is then the one encoded;
// - kEventData: one or more times, the encoded JPEG bytes (with callback mode 1 only).
// The callback answers 0 to go on.

#include <cstdint>

#include <common/CallingConventions.h>
#include <vlmip/vlmip.h>

namespace jpgdc {
inline constexpr int kEventImageInfo = 1;
inline constexpr int kEventProgress = 2;
inline constexpr int kEventOutputInfo = 3;
inline constexpr int kEventData = 4;
}  // namespace jpgdc

using JpgDCCallbackProc = int(QX_CDECL*)(void* context, int event, void* address,
                                         std::uint32_t length);

struct JpgDCCallback {
    JpgDCCallbackProc callback;
    void* context;
    std::int32_t mode;  ///< 0: decode only; 1: decode, then encode the output page again
};
static_assert(sizeof(void*) != 4 || sizeof(JpgDCCallback) == 12);

/// The decoder object; operations in slot order.
struct IJpgDecoder {
    virtual int QX_STDCALL Release() = 0;
    virtual int QX_STDCALL SetCallback(const JpgDCCallback* callback) = 0;
    virtual int QX_STDCALL Reserved3() = 0;
    virtual int QX_STDCALL Reserved4() = 0;
    /// Takes the next piece of the stream; the page is decoded when its end arrives. 0 on
    /// success, non-zero for a broken stream or when the callback stopped it.
    virtual int QX_STDCALL PutData(const void* data, std::uint32_t length) = 0;
};

extern "C" {

/// A new decoder object, or null.
IJpgDecoder* QX_CDECL CreateJpgDCClassObject();

}  // extern "C"
