#include "VlmClassLib/Platform.h"

#include <string>

namespace vlm::filter {

// The build machine has no boxes: the text goes where the image classes send theirs.
void ShowSystemFilterBox(const char* text, const char* caption) {
    ShowImageBox((std::string(caption) + ": " + text).c_str());
}

}  // namespace vlm::filter
