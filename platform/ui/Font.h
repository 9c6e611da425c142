#pragma once

#include <QFont>

namespace platform {

// The system fonts, sized in points (one point is one logical pixel). The family covers
// Chinese text, so labels and screenshots show it in a CJK face.
class Font
{
public:
    static QFont systemFont(double size);
    static QFont boldSystemFont(double size);
    static QFont systemFont(double size, QFont::Weight weight);
    // The size a font was made with, in points.
    static double pointSize(const QFont &font);
};

} // namespace platform
