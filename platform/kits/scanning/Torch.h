#pragma once

namespace platform {

// The camera's torch. Switching works on the scanner's camera when it has a torch; the state
// is kept either way.
class Torch
{
public:
    static void turnOn();
    static void turnOff();
    static bool isOn();
    static bool isAvailable();
};

} // namespace platform
