/*
 * Lays out a device command as a row of typed fields in one byte buffer, with multi-byte numbers
 * stored high byte first. Build sizes the buffer, points each field at its place and writes the
 * defaults; from then on the fields' getters and setters work directly on the command's bytes.
 * Until a field has been placed, its getters return 0 and its setters do nothing. The command
 * keeps pointers to its fields and the fields point into its buffer, so both must live as long as
 * either is used. Dump prints the result to the trace.
 */
#include "sdk/Command.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "sdk/Trace.h"

namespace sdk {
namespace {

// For each possible mask, finds how far a value must be shifted to sit under it. Mask 0x1C has its
// lowest one at bit 2 and leaves a run of 7, so the answer is 2. Mask 0x14 leaves 5, which has a
// gap, and gets kNoShift.
constexpr std::array<std::int32_t, 256> BuildShiftTable() {
    std::array<std::int32_t, 256> table{};
    for (int mask = 0; mask < 256; ++mask) {
        table[mask] = kNoShift;
        if (mask == 0) continue;
        int shift = 0;
        while (((mask >> shift) & 1) == 0) ++shift;
        const int run = mask >> shift;
        // Adding 1 to an unbroken run of ones carries past all of them, so 7 & 8 is 0, while 5 & 6
        // is 4.
        if ((run & (run + 1)) == 0) table[mask] = shift;  // one unbroken run of ones
    }
    return table;
}

// Computed by the compiler, so there is no start-up cost and no initialisation order to mind.
constexpr std::array<std::int32_t, 256> kShifts = BuildShiftTable();

std::int32_t SizeOf(CMDType type) {
    switch (type) {
    case CMDType::Byte:
    case CMDType::Bitfield:
        return 1;
    case CMDType::Word:
        return 2;
    case CMDType::Bytes3:
        return 3;
    case CMDType::Dword:
        return 4;
    default:
        // Bits fields take no room of their own because they share the byte before them. Reserved
        // and Raw fields get their size through the other constructor.
        return 0;
    }
}

}  // namespace

// The 8-bit parameter cannot index past the 256 entries.
std::int32_t MaskShift(std::uint8_t mask) { return kShifts[mask]; }

SDKCmdFieldC::SDKCmdFieldC(CMDType type, const char* name, std::uint32_t def, std::uint8_t mask)
    : m_type(type), m_size(SizeOf(type)), m_mask(mask), m_name(name), m_default(def) {}

// For blocks of bytes with a size of their own; a negative size counts as 0. Only the pointer to
// the defaults is kept, so those bytes must still exist when WriteDefault runs, and there must be
// at least as many as the size says.
SDKCmdFieldC::SDKCmdFieldC(CMDType type, const char* name, std::int32_t size,
                           const std::uint8_t* defaults)
    : m_type(type),
      m_size(size < 0 ? 0 : size),
      m_mask(0),
      m_name(name),
      m_defaultBytes(defaults) {}

// Fills from the last byte backwards, so 0x1234 in two bytes becomes 12 34. Higher bits that do
// not fit are dropped. The width comes from the setter and not from m_size, so the setter used
// must match the field's type.
void SDKCmdFieldC::PutBigEndian(std::uint32_t value, int bytes) {
    if (!m_data) return;
    for (int i = bytes - 1; i >= 0; --i) {
        m_data[i] = static_cast<std::uint8_t>(value & 0xFF);
        value >>= 8;
    }
}

std::uint32_t SDKCmdFieldC::GetBigEndian(int bytes) const {
    if (!m_data) return 0;
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | m_data[i];
    return value;
}

std::uint8_t SDKCmdFieldC::GetByte() const { return static_cast<std::uint8_t>(GetBigEndian(1)); }
void SDKCmdFieldC::SetByte(std::uint32_t value) { PutBigEndian(value, 1); }
std::uint32_t SDKCmdFieldC::GetWord() const { return GetBigEndian(2); }
void SDKCmdFieldC::SetWord(std::uint32_t value) { PutBigEndian(value, 2); }
std::uint32_t SDKCmdFieldC::Get3Bytes() const { return GetBigEndian(3); }
void SDKCmdFieldC::Set3Bytes(std::uint32_t value) { PutBigEndian(value, 3); }
std::uint32_t SDKCmdFieldC::GetDword() const { return GetBigEndian(4); }
void SDKCmdFieldC::SetDword(std::uint32_t value) { PutBigEndian(value, 4); }

std::uint32_t SDKCmdFieldC::GetBits() const {
    if (!m_data || m_mask == 0) return 0;
    // With mask 0x1C, a byte of 0xB4 gives 0x14 after masking and 5 after the shift. The zero-mask
    // test above matters because Build clears unusable masks, for which no valid shift exists.
    return static_cast<std::uint32_t>((*m_data & m_mask) >> MaskShift(m_mask));
}

void SDKCmdFieldC::SetBits(std::uint32_t value) {
    if (!m_data || m_mask == 0) return;
    // Masking after the shift protects the neighbouring bits from a value that is too large: under
    // mask 0x1C, 9 becomes 0x24 and is cut to 0x04. A value of 5 written to a byte of 0xFF gives
    // 0xF7.
    const auto placed = static_cast<std::uint8_t>((value << MaskShift(m_mask)) & m_mask);
    *m_data = static_cast<std::uint8_t>((*m_data & ~m_mask) | placed);
}

void SDKCmdFieldC::WriteDefault() {
    switch (m_type) {
    case CMDType::Byte:
        SetByte(m_default);
        break;
    case CMDType::Word:
        SetWord(m_default);
        break;
    case CMDType::Bytes3:
        Set3Bytes(m_default);
        break;
    case CMDType::Dword:
        SetDword(m_default);
        break;
    case CMDType::Bitfield:
        // Clears the shared byte, including the bits of the fields laid over it. It must therefore
        // come before their defaults, which the order of fields in Build ensures.
        if (m_data) *m_data = 0;
        break;
    case CMDType::Bits:
        SetBits(m_default);
        break;
    case CMDType::Reserved:
    case CMDType::Raw:
        // Without given bytes the block is filled with zeros. An unplaced or empty field is left
        // out because it has no memory to write to.
        if (!m_data || m_size == 0) break;
        if (m_defaultBytes) {
            std::memcpy(m_data, m_defaultBytes, static_cast<std::size_t>(m_size));
        } else {
            std::memset(m_data, 0, static_cast<std::size_t>(m_size));
        }
        break;
    default:
        break;
    }
}

std::int64_t SDKCmdFieldC::Value() const {
    switch (m_type) {
    case CMDType::Byte:
        return GetByte();
    case CMDType::Word:
        return GetWord();
    case CMDType::Bytes3:
        return Get3Bytes();
    case CMDType::Dword:
        // Shown as a signed number, so FFFFFFFF reads as -1. The kinds not listed here have no
        // single value and give 0.
        return static_cast<std::int32_t>(GetDword());
    case CMDType::Bits:
        return GetBits();
    default:
        return 0;
    }
}

// Places the fields in the order given. A byte, a bit field, two Bits fields and a word get
// offsets 0, 1, 1, 1 and 2 in a buffer of 4 bytes. A mask with gaps or without ones does not stop
// the work: that field is disabled, the others are set up as usual, and the answer is kNoShift.
std::int32_t SDKCmdC::Build(const char* name, std::initializer_list<SDKCmdFieldC*> fields) {
    m_name = name ? name : "";
    m_fields.assign(fields.begin(), fields.end());
    std::size_t total = 0;
    for (const SDKCmdFieldC* field : m_fields) total += static_cast<std::size_t>(field->m_size);
    // The buffer gets its full size before any address is taken, because growing it later could
    // move it and leave the fields pointing at freed memory.
    m_buffer.assign(total, 0);
    std::int32_t answer = 0;
    std::size_t position = 0;
    for (SDKCmdFieldC* field : m_fields) {
        if (field->m_type == CMDType::Bits) {
            if (MaskShift(field->m_mask) == kNoShift) {
                field->m_mask = 0;
                answer = kNoShift;
            }
            // The bits live in the byte before the field's place; a first field has none.
            field->m_data = position > 0 ? m_buffer.data() + position - 1 : nullptr;
        } else {
            field->m_data = field->m_size > 0 ? m_buffer.data() + position : nullptr;
        }
        // Defaults go in field by field, so a Bits default is written after the byte it shares has
        // been cleared.
        field->WriteDefault();
        position += static_cast<std::size_t>(field->m_size);
    }
    return answer;
}

// Reports an unusable mask only in the trace; the caller gets no sign of it and the command
// remains usable.
void SDKCmdC::Init(const char* name, std::initializer_list<SDKCmdFieldC*> fields) {
    if (Build(name, fields) == kNoShift)
        SDK_TRACE(0, "WARNING: Problem initializing CMD %s\n", m_name);
}

namespace {

/// The width of a dump line's first columns (offset, size, name, decimal value), under which the
/// lines that go on with a field's bytes start.
constexpr std::size_t kColumnsWidth = 47;
constexpr std::int32_t kBytesPerLine = 4;

/// A field's first columns: its offset, its size or kind, its name and its value.
std::string FieldColumns(const SDKCmdFieldC& field, std::int32_t offset) {
    // snprintf cuts text that does not fit, so a very long field name shortens the line and does
    // not overrun the buffer.
    char text[128];
    const int value = static_cast<int>(field.Value());
    const auto plain = [&](const char* kind, std::int32_t at) {
        std::snprintf(text, sizeof text, "%-3d %-5s %-25s %-10d ", at, kind, field.Name(), value);
    };
    switch (field.Type()) {
    case CMDType::Byte:
        plain("byte", offset);
        break;
    case CMDType::Word:
        plain("word", offset);
        break;
    case CMDType::Bytes3:
        plain("3", offset);
        break;
    case CMDType::Dword:
        plain("dword", offset);
        break;
    case CMDType::Bits:
        plain("bit", offset - 1);  // the bits belong to the bit field's byte before them
        break;
    case CMDType::Bitfield:
        std::snprintf(text, sizeof text, "%-3d btfld %-25s %-10s ", offset, "", "");
        break;
    case CMDType::Reserved:
    case CMDType::Raw:
        std::snprintf(text, sizeof text, "%-3d %-3d   %-25s %10s ", offset, field.Size(),
                      field.Name(), "");
        break;
    default:
        std::snprintf(text, sizeof text, "Warning: CMDType not recognized");
        break;
    }
    return text;
}

/// Four of a field's bytes from `start` in hex, then as text ('%' doubled for the trace's format).
void AppendBytes(std::string& line, const std::uint8_t* bytes, std::int32_t size,
                 std::int32_t start) {
    std::string chars;
    for (std::int32_t i = start; i < start + kBytesPerLine; ++i) {
        if (i >= size) {
            // A missing byte takes the same three characters as a printed one, so the text column
            // stays aligned: the last line of a 6-byte field has two bytes and then six spaces.
            line += "   ";
            continue;
        }
        char hex[8];
        std::snprintf(hex, sizeof hex, "%02x ", bytes[i]);
        line += hex;
        const std::uint8_t c = bytes[i];
        if (c == '%')
            chars += "%%";
        else
            chars += (c >= 0x20 && c <= 0x7F) ? static_cast<char>(c) : '.';
    }
    line += chars;
}

}  // namespace

void SDKCmdC::Dump(std::int32_t category) const {
    // Leaves before any formatting, so a dump costs next to nothing while its category is off.
    if (!TraceOn(category)) return;
    static const char kRule[] =
        "--- ----- ------------------------- ---------- ----------- -----\n";
    SDKPrintf(category, "Dump of \"%s\" (%d bytes):\n", m_name, GetSize());
    SDKPrintf(category, "Off Size  Name                      Decimal    Bytes       Ascii\n");
    SDKPrintf(category, "%s", kRule);
    std::int32_t offset = 0;
    for (const SDKCmdFieldC* field : m_fields) {
        std::string line = FieldColumns(*field, offset);
        // Bits fields show only their value, because their byte has already been printed with the
        // bit field before them.
        if (field->Type() != CMDType::Bits && field->Data()) {
            for (std::int32_t start = 0; start < field->Size(); start += kBytesPerLine) {
                // The first four bytes share the line of the field's columns, and each further
                // group first sends out the line before it. A field of 10 bytes takes three lines,
                // starting at bytes 0, 4 and 8.
                if (start > 0) {
                    SDKPrintf(category, "%s\n", line.c_str());
                    line.assign(kColumnsWidth, ' ');
                }
                AppendBytes(line, field->Data(), field->Size(), start);
            }
        }
        // Prints what is still pending: the last group of bytes, or the bare columns of a field
        // without any.
        SDKPrintf(category, "%s\n", line.c_str());
        offset += field->Size();
    }
    SDKPrintf(category, "%s", kRule);
}

}  // namespace sdk
