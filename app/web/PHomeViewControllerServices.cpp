// The native services that pages start through the bridge and that answer them later: the
// location with its address, code scanning and saving page images. Until the location service,
// the scanner screen and the photo album are in place they only note the request.
#include "app/web/PHomeViewController.h"

#include "platform/foundation/Log.h"

void PHomeViewController::initBlock()
{
}

void PHomeViewController::initLocation()
{
}

void PHomeViewController::getLocation()
{
    platform::log(QStringLiteral("Web home: a page asked for the location; the location service is not available yet"));
}

void PHomeViewController::scanQrCode()
{
    platform::log(QStringLiteral("Web home: a page asked for a code scan; the scanner is not available yet"));
}

void PHomeViewController::longPressed(const QPointF &location)
{
    Q_UNUSED(location);
    if (!m_longClickSaveImgAble)
        return;
    platform::log(QStringLiteral("Web home: long press on the page; saving images is not available yet"));
}
