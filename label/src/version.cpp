#include "kivbcd.h"
#include "kivbcd/label.h"

#define KIVBCD_LABEL_STRING2(x) #x
#define KIVBCD_LABEL_STRING(x) KIVBCD_LABEL_STRING2(x)

namespace kivbcd::label {

const char* Version() {
#if defined(KIVBCD_VERSION_MAJOR) && defined(KIVBCD_VERSION_MINOR) && defined(KIVBCD_VERSION_PATCH)
    return KIVBCD_LABEL_STRING(KIVBCD_VERSION_MAJOR) "." KIVBCD_LABEL_STRING(
        KIVBCD_VERSION_MINOR) "." KIVBCD_LABEL_STRING(KIVBCD_VERSION_PATCH);
#else
    return KIVBCD_LABEL_VERSION;
#endif
}

}  // namespace kivbcd::label
