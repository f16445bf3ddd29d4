#pragma once
// Points every image library's name at the recording stand-in and reads what it recorded.

#include "recorder/Recorder.h"

#include <string>
#include <vector>

namespace rig {

/// Registers the stand-in under every library name and resets its record; removes the values again.
class Recorder {
public:
    Recorder();
    ~Recorder();
    RecorderState& State() { return *m_state; }
    /// The names of the calls so far, in order.
    std::vector<std::string> Names() const;
    const RecordedCall& Last() const { return m_state->calls[m_state->count - 1]; }
    const RecordedCall* Find(const char* name) const;
    void Clear() { m_state->count = 0; }

private:
    void* m_module = nullptr;
    RecorderState* m_state = nullptr;
};

/// The boxes that the code shows during its life, answered at once.
class Boxes {
public:
    Boxes();
    ~Boxes();
    std::vector<std::wstring> seen;
    std::vector<std::wstring> captions;
};

int ThrownBy(const auto& work) {
    try {
        work();
    } catch (int code) {
        return code;
    }
    return 0;
}

}  // namespace rig
