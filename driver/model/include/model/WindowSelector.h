#pragma once
// Selects another scan window for the window-indexed tags and puts the selection back when it
// goes out of scope, also when a tag read or a command throws.

#include <cstdint>

namespace sdk {
class SDKDriverBaseC;
class SDKTagBaseC;
}  // namespace sdk

namespace model {

class WindowSelector {
public:
    explicit WindowSelector(sdk::SDKDriverBaseC& driver);
    WindowSelector(sdk::SDKDriverBaseC& driver, std::int32_t window);
    ~WindowSelector();
    WindowSelector(const WindowSelector&) = delete;
    WindowSelector& operator=(const WindowSelector&) = delete;

    /// Selects `window` and answers the Window value then in force.
    std::int32_t Select(std::int32_t window);
    /// The Window value when the selector was made.
    std::int32_t Saved() const { return m_saved; }

private:
    sdk::SDKTagBaseC* m_window;
    std::int32_t m_saved = 0;
};

}  // namespace model
