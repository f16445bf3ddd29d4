// Lamp values of the adjust data, computed from the measurement records of a light adjustment.
#include <algorithm>

#include "Blocks.h"
#include "Trace.h"

namespace vscan {

using A = CVlmAdjustData;

A::Field A::Led(int side, int colour, bool opposite) {
    const int base = side == 0 ? Front_LED_R : Back_LED_R;
    return static_cast<Field>(base + (opposite ? 3 : 0) + (colour - 1));
}

bool A::SetLEDRange(int first, int last, int value) {
    const int step = first <= last ? 1 : -1;
    for (int f = first;; f += step) {
        if (!SetField(f, value)) return false;
        if (f == last) return true;
    }
}

bool A::SetReferenceFromCurrent() {
    for (int side = 0; side < 2; ++side) {
        for (int c = All; c <= Blue; ++c) {
            Record r = Current[side][c];
            if (r.power < 0) r.power = GetField(Led(side, c == All ? Red : c, false));
            Reference[side][c] = r;
        }
    }
    return true;
}

bool A::SetLEDsByColor(CPowerConverter& converter) {
    for (int side = 0; side < 2; ++side) {
        const Record& d = Dark[side];
        const Record& t = Target[side];
        for (int c = Red; c <= Blue; ++c) {
            const Record& r = Reference[side][c];
            const int power =
                r.level == d.level ? 0 : (r.power - d.power) * t.level / (r.level - d.level);
            const int drive = converter.ConvertPower(power, side);
            if (!SetField(Led(side, c, false), drive) || !SetField(Led(side, c, true), drive))
                return false;
        }
        LimitLEDs(side == 0, converter);
    }
    return true;
}

void A::LimitLEDs(bool front, CPowerConverter& converter) {
    const int side = front ? 0 : 1;
    int largest = 0;
    for (int c = Red; c <= Blue; ++c) {
        largest = std::max({largest, GetField(Led(side, c, false)), GetField(Led(side, c, true))});
    }
    const int limit = converter.GetMaxPower();
    if (limit >= largest) return;
    for (int c = Red; c <= Blue; ++c) {
        for (bool opposite : {false, true}) {
            const Field f = Led(side, c, opposite);
            SetField(f, static_cast<int>(static_cast<long long>(limit) * GetField(f) / largest));
        }
    }
}

void A::DumpAdjustData() const {
    if (!TraceOn() || GetSize() < 32) return;
    auto b = [&](int o) { return static_cast<int>(At(o)); };
    auto w = [&](int o) { return (At(o) << 8) | At(o + 1); };
    Trace("CVlmAdjustData------------------------------------------->");
    Trace("\tFeeder_Front_Offset = %d", b(2));
    Trace("\tFeeder_Front_Gain = %d", b(0));
    Trace("\tFeeder_Front_LED = (%d, %d, %d)", w(4), w(6), w(8));
    Trace("\tFeeder_Front_OppositeLED = (%d, %d, %d)", w(10), w(12), w(14));
    Trace("\tFeeder_Back_Offset = %d", b(18));
    Trace("\tFeeder_Back_Gain = %d", b(16));
    Trace("\tFeeder_Back_LED = (%d, %d, %d)", w(20), w(22), w(24));
    Trace("\tFeeder_Back_OppositeLED = (%d, %d, %d)", w(26), w(28), w(30));
    // The flatbed's names of the same bytes.
    static const struct {
        const char* name;
        int byte;
    } kFlatbed[] = {
        {"Flatbed_Offset_Red", 2},        {"Flatbed_Offset_Green", 3},
        {"Flatbed_Offset_Blue", 18},      {"Flatbed_Offset_Gray_Odd", 3},
        {"Flatbed_Offset_Gray_Even", 18}, {"Flatbed_Gain_Red", 0},
        {"Flatbed_Gain_Green", 1},        {"Flatbed_Gain_Blue", 16},
        {"Flatbed_Gain_Gray_Odd", 1},     {"Flatbed_Gain_Gray_Even", 16},
    };
    for (const auto& f : kFlatbed) Trace("\t%s = %d", f.name, b(f.byte));
    Trace("\tResult");
    const char* colours[] = {"", "Red", "Green", "Blue"};
    const char* sides[] = {"Front", "Back"};
    auto record = [&](const char* name, const char* colour, int side, const Record& r) {
        Trace("\t%s%s_%s (Power = %d, Level = %d)", name, colour, sides[side], r.power, r.level);
    };
    for (int c = All; c <= Blue; ++c)
        for (int side = 0; side < 2; ++side) record("Current", colours[c], side, Current[side][c]);
    for (int side = 0; side < 2; ++side) record("Dark", "", side, Dark[side]);
    for (int side = 0; side < 2; ++side) record("Saturate", "", side, Saturate[side]);
    for (int side = 0; side < 2; ++side) record("Target", "", side, Target[side]);
    for (int c = All; c <= Blue; ++c)
        for (int side = 0; side < 2; ++side)
            record("Reference", colours[c], side, Reference[side][c]);
    Trace("CVlmAdjustData<-------------------------------------------");
}

}  // namespace vscan
