#include "tags/ModelTags.h"

#include "sdk/Errors.h"

namespace tags {

sdk::SDKTagBaseC& DriverTags::At(TagId id) {
    switch (id) {
#define QX_TAG_CASE(name, ...) \
    case TagId::name:          \
        return m_##name;
        QX_MODEL_TAG_LIST(QX_TAG_CASE)
#undef QX_TAG_CASE
    case TagId::kCount:
        break;
    }
    throw sdk::PIX_ERR_NOTAG;
}

sdk::SDKTagBaseC& TagAt(ModelTagDriverI& driver, TagId id) { return driver.ModelTags().At(id); }

}  // namespace tags
