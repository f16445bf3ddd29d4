#pragma once
// Command templates: a SCSI command block or data block as named fields laid end to end into one
// big-endian byte buffer. A template class declares its fields as members and hands them to Build
// in order; Build places them and writes their defaults.
//
//   struct InquiryCdb : SDKCmdC {
//       SDKCmdFieldC op{CMDType::Byte, "operation", 0x12};
//       SDKCmdFieldC flags{CMDType::Bitfield, "bitfield"};
//       SDKCmdFieldC evpd{CMDType::Bits, "evpd", 0, 0x01};
//       SDKCmdFieldC length{CMDType::Word, "allocation", 36};
//       InquiryCdb() { Init("INQUIRY", {&op, &flags, &evpd, &length}); }
//   };

#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

namespace sdk {

enum class CMDType : std::int32_t {
    End = 0,
    Byte = 1,
    Word = 2,      // big-endian 16 bits
    Bytes3 = 3,    // big-endian 24 bits
    Dword = 4,     // big-endian 32 bits
    Bitfield = 5,  // a container byte for the bit fields after it
    Bits = 6,      // bits under a mask in the byte before the field's place; no bytes of its own
    Reserved = 7,  // opaque bytes
    Raw = 8,       // opaque bytes
};

/// The shift of a mask whose set bits form one run; 99 for 0 and masks with a gap.
std::int32_t MaskShift(std::uint8_t mask);
inline constexpr std::int32_t kNoShift = 99;

class SDKCmdFieldC {
public:
    /// `def` is the default value; for opaque bytes see the other constructor.
    SDKCmdFieldC(CMDType type, const char* name, std::uint32_t def = 0, std::uint8_t mask = 0);
    /// Opaque bytes of `size`, copied from `defaults` (zeros when none).
    SDKCmdFieldC(CMDType type, const char* name, std::int32_t size, const std::uint8_t* defaults);
    SDKCmdFieldC(const SDKCmdFieldC&) = delete;
    SDKCmdFieldC& operator=(const SDKCmdFieldC&) = delete;

    std::uint8_t GetByte() const;
    void SetByte(std::uint32_t value);
    std::uint32_t GetWord() const;
    void SetWord(std::uint32_t value);
    std::uint32_t Get3Bytes() const;
    void Set3Bytes(std::uint32_t value);
    std::uint32_t GetDword() const;
    void SetDword(std::uint32_t value);
    std::uint32_t GetBits() const;
    /// Only the bits under the mask change.
    void SetBits(std::uint32_t value);
    void WriteDefault();

    CMDType Type() const { return m_type; }
    std::int32_t Size() const { return m_size; }
    std::uint8_t Mask() const { return m_mask; }
    const char* Name() const { return m_name; }
    std::uint8_t* Data() const { return m_data; }
    /// The field's value as the dump shows it.
    std::int64_t Value() const;

private:
    friend class SDKCmdC;
    void PutBigEndian(std::uint32_t value, int bytes);
    std::uint32_t GetBigEndian(int bytes) const;

    std::uint8_t* m_data = nullptr;
    CMDType m_type;
    std::int32_t m_size;
    std::uint8_t m_mask;
    const char* m_name;
    std::uint32_t m_default = 0;
    const std::uint8_t* m_defaultBytes = nullptr;
};

class SDKCmdC {
public:
    SDKCmdC() = default;
    SDKCmdC(const SDKCmdC&) = delete;
    SDKCmdC& operator=(const SDKCmdC&) = delete;
    virtual ~SDKCmdC() = default;

    /// Lays the fields out in order and writes their defaults; answers 0, or 99 when a bit field's
    /// mask has no valid shift (its mask becomes 0: it reads 0 and ignores writes).
    std::int32_t Build(const char* name, std::initializer_list<SDKCmdFieldC*> fields);
    /// Build, with the warning trace line on a faulty mask; what a template's constructor calls.
    void Init(const char* name, std::initializer_list<SDKCmdFieldC*> fields);

    std::int32_t GetSize() const { return static_cast<std::int32_t>(m_buffer.size()); }
    const char* GetName() const { return m_name; }
    std::uint8_t* GetBuffer() { return m_buffer.data(); }
    const std::uint8_t* GetBuffer() const { return m_buffer.data(); }
    std::span<SDKCmdFieldC* const> Fields() const { return m_fields; }
    /// Writes the template into the trace, one row per field.
    void Dump(std::int32_t category) const;

private:
    std::vector<std::uint8_t> m_buffer;
    const char* m_name = "";
    std::vector<SDKCmdFieldC*> m_fields;
};

}  // namespace sdk
