// System services of the image classes on the build machine, where their tests run natively.

#include "VlmClassLib/Platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vlm {

void* SystemPages(std::size_t bytes) noexcept { return std::calloc(bytes ? bytes : 1, 1); }
void FreeSystemPages(void* block) noexcept { std::free(block); }
void* AllocateHeap(std::size_t bytes) noexcept { return std::malloc(bytes ? bytes : 1); }
void FreeHeap(void* block) noexcept { std::free(block); }

std::uint64_t SystemPhysicalMemoryBytes() { return std::uint64_t{4096} << 20; }
void SystemPause(std::uint32_t) {}
void SystemImageBox(const char* text) { std::fprintf(stderr, "box: %s\n", text); }
void DebugOutput(const char*) {}

bool WriteWholeFile(const char* path, const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

bool ReadWholeFile(const char* path, std::vector<std::uint8_t>& out) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    out.clear();
    std::uint8_t chunk[65536];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        out.insert(out.end(), chunk, chunk + n);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

}  // namespace vlm
