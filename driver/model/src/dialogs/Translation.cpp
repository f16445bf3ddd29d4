// The translation callbacks handed to the maker's colour and gamma dialogs: their windows are
// localised by the ISIS run time, their texts and font come from the driver.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "DialogFinish.h"
#include "isis/Qd1.h"
#include "model/SDKDriverC.h"
#include "tags/DialogLibrary.h"

namespace model {

INT_PTR CALLBACK LocalizeDialogHook(HWND window, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) QdTranslateWindow(window);
    return 0;
}

int WINAPI LookupLocalizedText(const char* key, char* buffer, int length, void* driver) {
    if (!key) return 0;
    SDKDriverC* model = ModelOf(driver);
    const std::string text = model ? Translate(*model, key) : std::string(key);
    const int size = static_cast<int>(text.size());
    if (!buffer) return size + 1;
    if (length > 0) lstrcpynA(buffer, text.c_str(), length);  // at most length - 1 characters
    return size;
}

int ParseFontSpec(const char* fontText, char* face, std::size_t faceSize) {
    if (!fontText || !std::strchr(fontText, '/')) return 0;
    std::string parsedFace;
    const std::int32_t points = tags::ParseFontSpec(fontText, parsedFace);
    if (face && faceSize > 0) {
        // The face is cut to the room the caller has.
        const std::size_t length = std::min(parsedFace.size(), faceSize - 1);
        std::memcpy(face, parsedFace.data(), length);
        face[length] = '\0';
    }
    return points;
}

}  // namespace model
