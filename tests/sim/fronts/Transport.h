#pragma once
// The three ways a host reaches the simulated scanner, behind one call: the still-image escape in
// its native and packed forms, and ASPI. Tests speak only the wire through them.

#include <windows.h>

#include <sti.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace simtest {

struct Exchange {
    std::uint32_t status = 0;  // 1 good, 4 check condition, else the transport's failure
    std::vector<std::uint8_t> data;
    std::vector<std::uint8_t> sense;  // after a check condition, as the transport fetched it
    HRESULT result = S_OK;
};

/// Runs one command: `direction` 0 none, 1 in (`length` bytes), 2 out (`data`).
using Transport =
    std::function<Exchange(const std::vector<std::uint8_t>& cdb, int direction, std::size_t length,
                           const std::vector<std::uint8_t>& data)>;

/// The still-image library of the stage, loaded by its bare name.
class StillImage {
public:
    StillImage();
    ~StillImage();
    bool Ok() const { return m_device != nullptr; }
    const std::string& Error() const { return m_error; }
    IStillImageW* Sti() const { return m_sti; }
    IStiDevice* Device() const { return m_device; }
    Transport Packed();
#ifndef _WIN64
    Transport Native();
#endif

private:
    HMODULE m_library = nullptr;
    IStillImageW* m_sti = nullptr;
    IStiDevice* m_device = nullptr;
    std::string m_error;
};

#ifndef _WIN64
/// wnaspi32.dll of the stage, target 3 on adapter 0.
class Aspi {
public:
    Aspi();
    ~Aspi();
    bool Ok() const { return m_send != nullptr; }
    Transport Target(int target = 3);
    DWORD (*m_support)() = nullptr;
    DWORD (*m_send)(void*) = nullptr;

private:
    HMODULE m_library = nullptr;
};
#endif

/// Scans one page through `t` as the virtual scanner would and answers its raw bytes.
std::vector<std::uint8_t> ScanOnePage(const Transport& t, int dpi, bool colour, int bits,
                                      bool duplex);

}  // namespace simtest
