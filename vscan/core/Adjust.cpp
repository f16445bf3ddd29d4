// Lamp values of the adjust data, computed from the measurement records of a light adjustment.
#include <algorithm>

#include "Blocks.h"
#include "Trace.h"

namespace vscan {

using A = CVlmAdjustData;

// Relies on the six lamp fields of a side lying in a row: red, green, blue, then the same three
// for the opposite lamp. Blue opposite on the front is Front_LED_R + 3 + 2. `colour` must be Red
// to Blue, counted from 1; All would land one field too early.
A::Field A::Led(int side, int colour, bool opposite) {
    const int base = side == 0 ? Front_LED_R : Back_LED_R;
    return static_cast<Field>(base + (opposite ? 3 : 0) + (colour - 1));
}

// Writes `value` to every field from `first` to `last`, both included, in either direction: 5 to 3
// writes 5, 4, 3. The end is tested after the write, so equal bounds write one field. On a failure
// the fields already written keep the new value.
bool A::SetLEDRange(int first, int last, int value) {
    const int step = first <= last ? 1 : -1;
    for (int f = first;; f += step) {
        if (!SetField(f, value)) return false;
        if (f == last) return true;
    }
}

// Answers the member itself, not a copy. The columns follow the colour values from All to Blue,
// and the masks keep the index inside the table.
A::Record& A::Current(int side, int colour) {
    Record* const records[2][4] = {
        {&Current_Front, &CurrentRed_Front, &CurrentGreen_Front, &CurrentBlue_Front},
        {&Current_Back, &CurrentRed_Back, &CurrentGreen_Back, &CurrentBlue_Back}};
    return *records[side & 1][colour & 3];
}

// Same layout as Current; SetReferenceFromCurrent writes through the reference returned here.
A::Record& A::Reference(int side, int colour) {
    Record* const records[2][4] = {
        {&Reference_Front, &ReferenceRed_Front, &ReferenceGreen_Front, &ReferenceBlue_Front},
        {&Reference_Back, &ReferenceRed_Back, &ReferenceGreen_Back, &ReferenceBlue_Back}};
    return *records[side & 1][colour & 3];
}

bool A::SetReferenceFromCurrent() {
    for (int side = 0; side < 2; ++side) {
        for (int c = All; c <= Blue; ++c) {
            Record r = Current(side, c);
            // A negative power counts as not recorded and is replaced by the lamp value set now.
            // All has no lamp field of its own, so it takes red's. `r` is a copy, so the Current
            // record keeps its negative power.
            if (r.power < 0) r.power = GetField(Led(side, c == All ? Red : c, false));
            Reference(side, c) = r;
        }
    }
    return true;
}

namespace {
/// The lamp power that would give the target level, between the dark record and the reference.
int Interpolated(const A::Record& reference, const A::Record& dark, const A::Record& target) {
    // Equal levels would make the divisor below zero.
    if (reference.level == dark.level) return 0;
    // Multiplying first keeps integer precision: 100 * 50 / 200 is 25, while 50 / 200 alone would
    // already be 0.
    return (reference.power - dark.power) * target.level / (reference.level - dark.level);
}
}  // namespace

bool A::SetLEDsByColor(CPowerConverter& converter) {
    for (int side = 0; side < 2; ++side) {
        for (int c = Red; c <= Blue; ++c) {
            // Each colour has its own reference, but the dark and target records are shared by the
            // whole side.
            const int power = Interpolated(Reference(side, c), Dark(side), Target(side));
            const int drive = converter.ConvertPower(power, side);
            if (!SetField(Led(side, c, false), drive) || !SetField(Led(side, c, true), drive))
                return false;
        }
        // Has to wait until all three colours of the side are set, because the scaling depends on
        // the largest of them.
        LimitLEDs(side == 0, converter);
    }
    return true;
}

// Uses one power, from the All reference, for all six lamp fields of a side. Without a converter
// the power itself is stored as the drive value.
bool A::SetLEDsOverall(CPowerConverter* converter) {
    for (int side = 0; side < 2; ++side) {
        const int power = Interpolated(Reference(side, All), Dark(side), Target(side));
        const int drive = converter != nullptr ? converter->ConvertPower(power, side) : power;
        for (int c = Red; c <= Blue; ++c) {
            if (!SetField(Led(side, c, false), drive) || !SetField(Led(side, c, true), drive))
                return false;
        }
    }
    return true;
}

// Scales all six fields of a side by the same factor, so the balance between the colours is kept:
// with a limit of 800, values of 1000 and 500 become 800 and 400. Nothing changes when the largest
// already fits.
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
            // The product is formed in 64 bits so that it cannot overflow an int. `largest` was
            // taken before the loop and stays fixed while the fields change.
            SetField(f, static_cast<int>(static_cast<long long>(limit) * GetField(f) / largest));
        }
    }
}

