/*
 * Keeps the torch state in one file-level flag and passes it to the scanner's camera when that
 * camera supports a torch. The flag is set even when there is no camera, so isOn reports the last
 * request. A test reset turns the flag back off.
 */
#include "platform/kits/scanning/Torch.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/TestHooks.h"
#include "platform/kits/scanning/ScanManager.h"

#include <QCamera>

namespace platform {

namespace {

bool g_on = false;

// Registers the reset hook once, during static initialisation.
const bool g_resettable = [] {
    TestHooks::onReset([] { g_on = false; });
    return true;
}();

void apply(bool on)
{
    g_on = on;
    QCamera *camera = ScanManager::shared()->camera();
    if (!camera || !camera->isTorchModeSupported(QCamera::TorchOn)) {
        if (on)
            Log::write(QStringLiteral("Torch: this camera has no torch"));
        return;
    }
    // The camera is fetched again on every switch, so the torch follows whatever camera the scan
    // manager currently holds.
    camera->setTorchMode(on ? QCamera::TorchOn : QCamera::TorchOff);
}

} // namespace

void Torch::turnOn() { apply(true); }
void Torch::turnOff() { apply(false); }
bool Torch::isOn() { return g_on; }

bool Torch::isAvailable()
{
    QCamera *camera = ScanManager::shared()->camera();
    return camera && camera->isTorchModeSupported(QCamera::TorchOn);
}

} // namespace platform
