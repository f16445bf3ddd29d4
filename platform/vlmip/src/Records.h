#pragma once
// What every entry of the library shares: reading IMGINFO records into image descriptions with
// their checks, the last error of the calling thread, and the table of handles that keep state
// between the calls of one page.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "imaging/Image.h"
#include "vlmip/vlmip.h"

namespace vlmip {

void SetLastError(std::uint32_t code);
std::uint32_t LastError();

/// The description of a record, or empty (and the last error set) when the record is null, too
/// small, of a depth not listed in the header, its lines shorter than its width, or its buffer null
/// or smaller than its lines. An image of height 0 may have no buffer.
std::optional<qx::imaging::ImageRef> ReadImage(const IMGINFO* info);

/// True when the record at `size` is there and says it is at least `bytes` long.
inline bool HasRecord(const void* record, std::uint32_t bytes) {
    return record != nullptr && *static_cast<const std::uint32_t*>(record) >= bytes;
}

/// Runs an entry: a thrown out-of-memory becomes kErrorNoMemory and `onError`; success clears
/// the last error when the entry did not set one.
template <typename R, typename F>
R Entry(R onError, F&& work) noexcept {
    try {
        SetLastError(kErrorNone);
        return work();
    } catch (const std::bad_alloc&) {
        SetLastError(kErrorNoMemory);
    } catch (...) {
        SetLastError(kErrorBadParameter);
    }
    return onError;
}

/// Marks a failure for IpGetLastError and answers `result`.
template <typename R>
R Fail(R result, std::uint32_t code = kErrorBadParameter) {
    SetLastError(code);
    return result;
}

/// State that lives between the calls of one page.
struct HandleState {
    virtual ~HandleState() = default;
};

/// Handles are small numbers, never addresses, so that a stale or foreign word finds nothing.
class Handles {
public:
    static Handles& Instance();
    std::int32_t Add(std::unique_ptr<HandleState> state);
    /// The state of `handle` when it is a T, else null.
    template <typename T>
    T* Find(std::int32_t handle) {
        std::lock_guard lock(m_mutex);
        const auto it = m_states.find(handle);
        return it == m_states.end() ? nullptr : dynamic_cast<T*>(it->second.get());
    }
    void Remove(std::int32_t handle);

private:
    std::mutex m_mutex;
    std::map<std::int32_t, std::unique_ptr<HandleState>> m_states;
    std::int32_t m_next = 1;
};

/// Releases the handle in `word` and clears it; nothing when it is 0 or unknown.
void ReleaseHandle(std::int32_t& word);

}  // namespace vlmip
