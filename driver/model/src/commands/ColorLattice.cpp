// The scanner's 3D colour lattice: 8 x 8 x 8 cells between 9 x 9 x 9 measured vertex colours. For
// a custom drop-out or emphasis colour the driver sends the cells whose mean colour has that hue.

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "model/DriverLog.h"
#include "model/Profile.h"
#include "model/DriverServices.h"
#include "model/SDKDriverC.h"
#include "sdk/Errors.h"

namespace model {
namespace {

using sdk::CMDType;
using sdk::SDKCmdFieldC;

constexpr int kAxis = 9;   // vertices along each axis
constexpr int kCells = 8;  // cells along each axis
constexpr std::uint32_t kLatticeBytes = SDKDriverC::kLatticeVertices * 4;
constexpr std::uint16_t kNoCell = 0x0FFF;
constexpr std::uint8_t kLatticeColorType = 28;
constexpr std::uint8_t kDropOutColorType = 29;
constexpr std::uint8_t kEmphasisColorType = 60;
constexpr std::uint32_t kDefaultStep = 31;  // the default lattice runs 0, 31, ..., 248

/// READ(10) of the lattice and SEND(10) of a cell list share one shape; the READ's last byte is a
/// plain control byte, the SEND's holds the vendor bits and the flags.
struct LatticeCDB : sdk::SDKCmdC {
    SDKCmdFieldC OperationCode;
    SDKCmdFieldC byte1{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC LUN{CMDType::Bits, "LUN", 0, 0xE0};
    SDKCmdFieldC DataTypeCode{CMDType::Byte, "DataTypeCode", 3};
    SDKCmdFieldC reserved1;
    SDKCmdFieldC byte4{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC Download;
    SDKCmdFieldC Back{CMDType::Bits, "Back", 0, 0x40};
    SDKCmdFieldC ColorType;
    SDKCmdFieldC reserved2;
    SDKCmdFieldC TransferLength;
    SDKCmdFieldC byte9{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC VenderUnique{CMDType::Bits, "VenderUnique", 0, 0xC0};
    SDKCmdFieldC Flag{CMDType::Bits, "Flag", 0, 0x02};
    SDKCmdFieldC Link{CMDType::Bits, "Link", 0, 0x01};
    SDKCmdFieldC Control{CMDType::Byte, "Control", 0};
    explicit LatticeCDB(bool send)
        : OperationCode(CMDType::Byte, "OperationCode", send ? 0x2A : 0x28),
          reserved1(CMDType::Reserved, send ? "reserved_216" : "reserved_40", 1, nullptr),
          Download(CMDType::Bits, "Download", send ? 1 : 0, 0x80),
          ColorType(CMDType::Bits, "ColorType", kLatticeColorType, 0x3F),
          reserved2(CMDType::Reserved, send ? "reserved_222" : "reserved_46", 1, nullptr),
          TransferLength(CMDType::Bytes3, "TransferLength", send ? 0 : kLatticeBytes) {
        if (send)
            Init("SendCDB",
                 {&OperationCode, &byte1, &LUN, &DataTypeCode, &reserved1, &byte4, &Download, &Back,
                  &ColorType, &reserved2, &TransferLength, &byte9, &VenderUnique, &Flag, &Link});
        else
            Init("ReadCDB", {&OperationCode, &byte1, &LUN, &DataTypeCode, &reserved1, &byte4,
                             &Download, &Back, &ColorType, &reserved2, &TransferLength, &Control});
    }
};

constexpr std::uint32_t Component(std::uint32_t colour, int index) {
    return (colour >> (8 * index)) & 0xFF;
}

constexpr int VertexIndex(int a, int b, int c) { return a * kAxis * kAxis + b * kAxis + c; }

void PutBigEndian(std::uint8_t* at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * (bytes - 1 - i)));
}

/// The emphasis bounds, read at their first use in the process.
struct EmphasisBounds {
    std::int32_t saturationMin;
    std::int32_t valueMax;
};

const EmphasisBounds& TheEmphasisBounds() {
    static const EmphasisBounds bounds = [] {
        std::string section = sdk::SDKDriverBaseC::GetModuleBaseName();
        for (char& c : section) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return EmphasisBounds{
            PixProfileC::GetPixProfileInt(section.c_str(), "ColorEmphasisSaturationMin", 85),
            PixProfileC::GetPixProfileInt(section.c_str(), "ColorEmphasisValueMax", 170)};
    }();
    return bounds;
}

}  // namespace

SDKDriverC::Hsv SDKDriverC::ColorToHsv(std::uint32_t colour) {
    // The library reads one 32-bit colour (red in the low byte) and writes hue, saturation and
    // value as three 32-bit numbers.
    std::int32_t hsv[3] = {};
    CallColorRGBtoHSV(&colour, hsv);
    return {hsv[0], hsv[1], hsv[2]};
}

void SDKDriverC::SetColorCells(std::int32_t side, bool dropOut, bool emphasis, std::uint32_t colour,
                               std::int32_t hueWidth) {
    const Hsv target = ColorToHsv(colour);
    ReadVertexColors();
    std::vector<std::uint16_t> codes;
    codes.reserve(kCells * kCells * kCells);
    for (int i = 0; i < kCells; ++i)
        for (int j = 0; j < kCells; ++j)
            for (int k = 0; k < kCells; ++k)
                if (IsCellSelected(i, j, k, target.hue, target.saturation, target.value, hueWidth,
                                   emphasis))
                    codes.push_back(static_cast<std::uint16_t>((i << 8) | (j << 4) | k));
    if (codes.empty())
        SendNoColorCell(side > 0, dropOut);
    else
        SendColorCells(side > 0, dropOut, codes.data(), static_cast<int>(codes.size()), colour,
                       hueWidth);
}

void SDKDriverC::ReadVertexColors() {
    if (m_bVertexColorReceived) return;
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[kLatticeBytes]);
    if (!buffer) MODEL_THROW(sdk::PIX_ERR_NOMEM);
    LatticeCDB command(false);
    ExecReadBytes(command, buffer.get(), kLatticeBytes);
    for (int a = 0; a < kAxis; ++a)
        for (int b = 0; b < kAxis; ++b)
            for (int c = 0; c < kAxis; ++c) {
                const int at = VertexIndex(a, b, c);
                if (IsNoDevice()) {
                    vertexColors[at] =
                        (c * kDefaultStep) << 16 | (b * kDefaultStep) << 8 | a * kDefaultStep;
                } else {
                    const std::uint8_t* word = buffer.get() + 4 * at;
                    vertexColors[at] = std::uint32_t{word[0]} << 24 | std::uint32_t{word[1]} << 16 |
                                       std::uint32_t{word[2]} << 8 | word[3];
                }
            }
    if (DriverLogOn())
        for (int a = 0; a < kAxis; ++a)
            for (int b = 0; b < kAxis; ++b)
                for (int c = 0; c < kAxis; ++c)
                    WriteDriverLogF("(%d,%d,%d)=(%08x)", a, b, c,
                                    static_cast<unsigned>(vertexColors[VertexIndex(a, b, c)]));
    m_bVertexColorReceived = true;
}

bool SDKDriverC::IsCellSelected(int i, int j, int k, std::int32_t hue, std::int32_t, std::int32_t,
                                std::int32_t hueWidth, bool emphasis) {
    std::uint32_t sums[3] = {};
    for (int a = i; a <= i + 1; ++a)
        for (int b = j; b <= j + 1; ++b)
            for (int c = k; c <= k + 1; ++c)
                for (int n = 0; n < 3; ++n)
                    sums[n] += Component(vertexColors[VertexIndex(a, b, c)], n);
    const std::uint32_t mean = (sums[2] / 8) << 16 | (sums[1] / 8) << 8 | sums[0] / 8;
    if (IsGreyish(mean)) return false;
    return IsColorMatch(mean, hue, hueWidth, emphasis);
}

bool SDKDriverC::IsColorMatch(std::uint32_t colour, std::int32_t hue, std::int32_t hueWidth,
                              bool emphasis) {
    const Hsv cell = ColorToHsv(colour);
    if (!IsHueWithin(cell.hue, hue, hueWidth / 2)) return false;
    if (!emphasis) return true;
    const EmphasisBounds& bounds = TheEmphasisBounds();
    // Only a pale and bright cell is left out.
    return !(cell.saturation < bounds.saturationMin && cell.value > bounds.valueMax);
}

bool SDKDriverC::IsHueWithin(std::int32_t hue1, std::int32_t hue2, std::int32_t halfWidth) {
    std::int32_t distance = hue1 > hue2 ? hue1 - hue2 : hue2 - hue1;
    if (distance > 180) distance = 360 - distance;
    return distance <= halfWidth;
}

bool SDKDriverC::IsGreyish(std::uint32_t colour) {
    const std::uint32_t top = Component(colour, 0) & 0xE0;
    return (Component(colour, 1) & 0xE0) == top && (Component(colour, 2) & 0xE0) == top;
}

void SDKDriverC::SendColorCells(bool front, bool dropOut, const std::uint16_t* codes, int count,
                                std::uint32_t colour, std::int32_t hueWidth) {
    LatticeCDB command(true);
    command.Back.SetBits(front ? 0 : 1);
    command.ColorType.SetBits(dropOut ? kDropOutColorType : kEmphasisColorType);
    const std::uint32_t tail = UsedVirtualScanner() ? 8 : 0;
    const std::uint32_t length = 2 * static_cast<std::uint32_t>(count) + tail;
    command.TransferLength.Set3Bytes(length);
    std::unique_ptr<std::uint8_t[]> data(new (std::nothrow) std::uint8_t[length]);
    if (!data) MODEL_THROW(sdk::PIX_ERR_NOMEM);
    for (int n = 0; n < count; ++n) PutBigEndian(data.get() + 2 * n, codes[n], 2);
    if (tail) {
        PutBigEndian(data.get() + 2 * count, colour, 4);
        PutBigEndian(data.get() + 2 * count + 4, static_cast<std::uint32_t>(hueWidth), 4);
    }
    ExecWriteBytes(command, data.get(), length);
}

void SDKDriverC::SendNoColorCell(bool front, bool dropOut) {
    const std::uint16_t none = kNoCell;
    SendColorCells(front, dropOut, &none, 1, 0, 0);
}

}  // namespace model