// The saved copy is cleared only after it was copied back, so a failed restore doesn't lose it.
bool A::RestoreSaved() {
    if (!CopyBuffer(m_Saved)) return false;
    m_Saved.Clear();
    return true;
}

void A::DumpAdjustData() const {
    // The highest word read below starts at byte 30, so 32 bytes are needed.
    if (!TraceOn() || GetSize() < 32) return;
    auto b = [&](int o) { return static_cast<int>(At(o)); };
    // Words are stored high byte first: 0x01, 0x2C reads as 300.
    auto w = [&](int o) { return (At(o) << 8) | At(o + 1); };
    Trace("CVlmAdjustData------------------------------------------->");
    Trace("\tFeeder_Front_Offset = %d", b(2));
    Trace("\tFeeder_Front_Gain = %d", b(0));
    Trace("\tFeeder_Front_LED = (%d, %d, %d)", w(4), w(6), w(8));
    Trace("\tFeeder_Front_OppositeLED = (%d, %d, %d)", w(10), w(12), w(14));
    // The back repeats the front's layout 16 bytes further on: offset 2 becomes 18, and the lamps
    // at 4 start at 20.
    Trace("\tFeeder_Back_Offset = %d", b(18));
    Trace("\tFeeder_Back_Gain = %d", b(16));
    Trace("\tFeeder_Back_LED = (%d, %d, %d)", w(20), w(22), w(24));
    Trace("\tFeeder_Back_OppositeLED = (%d, %d, %d)", w(26), w(28), w(30));
    // The flatbed's names of the same bytes.
    static const struct {
        const char* name;
        // Several names share a byte; byte 3, for one, is printed both as the green and as the odd
        // gray offset.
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
    // Not static, unlike the table above: the entries refer to the records of this object and must
    // be bound anew on each call.
    const struct {
        const char* name;
        const Record& record;
    } kRecords[] = {
        {"Current_Front", Current_Front},
        {"Current_Back", Current_Back},
        {"CurrentRed_Front", CurrentRed_Front},
        {"CurrentRed_Back", CurrentRed_Back},
        {"CurrentGreen_Front", CurrentGreen_Front},
        {"CurrentGreen_Back", CurrentGreen_Back},
        {"CurrentBlue_Front", CurrentBlue_Front},
        {"CurrentBlue_Back", CurrentBlue_Back},
        {"Dark_Front", Dark_Front},
        {"Dark_Back", Dark_Back},
        {"Saturate_Front", Saturate_Front},
        {"Saturate_Back", Saturate_Back},
        {"Target_Front", Target_Front},
        {"Target_Back", Target_Back},
        {"Reference_Front", Reference_Front},
        {"Reference_Back", Reference_Back},
        {"ReferenceRed_Front", ReferenceRed_Front},
        {"ReferenceRed_Back", ReferenceRed_Back},
        {"ReferenceGreen_Front", ReferenceGreen_Front},
        {"ReferenceGreen_Back", ReferenceGreen_Back},
        {"ReferenceBlue_Front", ReferenceBlue_Front},
        {"ReferenceBlue_Back", ReferenceBlue_Back},
    };
    for (const auto& r : kRecords) {
        Trace("\t%s (Power = %d, Level = %d)", r.name, r.record.power, r.record.level);
    }
    Trace("CVlmAdjustData<-------------------------------------------");
}

}  // namespace vscan
