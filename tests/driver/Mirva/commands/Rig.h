#pragma once
// A QX-410 driver whose command layer records what it would send and answers READs from replies
// that a test queues, so that command blocks and pages can be checked byte by byte. The scan
// geometry beneath the window commands is a fixed seam.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "Mirva/MirvaDriverC.h"

namespace rig {

using Bytes = std::vector<std::uint8_t>;

struct Sent {
    Bytes cdb;
    Bytes data;
};

class RecordingDriver : public mirva::MirvaDriverC {
public:
    std::vector<Sent> sent;
    std::deque<Bytes> replies;  // READ answers, oldest first
    int failAt = -1;            // the command (0 = the first) that fails
    int failOpcode = -1;        // every command with this operation code fails
    int failCode = -4426;
    model::ImageTerritory territory{0, 0, 10200, 13200, 0, 0, 10200, 13200, 0};
    std::map<std::int32_t, std::int32_t> buttonFunctions;
    std::vector<std::uint32_t> panelSent;
    /// As the framework's page start and the scan's end set and clear it.
    void SetScanActive(bool on) { m_bScanActive = on; }

    void ExecNone(sdk::SDKCmdC& command) override { Record(command, nullptr, 0); }
    void ExecWrite(sdk::SDKCmdC& command, sdk::SDKCmdC& data, std::uint32_t length) override {
        Record(command, data.GetBuffer(), length ? length : data.GetSize());
    }
    void ExecRead(sdk::SDKCmdC& command, sdk::SDKCmdC& data, std::uint32_t length) override {
        Record(command, nullptr, 0);
        if (replies.empty()) return;
        const Bytes reply = replies.front();
        replies.pop_front();
        const std::uint32_t size = length ? length : data.GetSize();
        for (std::uint32_t i = 0; i < size && i < reply.size(); ++i) data.GetBuffer()[i] = reply[i];
    }
    const model::InquiryInfo* Inquiry(model::InquiryInfo* out, bool) override {
        static model::InquiryInfo record = [] {
            model::InquiryInfo r;
            r.basicXResolution = r.basicYResolution = 600;
            r.windowWidth = 5104;
            r.windowLength = 8400;
            return r;
        }();
        if (out) *out = record;
        return &record;
    }
    std::int32_t GetMaxWidthPixels(std::int32_t resolution) override {
        return resolution * 5104 / 600;
    }
    std::int32_t GetMaxLengthPixels(std::int32_t resolution) override {
        return resolution * 8400 / 600;
    }
    void ImageTerritoryPLUS_Margin(model::ImageTerritory* out, model::PagePixelRecord*,
                                   std::int32_t, bool, std::int32_t, std::uint32_t, bool) override {
        *out = territory;
    }
    std::int32_t GetButtonFunction(std::int32_t button) override {
        const auto found = buttonFunctions.find(button);
        return found == buttonFunctions.end() ? 0 : found->second;
    }
    void PageSizeInches(sdk::SDKRatC& width, sdk::SDKRatC& length) override {
        width = sdk::SDKRatC(17, 2), length = sdk::SDKRatC(11);  // Letter
    }
    void ReadOperationPanel(void*) override { Record0("panel read"); }
    void SendPanelData(const void*) override { Record0("panel send"); }
    void Send3DGammaCells(std::int32_t window, bool dropOut, bool, std::uint32_t,
                          std::int32_t) override {
        lattice.push_back({window, dropOut});
    }
    struct Lattice {
        std::int32_t window;
        bool dropOut;
    };
    std::vector<Lattice> lattice;

    /// Sets a tag; a refused value fails the test with the tag's name and the code.
    void Set(const char* tag, std::int32_t value) {
        try {
            GetTagByName(tag).SetLong(0, value);
        } catch (int code) {
            ADD_FAILURE() << tag << " = " << value << " refused with " << code;
        }
    }
    void SetRat(const char* tag, sdk::SDKRatC value) {
        try {
            GetTagByName(tag).SetRational(0, value);
        } catch (int code) {
            ADD_FAILURE() << tag << " = " << value.ToLong() << " refused with " << code;
        }
    }
    std::int32_t Get(const char* tag) { return GetTagByName(tag).GetLong(0); }
    /// The scan panel's window; a prescan is asked for only where the panel has one.
    HWND ScanPanelWindow() override { return panelWindow; }
    HWND panelWindow = nullptr;
    void Scanning(bool on) { pM->m_ScannerState.flags[0] = on ? 1 : 0; }

    /// The tags as a started driver has them: the model table read, values at their defaults.
    void PrepareTags() {
        m_iModel = 150;
        SetupFromModelTable();
        for (TagEntry& entry : m_Tags)
            if (!IsConfigurationTag(entry.tag->GetName())) entry.id = entry.tag->GetTagID();
        CacheStandardTags();
        if (!WindowTag()) SetWindowTag(FindTagByName("Window"));
        AllTagsScope bulk(*this);
        // The configuration tags as the driver's open leaves them.
        for (TagEntry& entry : m_Tags) {
            if (!IsConfigurationTag(entry.tag->GetName()) || entry.tag->HasValues()) continue;
            entry.tag->Initialize();
            entry.tag->SetDefault();
        }
        for (TagEntry& entry : m_Tags)
            if (!IsConfigurationTag(entry.tag->GetName())) entry.tag->Initialize();
        for (TagEntry& entry : m_Tags)
            if (!IsConfigurationTag(entry.tag->GetName()) && entry.tag->HasValues())
                entry.tag->SetDefault();
    }

private:
    void Record(sdk::SDKCmdC& command, const std::uint8_t* data, std::uint32_t length) {
        if (static_cast<int>(sent.size()) == failAt ||
            (failOpcode >= 0 && command.GetBuffer()[0] == failOpcode)) {
            sent.push_back({});
            throw failCode;
        }
        Sent s;
        s.cdb.assign(command.GetBuffer(), command.GetBuffer() + command.GetSize());
        if (data) s.data.assign(data, data + length);
        sent.push_back(s);
    }
    void Record0(const char*) { sent.push_back({}); }
};

/// A fresh driver with the QX-410's capabilities, its tags at their defaults.
class Commands : public ::testing::Test {
protected:
    void SetUp() override {
        driver.Init(0);
        mirva::SetModelCapabilities(*driver.pM);
        driver.PrepareTags();
    }
    void TearDown() override { driver.Term(); }
    RecordingDriver driver;
};

inline std::uint32_t Dword(const Bytes& b, std::size_t at) {
    return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 |
           std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

}  // namespace rig
