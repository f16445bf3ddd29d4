#pragma once
// What the test stand-in of the panel library records and answers.

#include <cstdint>

struct PanelStubState {
    int notifyAnswers[16];  // NotifyPanel answers these in turn, then 0
    int answerCount;
    int answered;
    int notifyCodes[256];
    int notifyCount;
    int writes;        // WriteLogA calls
    int created;       // CreatePanelExA calls
    void* notifyProc;  // the driver's notification callback, from SetScannerInfoW
    void* driver;
    std::uint32_t panelState;  // what GetPanelState answers
    int constantArguments[4];  // the id, size, category and extra of the last GetConstantStringA
    // The scanner information of the last SetScannerInfoW, and how often it came.
    int scannerInfos;
    std::uint8_t connection[3];  // the record's three byte settings
    std::uint32_t connectionWord;
    std::uint32_t noDevice;
};
using PanelStubStateFn = PanelStubState* (*)();
