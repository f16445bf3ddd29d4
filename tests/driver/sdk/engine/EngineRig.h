#pragma once
// The scan engine's test driver: the test driver with counter tags, a filter pipe
// of the test's choosing and scan events that a test can script; and a rig that runs ScanPages on
// the test's thread and reads the page queue back.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../DriverRig.h"
#include "sdk/Errors.h"

namespace enginetest {

using namespace sdk;
using namespace sdktest;

constexpr std::uint16_t kTagScanType = 1300;
constexpr std::uint16_t kTagFeeder = 1283;

/// A long tag that takes any value.
class PlainLong : public SDKTagLongC {
public:
    PlainLong(SDKDriverBaseC& driver, const char* name, std::uint16_t id, std::int32_t def)
        : SDKTagLongC(driver), m_name(name), m_id(id), m_default(def) {}
    const char* GetName() const override { return m_name; }
    std::uint16_t GetTagID() const override { return m_id; }
    SDKChoicePtrC GetChoice() const override {
        return SDKChoicePtrC(new SDKChoiceAnyLongC(this, m_default, 1));
    }

private:
    const char* m_name;
    std::uint16_t m_id;
    std::int32_t m_default;
};

/// The test driver with counter tags and scan events that a test can script.
class ScriptedDriver : public SDKTestDriverC {
public:
    ScriptedDriver()
        : m_counterMode(*this, "CounterMode", 5777, 1),
          m_counter(*this, "Counter", 1412, 0),
          m_counters{{*this, "Counter2", 1770, 0},
                     {*this, "Counter3", 1771, 0},
                     {*this, "Counter4", 1772, 0}} {}

    /// When set, the events below log themselves and run the hook before the test driver's own.
    bool scripted = false;
    std::vector<std::string> log;
    std::function<void(const char* event, int page)> hook;
    int page = 0;  // sides started in this run

    void Event(const char* name) {
        log.push_back(name);
        if (hook) hook(name, page);
    }
    void ScanBatchStart(std::uint32_t flags) override {
        if (!scripted) return SDKTestDriverC::ScanBatchStart(flags);
        Event("BatchStart");
    }
    void ScanPageStart(std::uint32_t) override {
        if (!scripted) return SDKTestDriverC::ScanPageStart(0);
        ++page;
        Event("PageStart");
    }
    void ScanForwardTags(std::uint32_t flags) override {
        if (!scripted) return SDKTestDriverC::ScanForwardTags(flags);
        Event("ForwardTags");
    }
    void ScanReadData(SDKMsgC** data, std::uint32_t flags) override {
        if (!scripted) return SDKTestDriverC::ScanReadData(data, flags);
        auto* message = SDKMsgDataVarC::Create(1);
        message->GetData()[0] = static_cast<std::uint8_t>(page);
        *data = message;
        Event("Read");
        throw PIX_ERR_ENDZONE;  // its data still counts
    }
    void ScanPageFinish(std::uint32_t flags) override {
        if (!scripted) return SDKTestDriverC::ScanPageFinish(flags);
        Event("PageFinish");
    }
    void ScanBatchFinish(std::uint32_t) override {
        if (scripted) Event("BatchFinish");
    }
    void ScanCancel(std::uint32_t) override {
        if (scripted) Event("Cancel");
    }

    /// The filter pipe while set; the framework's rule otherwise.
    std::string pipe;
    std::string GetFilterPipe() override {
        return pipe.empty() ? SDKTestDriverC::GetFilterPipe() : pipe;
    }

    SDKTagBaseC& ScanType() { return GetTagByID(kTagScanType); }

    PlainLong m_counterMode, m_counter;
    PlainLong m_counters[3];
};

/// A started scripted driver whose page queue a test reads on its own thread.
struct LoopRig {
    Rig rig;
    ScriptedDriver& d;
    LoopRig() : rig(0), d(static_cast<ScriptedDriver&>(rig.Driver())) {
        d.scripted = true;
        d.ScanType().SetLong(0, 3);  // the feeder, one side
        d.m_DriverQueue.SetScanAheadPages(100);
        d.m_DriverQueue.SetMaxBytes(0xFFFFFFFF);
    }
    /// Runs one batch; answers what ScanPages threw (1 when it returned).
    int Scan(std::int32_t pages, std::uint32_t flags = kScanFlagPageStart) {
        d.m_bCancel = d.m_bStop = false;  // as a page start leaves them
        try {
            d.ScanPages(static_cast<std::uint32_t>(pages), flags);
            return 1;
        } catch (int code) {
            return code;
        }
    }
    /// The queued messages as "S" (start), "W" (done), "D<page>", "N", "T<id>=<v>", "E<code>".
    std::string Queued() {
        std::string text;
        while (!d.m_DriverQueue.IsEmpty()) {
            std::unique_ptr<SDKMsgC> m(d.m_DriverQueue.GetBuffer(kWaitForever, nullptr, 0));
            std::string item;
            switch (m->GetType()) {
            case SDK_MSG_WINDOW_START:
                item = "S";
                break;
            case SDK_MSG_WINDOW_DONE:
                item = "W";
                break;
            case SDK_MSG_NEXTPAGE:
                item = "N";
                break;
            case SDK_MSG_DATA:
                item = "D" + std::to_string(static_cast<SDKMsgDataBaseC*>(m.get())->GetData()[0]);
                break;
            case SDK_MSG_ERROR: {
                auto* e = static_cast<SDKMsgErrorC*>(m.get());
                item = "E" + std::to_string(e->m_lError) + (e->bSimulateNopage ? "s" : "");
                break;
            }
            case SDK_MSG_TAG_LONG: {
                auto* t = static_cast<SDKMsgTagLongC*>(m.get());
                if (t->wTag != kTagWindow && t->wTag != 1448) continue;  // the page's own tags
                item = "T" + std::to_string(t->wTag) + "=" + std::to_string(t->lValue);
                break;
            }
            default:
                continue;
            }
            text += (text.empty() ? "" : " ") + item;
        }
        return text;
    }
    std::string Log() const {
        std::string text;
        for (const std::string& e : d.log) text += (text.empty() ? "" : " ") + e;
        return text;
    }
};

}  // namespace enginetest
