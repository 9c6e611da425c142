/*
 * Takes the screen's point size and scale from Configuration, with a default for each that is
 * unset or not positive, and derives the pixel size and the status-bar and safe-area heights from
 * the point size.
 */
#include "platform/ui/Screen.h"

#include "platform/foundation/Configuration.h"

#include <QtMath>

namespace platform {

Screen::Screen(const QRectF &bounds, double scale)
    : m_bounds(bounds)
    , m_scale(scale)
{
}

Screen Screen::mainScreen()
{
    const Configuration &config = Configuration::instance();
    QSizeF size = config.screenSize();
    // If either side is not positive, both sides take the default.
    if (size.width() <= 0 || size.height() <= 0)
        size = QSizeF(375, 812);
    double scale = config.screenScale();
    if (scale <= 0)
        scale = 3;
    return Screen(QRectF(QPointF(0, 0), size), scale);
}

QSize Screen::currentModeSize() const
{
    // Example: 375 x 812 at scale 3 gives 1125 x 2436 pixels.
    return QSize(qRound(m_bounds.width() * m_scale), qRound(m_bounds.height() * m_scale));
}

double Screen::statusBarHeight() const
{
    const auto isNotched = [](double side) { return side == 812 || side == 896; };
    // Exact matches on either side, so 812 counts in portrait and landscape.
    return isNotched(m_bounds.width()) || isNotched(m_bounds.height()) ? 44 : 20;
}

double Screen::safeAreaBottom() const { return statusBarHeight() > 20 ? 34 : 0; }

} // namespace platform
