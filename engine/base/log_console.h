#pragma once
// The terminal's form of a log entry (the default stderr sink writes it).
#include <string>

#include "engine/base/log.h"

namespace engine {

// Rich-text tags (<b>, <color=...>, ...) dropped, and every further line of the
// message and stack trace indented under the first, so an entry never reads as
// several. Ends in a newline.
std::string ConsoleText(LogType type, const std::string& text, const std::string& stackTrace = {});

}  // namespace engine
