// The caption's version on Linux, which has no version resource: the one the build was made with.
#include "platform/version.h"

#include "skarvel_version.h"

namespace skarvel::platform {

std::optional<std::string> CaptionVersion() { return SKARVEL_FILE_VERSION; }

}  // namespace skarvel::platform
