/*
 * Measures wrapped text by laying it out with QTextLayout, one line at a time, at the given width
 * limit.
 */
#include "platform/ui/TextMeasure.h"

#include <QTextLayout>
#include <algorithm>

namespace platform {

QSizeF boundingTextSize(const QString &text, const QFont &font, const QSizeF &within)
{
    QString content = text;
    // QChar::LineSeparator makes each newline a forced break in the layout.
    content.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(content, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    double width = 0;
    double height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(within.width());
        line.setPosition(QPointF(0, height));
        height += line.height();
        // The width is the widest line's natural width, which can be less than the limit.
        width = std::max(width, line.naturalTextWidth());
    }
    layout.endLayout();
    return QSizeF(width, height);
}

} // namespace platform
