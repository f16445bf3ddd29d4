#pragma once
// The default OCR language of a job's PDF, chosen by the user's language.

#include <cstdint>

namespace jobstore {

/// The OCRLANGUAGE_ID for a Windows language identifier: its low 10 bits are the primary language,
/// bits 10 to 15 the sublanguage.
std::int32_t OcrLanguageFromLanguageId(std::uint16_t language);

}  // namespace jobstore
