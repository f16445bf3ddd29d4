#pragma once
// The maker's JPEG decompressor: one decoder object per page, fed piece by piece, reporting through
// a callback. The decoded data collects in a page store (5 MB in memory, then its file). An error
// thrown by an event handler stops the decoder and is thrown again by PutData.

#include "CFilter/Filter.h"
#include "VlmClassLib/Buffers.h"

#include "jpgdc/VlmJpgDC.h"

#include <cstdint>

namespace vlm {

/// The driver's header block ahead of a page's JPEG data.
#pragma pack(push, 2)
struct JpegHeaderBlock {
    std::uint8_t mark[2];  ///< 0xFF 0xFF
    std::uint32_t dataOffset;
    std::uint32_t dataEnd;
    std::uint8_t record[52];  ///< the page's image record
};
#pragma pack(pop)
static_assert(sizeof(JpegHeaderBlock) == 62);

/// The built-in baseline JPEG of 8 x 8 pixels that stands in for a header block without data, and
/// from which blank JPEG pages are made; `size` gets its length.
const std::uint8_t* JpegSubstituteStream(std::size_t* size);

class CJpegDecoder : public CFilter {
public:
    CJpegDecoder();
    ~CJpegDecoder() override;
    const char* GetClassName() const override { return "CJpegDecoder"; }

    /// Feeds one piece; answers the decoder's result.
    int PutData(const void* data, std::uint32_t length);
    /// Hands the callback record with `mode` to the decoder.
    int RegisterCallback(std::int32_t mode);

    virtual int OnImageInfo(const void* record);
    virtual int OnProgress(const void* address, std::uint32_t length);
    virtual int OnOutputInfo(void* record);
    virtual int OnData(const void* address, std::uint32_t length);

    /// The decoded image that a subclass made, handed over once (then null); the caller owns it.
    CImageInfo* TakeImage();

    const IMGINFO& GetResult() const { return m_result; }
    CLargeBuffer& GetOutput() { return m_output; }
    void SetDiscard(bool discard) { m_bDiscard = discard; }
    std::int32_t GetProgressCount() const { return m_progress; }

protected:
    /// A decoded image not yet taken; deleted with the decoder.
    CImageInfo* m_pDecoded = nullptr;

private:
    static int QX_CDECL Callback(void* context, int event, void* address, std::uint32_t length);
    int Dispatch(int event, void* address, std::uint32_t length);
    int Feed(const void* data, std::uint32_t length);

    IMGINFO m_result{};
    CLargeBuffer m_output;
    bool m_bDiscard = false;
    std::int32_t m_progress = 0;
    IJpgDecoder* m_decoder = nullptr;
    JpgDCCallback m_callback{};
    std::uint8_t m_bPreset = 0;
    IMGINFO m_preset{};
    int m_pendingError = 0;
};

}  // namespace vlm
