#pragma once

#include <QColor>

namespace platform {

// The platform's grey: 50 % white, opaque. Qt's own Qt::gray is a lighter #A0A0A4.
inline constexpr QColor kGrayColor(128, 128, 128);

} // namespace platform
