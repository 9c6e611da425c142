#pragma once

#include "platform/kits/MetadataObject.h"

#include <QString>

namespace platform {
class AlbumManagerDelegate;
class Label;
class ScanManager;
class ScanManagerDelegate;
class View;
class ViewController;
}

// What both scanner screens share.
namespace ScanScreenParts {

// The prompt line under the scanning frame, for a view of the size.
platform::Label *promptLabel(double width, double height);
// Sets the shared scan manager up for the screen: the 1920x1080 preset and the four code kinds.
platform::ScanManager *setUpScanManager(platform::ViewController *screen, platform::ScanManagerDelegate *delegate);
// The scanner's log line for a list of found codes.
void logFoundCodes(const QList<platform::MetadataObject> &objects);
// Where a scanned text goes on the result page: an address ("http...") or a bar code.
bool isAddress(const QString &text);
// Lets go of the shared managers when the screen still holds them: the camera stops.
void releaseManagers(platform::ScanManagerDelegate *scanDelegate, platform::AlbumManagerDelegate *albumDelegate);

} // namespace ScanScreenParts
