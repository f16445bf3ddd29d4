#pragma once
// The one simulated device of the machine, as this process sees it: the state record in a named
// file mapping (see sim/Control.h), a lock, and this process's own sheet pictures and page cache.

#include <windows.h>

#include <memory>
#include <mutex>
#include <string>

#include "common/UniqueHandle.h"
#include "simcore/Device.h"
#include "simcore/PageRender.h"
#include "simcore/Wire.h"

namespace sim {

/// The sheet pictures of the platform: image files through WIC, the drawn samples, the patterns.
std::unique_ptr<simcore::SheetSource> MakePlatformSheets();

/// Draws a built-in sample face (Samples.cpp).
std::shared_ptr<const simcore::FaceImage> DrawSample(simcore::SampleId sample);

class SharedDevice : public simcore::CommandSink {
public:
    /// The process's device; opened on first use (never under the loader lock).
    static SharedDevice& Instance();

    /// False when the state could not be mapped; every command then finds no device.
    bool IsOpen() const { return m_state != nullptr; }

    /// Runs `work` with the state record, under the device's lock.
    template <typename F>
    auto With(F&& work) -> decltype(work(std::declval<simcore::DeviceState&>())) {
        Lock lock(*this);
        return work(*m_state);
    }

    /// Runs one command, waiting out the feeder's pacing without holding the lock.
    simcore::Reply Execute(const simcore::Command& command) override;
    simcore::Reply Refuse(const simcore::Command& command, simcore::Sense why) override;

    /// Checks that a face's picture can be had; answers the error text, empty when it can.
    std::string CheckFace(const simcore::FaceSpec& face);

private:
    SharedDevice();
    class Lock {
    public:
        explicit Lock(SharedDevice& device);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        SharedDevice& m_device;
    };
    void LoadPowerOnFeeder();
    /// Counts a command as out at the device for as long as it lives, and keeps the most.
    class InFlight {
    public:
        explicit InFlight(simcore::DeviceState& state);
        ~InFlight();
        InFlight(const InFlight&) = delete;
        InFlight& operator=(const InFlight&) = delete;

    private:
        volatile LONG* m_count;
        volatile LONG* m_most;
    };

    qx::UniqueKernelHandle m_mutex;
    qx::UniqueKernelHandle m_file;
    qx::UniqueKernelHandle m_mapping;
    qx::UniqueView m_view;
    simcore::DeviceState* m_state = nullptr;
    std::mutex m_local;  // the sheet source and page cache are this process's own
    std::unique_ptr<simcore::SheetSource> m_sheets;
    simcore::PageCache m_pages;
};

}  // namespace sim
