/*
 * Picks an OCR language number from a Windows language identifier by its primary language, with
 * the sublanguage consulted for Chinese alone and English for every language without a case.
 */
#include "jobstore/OcrLanguage.h"

namespace jobstore {
namespace {

enum PrimaryLanguage : unsigned {
    kChinese = 0x04,
    kGerman = 0x07,
    kSpanish = 0x0A,
    kFrench = 0x0C,
    kItalian = 0x10,
    kJapanese = 0x11,
    kDutch = 0x13,
};

enum OcrLanguage : std::int32_t {
    kEnglish = 1,
    kJapaneseEnglish = 2,
    kSpanishOcr = 3,
    kFrenchOcr = 4,
    kGermanOcr = 5,
    kItaly = 6,
    kDutchOcr = 7,
    kChineseSimplified = 8,
    kChineseTraditional = 9,
};

}  // namespace

std::int32_t OcrLanguageFromLanguageId(std::uint16_t language) {
    // The low 10 bits are the primary language and the rest the sublanguage: 0x0C04 splits into
    // 0x04 and 3, which gives kChineseTraditional.
    const unsigned primary = language & 0x3FFu;
    const unsigned sub = language >> 10;
    switch (primary) {
    case kChinese:
        return (sub == 1 || sub == 3) ? kChineseTraditional
                                      : kChineseSimplified;  // Taiwan, Hong Kong
    case kGerman:
        return kGermanOcr;
    case kSpanish:
        return kSpanishOcr;
    case kFrench:
        return kFrenchOcr;
    case kItalian:
        return kItaly;
    case kJapanese:
        return kJapaneseEnglish;
    case kDutch:
        return kDutchOcr;
    default:
        return kEnglish;
    }
}

}  // namespace jobstore
