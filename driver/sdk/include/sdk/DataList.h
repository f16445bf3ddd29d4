#pragma once
// The data messages of one page, collected by a filter thread and joined into one block; the
// creator of run-time-sized data messages that retries while memory is short; and the driver log
// that both write to while its switch is on.

#include <cstdint>
#include <functional>
#include <mutex>

#include "sdk/Messages.h"
#include "sdk/Queues.h"

namespace sdk {

/// The model driver's own log (not the framework trace). Nothing is formatted while no sink is
/// set: the model driver sets one when its logging switch is on.
void SetDriverLogSink(std::function<void(const char* line)> sink);
bool DriverLogOn();
void WriteDriverLog(const char* text);
/// printf-style, one line of at most 1023 characters.
void WriteDriverLogF(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// How often a data message is tried while memory is short, and the pause between two tries
/// (which also tells the debugger output). The model driver sets the machine's policy.
struct SDKAllocRetry {
    std::int32_t attempts = 3;
    std::function<void()> pause;  // none: try again at once
};
void SetMsgDataRetry(SDKAllocRetry retry);

/// A data message of exactly `bytes` bytes; -4500 once every attempt failed.
SDKMsgDataVarC* CreateSDKMsgDataC(std::int32_t bytes);

class SDKMsgDataListC : public SDKQueueC {
public:
    /// An owning list deletes the messages that it joins or still holds at the end.
    explicit SDKMsgDataListC(bool owning) : m_bOwning(owning) {}
    ~SDKMsgDataListC() override;

    virtual SDKMsgDataBaseC* GetBufferData(std::int32_t timeout, SDKYieldFn yield,
                                           std::int32_t category);
    virtual void PutBufferData(SDKMsgDataBaseC* message);
    virtual std::int32_t GetTotal() const;
    /// Zero bytes that GetAllData adds after the data.
    void SetPadding(std::int32_t bytes) { m_lPadding = bytes; }
    /// One new message with every byte of the list in order, then the padding; the list is empty
    /// afterwards. -4500 when the message cannot be made, and the list keeps its messages.
    SDKMsgDataVarC* GetAllData(std::int32_t timeout, SDKYieldFn yield, std::int32_t category);
    /// Takes every message out and deletes it.
    void Clear();

private:
    mutable std::recursive_mutex m_lock;
    std::int32_t m_lTotal = 0;
    std::int32_t m_lPadding = 0;
    bool m_bOwning;
};

}  // namespace sdk
