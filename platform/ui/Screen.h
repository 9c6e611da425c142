#pragma once

#include <QRectF>
#include <QSize>

namespace platform {

// The phone screen the program runs on, as configured ("screen": width and height in points,
// scale): 375 x 812 points at scale 3 unless configured otherwise.
class Screen
{
public:
    static Screen mainScreen();

    QRectF bounds() const { return m_bounds; }
    double scale() const { return m_scale; }
    // The current display mode in pixels (bounds x scale).
    QSize currentModeSize() const;
    // The status area's height: 44 points when a side of the screen is 812 or 896, else 20.
    double statusBarHeight() const;
    // The screen's safe-area insets: the status area at the top; 34 points at the bottom on
    // screens with a 44-point status area.
    double safeAreaTop() const { return statusBarHeight(); }
    double safeAreaBottom() const;

private:
    Screen(const QRectF &bounds, double scale);
    QRectF m_bounds;
    double m_scale;
};

} // namespace platform
