#pragma once
// The run time's general texts for ISIS error codes.

#include <cstdint>

namespace isis {

/// The ISIS error of a plain code (a negative 16-bit value) or of a packed one (the error in the
/// high word, a driver's identity in the low word).
std::int16_t ErrorOfCode(std::int32_t code);

/// True for the detail form of a code, 0xFF800000 | word, which has no general text.
bool IsDetailCode(std::int32_t code);

/// The general text of an error; a generic text for codes without one of their own.
const char* GeneralErrorText(std::int16_t error);

}  // namespace isis
