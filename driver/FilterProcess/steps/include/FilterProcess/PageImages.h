#pragma once
// Images of the driver's raw data: a data message of the scan thread, a stored page buffer.

#include "FilterProcess/FltPara.h"
#include "FilterProcess/Packing.h"

#include "VlmClassLib/Buffers.h"
#include "VlmClassLib/ImageInfo.h"

#include <string>

namespace sdk {
class SDKMsgDataBaseC;
}

namespace vlm::filter {

class FilterProcess;

/// The image of a data message; null for an empty message. `normal` and `room` as for
/// `CreateImageInfoFromBytes`; a complement that the message still owes its bytes is made in the
/// copy.
CImageInfo* CreateImageInfoFromMsg(sdk::SDKMsgDataBaseC* message, const FLTPARAM& page,
                                   bool normal = false, ImageRoom* room = nullptr);
/// The image of a whole stored page; a JPEG page is decoded. Null when no image can be made.
CImageInfo* CreateImageInfoFromPage(CLargeBuffer& buffer, const FLTPARAM& page,
                                    FilterProcess& driver);
/// A new image of this geometry with the whole buffer read into it; null when it cannot be made.
CImageInfo* CreateImageInfoFromBuffer(CLargeBuffer& buffer, int width, int sync, int height,
                                      int bps, int spp, int order);

/// The maker's program folder: kind 0 the maker's own, 1 its shared files, 2 its help. Answers the
/// registry's error, or 87 for another kind.
long GetMakerFolder(char* buffer, std::size_t maximum, int kind);

}  // namespace vlm::filter
