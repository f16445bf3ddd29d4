#pragma once
// What the image classes need of the system, kept apart so that the pixel code also builds on the
// build machine: page memory, the allocation retry policy, the "No Code Here" box. A test may
// replace the memory size, the pause and the box.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace vlm {

/// Committed read-write pages, zero-filled; null when the system has none. A large block that is
/// freed is kept for the next request of about its size (a page's images come and go several
/// times a page, and fresh pages are faulted in and zeroed by the system every time), within
/// kKeptPageBytes in all.
void* AllocatePages(std::size_t bytes) noexcept;
/// The same, except that the bytes hold whatever they held: for a caller that writes every byte
/// that is read afterwards.
void* AllocateUnfilledPages(std::size_t bytes) noexcept;
/// Gives back what AllocatePages or AllocateUnfilledPages gave; null is ignored.
void FreePages(void* block) noexcept;
/// Frees the blocks kept for later; what is still in use is freed or kept when it comes back.
void ReleaseKeptPages() noexcept;
/// Bytes of page blocks kept for later at the moment.
std::size_t KeptPageBytes() noexcept;

/// Blocks of at least this many bytes are kept when freed...
constexpr std::size_t kKeptPageMinimum = 0x80000;
/// ...at most this many bytes in all: four colour A4 pages at 300 dpi, the held page and its
/// straightened image of each side.
constexpr std::size_t kKeptPageBytes = 0x7000000;

void* AllocateHeap(std::size_t bytes) noexcept;
void FreeHeap(void* block) noexcept;

constexpr std::uint32_t kRetryPauseMs = 5000;

/// Attempts for a machine of `megabytes` of physical memory: 12 below 128 MB, falling by 6 per
/// 1920 MB above, at least 3.
int RetryAttemptsFor(std::uint64_t megabytes) noexcept;

/// The attempts of an out-of-memory retry loop on this machine (3 to 12); `pause` receives the
/// milliseconds to wait between two of them.
int GetMemoryRetryCount(int* pause);

/// Waits `pauseMs` between two attempts and writes `text` to the debugger output.
void RetryPause(std::uint32_t pauseMs, const char* text);

/// Physical memory in bytes; replaceable for tests (an empty function puts the system's back).
std::uint64_t PhysicalMemoryBytes();
void SetPhysicalMemoryFn(std::function<std::uint64_t()> fn);
void SetRetryPauseFn(std::function<void(std::uint32_t ms)> fn);

/// The box of an image operation that meets a depth or layout it does not handle:
/// "No Code Here %s : %d" with the source name and a line.
void NoCodeHere(const char* file, int line);
/// A message box without caption of the image classes; replaceable for tests.
void ShowImageBox(const char* text);
void SetImageBoxFn(std::function<void(const char* text)> fn);

/// Whole files, for the image dumps. Writing answers false when the file cannot be created or not
/// every byte was written; reading answers false when the file cannot be opened or read.
bool WriteWholeFile(const char* path, const std::uint8_t* data, std::size_t size);
bool ReadWholeFile(const char* path, std::vector<std::uint8_t>& out);

/// A debug assertion: writes a log line and goes on.
void DebugAssert(bool condition, const char* text);
void SetDebugAssertFn(std::function<void(const char* text)> fn);

/// Text for the debugger output.
void DebugOutput(const char* text);

}  // namespace vlm
