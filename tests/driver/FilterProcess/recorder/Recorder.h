#pragma once
// What the recording stand-in of the image libraries tells its test: every call in order, with the
// records it received.

#include <cstdint>

struct RecordedCall {
    char name[40];
    const void* first;         // destination record, or the only record or image argument
    const void* second;        // source record
    const void* third;         // parameter record
    std::uint32_t firstSize;   // the first word of the first argument when it is a record
    std::uint32_t secondSize;  // the first word of the second
    std::int32_t value;        // a number argument, where the entry has one
};

struct RecorderState {
    RecordedCall calls[256];
    int count;
    std::uint32_t lastError;  // what IpGetLastError answers
    int result;               // what the entries answer
    std::int32_t rect[4];     // what the width detection finds
    int detectFaults;         // the width detection writes through a null pointer (an access
                              // violation) this many times before it finds again
};

extern "C" {
using RecorderStateFn = RecorderState* (*)();
}
