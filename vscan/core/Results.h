#pragma once
// What the library's entries and its stages answer besides 0 (success), -1 (a callback, reader
// or handler that is missing, or a failed copy) and a device failure passed through unchanged.

namespace vscan {

/// No command block, an operation that is not emulated, or a block, page or record that cannot
/// be taken over.
inline constexpr int kNotHandled = -4996;
/// An unexpected exception, or a worker that cannot be created.
inline constexpr int kInternalError = -4997;
/// A null command block, data or buffer pointer.
inline constexpr int kNullPointer = -4998;
/// Check condition: the emulated scanner's sense data are ready for GetSenseData.
inline constexpr int kCheckCondition = -4999;
/// No further page: the batch ended without error. It reaches only the error callback.
inline constexpr int kNoFurtherPage = -5000;

}  // namespace vscan
