/*
 * Builds the system fonts from a family list with CJK coverage, sized in pixels so one point is
 * one logical pixel. pointSize reads that pixel size back, or the point size for fonts made
 * another way.
 */
#include "platform/ui/Font.h"

#include <QStringList>
#include <QtMath>

namespace platform {

QFont Font::systemFont(double size, QFont::Weight weight)
{
    QFont font;
    font.setFamilies(QStringList() << QStringLiteral("Noto Sans CJK SC")
                                   << QStringLiteral("Noto Sans") << QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    // Sizes round to whole pixels, at least 1: 16.6 gives 17, and 0.3 gives 1.
    font.setPixelSize(qMax(1, qRound(size)));
    font.setWeight(weight);
    return font;
}

QFont Font::systemFont(double size) { return systemFont(size, QFont::Normal); }

QFont Font::boldSystemFont(double size) { return systemFont(size, QFont::Bold); }

double Font::pointSize(const QFont &font)
{
    if (font.pixelSize() > 0)
        return font.pixelSize();
    return font.pointSizeF();
}

} // namespace platform
