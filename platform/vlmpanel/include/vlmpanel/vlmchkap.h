#pragma once
// vlmchkap.dll: the maker's check of the host application. Every entry is __stdcall.

#include <windows.h>

#include <cstdint>

struct ApplicationInformation {
    std::uint32_t size;  ///< 588
    std::uint32_t zero;
    std::uint8_t data[580];  ///< the library's own
};
static_assert(sizeof(ApplicationInformation) == 588);

extern "C" {
int WINAPI GetApplicationInformationA(ApplicationInformation* information);
int WINAPI SetMultiStreamApp(int value);
int WINAPI SetBatchSepApp(int value);
}  // extern "C"
