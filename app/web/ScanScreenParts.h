#pragma once

#include "platform/kits/scanning/MetadataObject.h"

#include <QString>

namespace platform {
class AlbumManagerDelegate;
class Label;
class ScanManager;
class ScanManagerDelegate;
class ScanningView;
class View;
class ViewController;
}

// What both scanner screens share.
namespace ScanScreenParts {

// The prompt line under the scanning frame, for a view of the size.
platform::Label *promptLabel(double width, double height);
// Sets the shared scan manager up for the screen: the 1920x1080 preset and the four code kinds.
platform::ScanManager *setUpScanManager(platform::ViewController *screen, platform::ScanManagerDelegate *delegate);
// Logs a list of found codes; answers whether it holds any (an empty one is logged as such).
bool logFoundCodes(const QList<platform::MetadataObject> &objects);
// The album button: a picture is picked for the screen, and the scan line rests meanwhile.
void openAlbum(platform::ViewController *screen, platform::AlbumManagerDelegate *delegate,
               platform::ScanningView *scanningView);
// After a cancelled pick: the scanning view back over the camera picture, under the buttons.
void putBackScanningView(platform::View *view, platform::ScanningView *scanningView);
void logNoCodeInPicture();
// Stops the scan line and takes the view away.
void removeScanningView(platform::ScanningView *scanningView);
// Where a scanned text goes on the result page: an address ("http...") or a bar code.
bool isAddress(const QString &text);
// Lets go of the shared managers when the screen still holds them: the camera stops and a
// picture being read is dropped.
void releaseManagers(platform::ScanManagerDelegate *scanDelegate, platform::AlbumManagerDelegate *albumDelegate);

} // namespace ScanScreenParts
