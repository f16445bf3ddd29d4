#include "Records.h"

#include <new>

namespace vlmip {
namespace {
thread_local std::uint32_t t_lastError = kErrorNone;
}

void SetLastError(std::uint32_t code) { t_lastError = code; }
std::uint32_t LastError() { return t_lastError; }

std::optional<qx::imaging::ImageRef> ReadImage(const IMGINFO* info) {
    using qx::imaging::ImageRef;
    using qx::imaging::SampleOrder;
    if (info == nullptr || info->lSize < sizeof(IMGINFO))
        return Fail(std::optional<ImageRef>{}, kErrorBadImage);
    const bool depthOk = info->lBps == 1 || info->lBps == 8 || info->lBps == 12 || info->lBps == 16;
    const bool samplesOk = info->lSpp == 1 || info->lSpp == 3;
    if (!depthOk || !samplesOk || info->lRGBOrder > kLineOrder || info->lWidth > 0x100000 ||
        info->lHeight > 0x1000000 || info->lSync > 0x4000000) {
        return Fail(std::optional<ImageRef>{}, kErrorBadImage);
    }
    ImageRef image;
    image.data = info->lpBuffer;
    image.width = static_cast<int>(info->lWidth);
    image.height = static_cast<int>(info->lHeight);
    image.sync = static_cast<std::ptrdiff_t>(info->lSync);
    image.bps = static_cast<int>(info->lBps);
    image.spp = static_cast<int>(info->lSpp);
    image.order =
        info->lRGBOrder == kLineOrder && info->lSpp == 3 ? SampleOrder::Line : SampleOrder::Pixel;
    image.xResolution = static_cast<int>(info->lXResolution);
    image.yResolution = static_cast<int>(info->lYResolution);
    if (image.height == 0 || image.width == 0) return image;
    const std::size_t rowBytes = image.RowBytes();
    const std::size_t needed = static_cast<std::size_t>(image.LineBytes()) * (image.height - 1) +
                               static_cast<std::size_t>(image.sync) * (image.Planes() - 1) +
                               rowBytes;
    if (image.data == nullptr || static_cast<std::size_t>(image.sync) < rowBytes ||
        (info->lBufferSize != 0 && info->lBufferSize < needed)) {
        return Fail(std::optional<ImageRef>{}, kErrorBadImage);
    }
    return image;
}

Handles& Handles::Instance() {
    static Handles handles;
    return handles;
}

std::int32_t Handles::Add(std::unique_ptr<HandleState> state) {
    std::lock_guard lock(m_mutex);
    while (m_next <= 0 || m_states.count(m_next)) m_next = m_next <= 0 ? 1 : m_next + 1;
    const std::int32_t handle = m_next++;
    m_states[handle] = std::move(state);
    return handle;
}

void Handles::Remove(std::int32_t handle) {
    std::unique_ptr<HandleState> gone;  // destroyed outside the lock
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_states.find(handle);
        if (it == m_states.end()) return;
        gone = std::move(it->second);
        m_states.erase(it);
    }
}

void ReleaseHandle(std::int32_t& word) {
    if (word != 0) Handles::Instance().Remove(word);
    word = 0;
}

}  // namespace vlmip
