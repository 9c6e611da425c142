#pragma once

#include <QColor>

namespace platform {

// The platform's grey: 50 % white, opaque. Qt's own Qt::gray is a lighter #A0A0A4.
inline constexpr QColor kGrayColor(128, 128, 128);
// The platform's orange: red 1, green 0.5, blue 0. CSS's orange is a yellower #FFA500.
inline const QColor kOrangeColor = QColor::fromRgbF(1, 0.5, 0);

} // namespace platform
