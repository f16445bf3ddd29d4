#pragma once
// Readable names of TWAIN codes for the triplet trace. Portable: no Windows header.

#include <cstdint>
#include <string>

namespace lmr {

/// "/ DAT_CAPABILITY", or "/ %d" for a data type without a name.
std::string DataTypeLabel(std::uint16_t dat);
/// "/ MSG_GET", or "/ %d" for a message without a name.
std::string MessageLabel(std::uint16_t msg);
/// "// ---ICAP_XRESOLUTION", "// ---CCAP_VLM_DROPOUT", or "// ---%d".
std::string CapabilityLabel(std::uint16_t cap);
/// "TWRC_SUCCESS" .. "TWRC_ENDOFLIST"; null for other codes.
const char* ReturnCodeName(std::uint16_t code);

}  // namespace lmr
