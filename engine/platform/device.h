#pragma once
// Facts about the machine, read from the host system.
#include <string>

namespace engine {

class Device {
public:
    static int ProcessorCount();
    static int ProcessorFrequencyMHz();  // 0 when the host does not tell
    static std::string OperatingSystem();
    static int SystemMemoryMB();
    static int GraphicsMemoryMB();  // 0: the software renderer has no memory of its own
    static std::string Model();
};

}  // namespace engine
