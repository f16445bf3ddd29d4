#include "CFilter/JpegDecoder.h"

#include "VlmClassLib/DriverLog.h"
#include "VlmClassLib/ImageRecord.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace vlm {
namespace {

constexpr std::uint32_t kOutputLimit = 0x500000;

// A complete baseline image of 8 x 8 pixels that stands in for a page whose header block carries
// no JPEG data of its own.
constexpr std::array<std::uint8_t, 285> kSubstituteStream = {
    0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10, 0x4a, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x01, 0x00, 0xc8,
    0x00, 0xc8, 0x00, 0x00, 0xff, 0xdb, 0x00, 0x43, 0x00, 0x08, 0x06, 0x06, 0x07, 0x06, 0x05, 0x08,
    0x07, 0x07, 0x07, 0x09, 0x09, 0x08, 0x0a, 0x0c, 0x14, 0x0d, 0x0c, 0x0b, 0x0b, 0x0c, 0x19, 0x12,
    0x13, 0x0f, 0x14, 0x1d, 0x1a, 0x1f, 0x1e, 0x1d, 0x1a, 0x1c, 0x1c, 0x20, 0x24, 0x2e, 0x27, 0x20,
    0x22, 0x2c, 0x23, 0x1c, 0x1c, 0x28, 0x37, 0x29, 0x2c, 0x30, 0x31, 0x34, 0x34, 0x34, 0x1f, 0x27,
    0x39, 0x3d, 0x38, 0x32, 0x3c, 0x2e, 0x33, 0x34, 0x32, 0xff, 0xdb, 0x00, 0x43, 0x01, 0x09, 0x09,
    0x09, 0x0c, 0x0b, 0x0c, 0x18, 0x0d, 0x0d, 0x18, 0x32, 0x21, 0x1c, 0x21, 0x32, 0x32, 0x32, 0x32,
    0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32,
    0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32,
    0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0xff, 0xc0,
    0x00, 0x11, 0x08, 0x00, 0x08, 0x00, 0x08, 0x03, 0x01, 0x22, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11,
    0x01, 0xff, 0xc4, 0x00, 0x15, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0xff, 0xc4, 0x00, 0x14, 0x10, 0x01, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0xc4,
    0x00, 0x14, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0xff, 0xc4, 0x00, 0x14, 0x11, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0xda, 0x00, 0x0c, 0x03, 0x01,
    0x00, 0x02, 0x11, 0x03, 0x11, 0x00, 0x3f, 0x00, 0x9f, 0xc0, 0x07, 0xff, 0xd9};

}  // namespace

CJpegDecoder::CJpegDecoder() : CFilter("VlmJpgDC.dll") {
    TraceConstructed();
    m_result.lSize = kImgInfoSize;
    m_output.SetMemoryLimit(kOutputLimit);
    auto create = Bind<decltype(&CreateJpgDCClassObject)>("CreateJpgDCClassObject");
    m_decoder = create();
    if (!m_decoder) {
        DriverLogF("%s(%d) : throw %d", "CFilter", 1493, kErrNoMemory);
        throw kErrNoMemory;
    }
    RegisterCallback(0);
}

const std::uint8_t* JpegSubstituteStream(std::size_t* size) {
    if (size) *size = kSubstituteStream.size();
    return kSubstituteStream.data();
}

CJpegDecoder::~CJpegDecoder() {
    if (m_decoder) m_decoder->Release();
    delete m_pDecoded;
    TraceDestroyed();
}

CImageInfo* CJpegDecoder::TakeImage() {
    CImageInfo* image = m_pDecoded;
    m_pDecoded = nullptr;
    return image;
}

int CJpegDecoder::RegisterCallback(std::int32_t mode) {
    m_callback = JpgDCCallback{&CJpegDecoder::Callback, this, mode};
    return m_decoder->SetCallback(&m_callback);
}

int QX_CDECL CJpegDecoder::Callback(void* context, int event, void* address, std::uint32_t length) {
    auto* self = static_cast<CJpegDecoder*>(context);
    try {
        return self->Dispatch(event, address, length);
    } catch (int code) {
        self->m_pendingError = code;
        return code;
    } catch (...) {
        self->m_pendingError = kErrSoftware;
        return kErrSoftware;
    }
}

int CJpegDecoder::Dispatch(int event, void* address, std::uint32_t length) {
    switch (event) {
    case jpgdc::kEventImageInfo:
        return OnImageInfo(address);
    case jpgdc::kEventProgress:
        return OnProgress(address, length);
    case jpgdc::kEventOutputInfo:
        if (m_bPreset && address) std::memcpy(address, &m_preset, sizeof m_preset);
        return OnOutputInfo(address);
    case jpgdc::kEventData:
        return OnData(address, length);
    default:
        return event;
    }
}

int CJpegDecoder::OnImageInfo(const void* record) {
    if (record) std::memcpy(&m_result, record, sizeof m_result);
    m_progress = 0;
    return 0;
}

int CJpegDecoder::OnProgress(const void*, std::uint32_t) {
    ++m_progress;
    return 0;
}

int CJpegDecoder::OnOutputInfo(void*) { return 0; }

int CJpegDecoder::OnData(const void* address, std::uint32_t length) {
    if (!m_bDiscard && address && length) m_output.Write(address, length);
    return 0;
}

int CJpegDecoder::Feed(const void* data, std::uint32_t length) {
    m_pendingError = 0;
    const int result = m_decoder->PutData(data, length);
    if (m_pendingError) throw m_pendingError;
    return result;
}

int CJpegDecoder::PutData(const void* data, std::uint32_t length) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (!bytes || length < 2 || bytes[0] != 0xFF || bytes[1] != 0xFF) return Feed(data, length);

    // A header block: its data must lie behind the header and inside the block.
    if (length < sizeof(JpegHeaderBlock)) throw kErrSoftware;
    JpegHeaderBlock header;
    std::memcpy(&header, bytes, sizeof header);
    if (header.dataOffset < sizeof header || header.dataOffset > header.dataEnd ||
        header.dataEnd > length)
        throw kErrSoftware;
    IMGINFO preset{};
    std::memcpy(&preset, header.record, sizeof header.record);
    // The page's pixels follow the JPEG data, and every line that the description claims must be
    // there: the page steps and the encoder read them all.
    const std::uint32_t pixels = length - header.dataEnd;
    const std::uint64_t lineBytes =
        std::uint64_t{preset.lSync} * (preset.lRGBOrder == LINE_ORDER ? preset.lSpp : 1u);
    if (lineBytes * preset.lHeight > pixels) throw kErrSoftware;
    preset.lpBuffer = const_cast<std::uint8_t*>(bytes + header.dataEnd);
    preset.lBufferSize = std::min<std::uint32_t>(preset.lBufferSize, pixels);
    m_preset = preset;
    m_bPreset = 1;
    if (header.dataOffset == header.dataEnd) {
        return Feed(kSubstituteStream.data(), static_cast<std::uint32_t>(kSubstituteStream.size()));
    }
    return Feed(bytes + header.dataOffset, header.dataEnd - header.dataOffset);
}

}  // namespace vlm
