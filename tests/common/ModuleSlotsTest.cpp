// A host may load and free one of our DLLs many times in one process: each load gives back the
// thread-local slots that it took, so that the module still loads after hundreds of loads, and the
// process still has its slots.

#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "vlmip/vlmip.h"

namespace {

/// Takes every free thread-local slot but `spare` until it goes, so that a few hundred loads show
/// a slot lost by each: a process has some thousand of them.
class SlotsTaken {
public:
    explicit SlotsTaken(int spare) {
        for (DWORD slot; (slot = ::TlsAlloc()) != TLS_OUT_OF_INDEXES;) m_slots.push_back(slot);
        for (int i = 0; i < spare && !m_slots.empty(); ++i) {
            ::TlsFree(m_slots.back());
            m_slots.pop_back();
        }
    }
    ~SlotsTaken() {
        for (DWORD slot : m_slots) ::TlsFree(slot);
    }
    SlotsTaken(const SlotsTaken&) = delete;
    SlotsTaken& operator=(const SlotsTaken&) = delete;

private:
    std::vector<DWORD> m_slots;
};

/// How many thread-local slots the process has free now.
int FreeSlots() {
    std::vector<DWORD> slots;
    for (DWORD slot; (slot = ::TlsAlloc()) != TLS_OUT_OF_INDEXES;) slots.push_back(slot);
    for (DWORD slot : slots) ::TlsFree(slot);
    return static_cast<int>(slots.size());
}

/// Calls an entry that reads a thread-local variable of the module, as every caller's first call
/// of the image library does.
void UseThreadLocal(HMODULE module) {
    auto lastError = reinterpret_cast<decltype(&IpGetLastError)>(
        reinterpret_cast<void*>(::GetProcAddress(module, "IpGetLastError")));
    ASSERT_NE(lastError, nullptr);
    EXPECT_EQ(lastError(), vlmip::kErrorNone);
}

}  // namespace

TEST(ModuleSlots, ALoadAndFreeLeavesEverySlotFree) {
    // The image library stands for the small modules, the driver for one with its imports.
    const struct {
        const wchar_t* name;
        bool imageLibrary;
        int loads;
    } modules[] = {{L"vlmip.dll", true, 300}, {L"QX410.pxn", false, 100}};
    constexpr int kSpare = 50;
    for (const auto& m : modules) {
        SCOPED_TRACE(testing::Message() << m.name);
        const SlotsTaken taken(kSpare);
        const int free = FreeSlots();
        for (int load = 0; load < m.loads; ++load) {
            HMODULE module = ::LoadLibraryW(m.name);
            ASSERT_NE(module, nullptr) << "load " << load << ", error " << ::GetLastError();
            if (m.imageLibrary) UseThreadLocal(module);
            ::FreeLibrary(module);
            // Without its slot back, each load takes one, and a load finding none aborts.
            ASSERT_EQ(FreeSlots(), free) << "after load " << load;
        }
        const DWORD slot = ::TlsAlloc();
        EXPECT_NE(slot, TLS_OUT_OF_INDEXES);
        if (slot != TLS_OUT_OF_INDEXES) ::TlsFree(slot);
    }
}
