/*
 * Draws a label's plain or attributed text within its bounds and measures it for layout. Setters
 * that change the measured size call textDidChange, which asks the superview for a new layout; the
 * colour, highlight and shrink setters only repaint. Plain single lines use font metrics and
 * QPainter::drawText. All other text goes through a QTextDocument built by documentAt, whose lines
 * forEachLine walks for measuring and fitting. With shrinking on, fontScale picks the largest
 * whole pixel size that fits the frame. textRect, drawContent and showsWholeText use that scale,
 * while measure always uses the full font.
 */
#include "platform/ui/Label.h"

#include "platform/ui/Font.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QtMath>

namespace platform {

namespace {

Qt::TextElideMode elideMode(LineBreakMode mode)
{
    // Only the truncating modes elide; the other modes give ElideNone, and the line is drawn as it
    // is.
    switch (mode) {
    case LineBreakMode::TruncatingHead: return Qt::ElideLeft;
    case LineBreakMode::TruncatingMiddle: return Qt::ElideMiddle;
    case LineBreakMode::TruncatingTail: return Qt::ElideRight;
    default: return Qt::ElideNone;
    }
}

// Calls visit(top of the line's block, line) for the first `lines` lines of the document, or for
// every line when `lines` is 0; measuring and fitting then read the same lines the same way.
template<typename Visit>
void forEachLine(QTextDocument &document, int lines, Visit visit)
{
    auto *layout = document.documentLayout();
    int counted = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // The block's top in the document plus a line's own y within its block places that line in
        // the document.
        const double top = layout->blockBoundingRect(block).top();
        QTextLayout *textLayout = block.layout();
        for (int i = 0; i < textLayout->lineCount(); ++i) {
            visit(top, textLayout->lineAt(i));
            // With lines at 0 the counter never stops the walk, so every line is visited.
            if (lines > 0 && ++counted >= lines)
                return;
        }
    }
}

} // namespace

Label::Label(const QRectF &frame)
    : View(frame)
    , m_font(Font::systemFont(17))
{
    // Labels do not take touches unless this is switched back on.
    setUserInteractionEnabled(false);
}

// Attributed text, when set, takes precedence over the plain text.
QString Label::text() const { return m_attributed ? m_attributed->text() : m_text; }

void Label::setText(const QString &text)
{
    m_text = text;
    // Setting plain text drops any attributed text.
    m_attributed.reset();
    textDidChange();
}

void Label::setAttributedText(const AttributedString &text)
{
    m_attributed = text;
    m_text = text.text();
    textDidChange();
}

void Label::setFont(const QFont &font)
{
    m_font = font;
    textDidChange();
}

void Label::setTextColor(const QColor &color)
{
    m_textColor = color;
    update();
}

void Label::setTextAlignment(TextAlignment alignment)
{
    m_alignment = alignment;
    update();
}

void Label::setNumberOfLines(int lines)
{
    // Negative counts become 0, which means no limit on lines.
    m_numberOfLines = qMax(0, lines);
    textDidChange();
}

void Label::setLineBreakMode(LineBreakMode mode)
{
    m_lineBreakMode = mode;
    textDidChange();
}

void Label::setPreferredMaxLayoutWidth(double width)
{
    m_preferredMaxLayoutWidth = width;
    textDidChange();
}

void Label::setHighlightedTextColor(const QColor &color)
{
    m_highlightedTextColor = color;
    update();
}

void Label::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    update();
}

void Label::setAdjustsFontSizeToFitWidth(bool adjusts)
{
    m_adjustsFontSizeToFitWidth = adjusts;
    // Only a repaint is needed: measuring always uses the full font size, so shrinking never
    // changes the layout size.
    update();
}

void Label::setMinimumScaleFactor(double factor)
{
    // The factor is clamped to 0..1; at 0 the font may shrink down to one pixel.
    m_minimumScaleFactor = qBound(0.0, factor, 1.0);
    update();
}

void Label::textDidChange()
{
    // Constraints that size the label by its text need a new layout of its superview.
    if (superview())
        superview()->setNeedsLayout();
    update();
}

bool Label::isPlainSingleLine() const
{
    // Only these labels skip QTextDocument and draw through QPainter::drawText.
    return m_numberOfLines == 1 && !m_attributed;
}

std::unique_ptr<QTextDocument> Label::layoutDocument(double width) const
{
    // Documents for drawing use the shrunk font, unlike those for measuring.
    return documentAt(width, fontScale());
}

QFont Label::scaledFont(const QFont &font, double scale)
{
    // A scale of 1 or more returns the font unchanged, so a font never grows. Example: 17 pixels
    // at 0.5 gives 8.5, which rounds to 9.
    if (scale >= 1)
        return font;
    QFont scaled = font;
    scaled.setPixelSize(qMax(1, qRound(Font::pointSize(font) * scale)));
    return scaled;
}

std::unique_ptr<QTextDocument> Label::documentAt(double width, double scale) const
{
    auto document = std::make_unique<QTextDocument>();
    document->setDocumentMargin(0);
    const QFont font = scaledFont(m_font, scale);
    document->setDefaultFont(font);
    const TextAlignment alignment =
        m_attributed && m_attributed->alignment() ? *m_attributed->alignment() : m_alignment;
    QTextOption option;
    option.setAlignment(toQtAlignment(alignment));
    // A one-line label never wraps; other labels wrap at word boundaries, or at any character with
    // CharWrapping.
    if (m_numberOfLines == 1)
        option.setWrapMode(QTextOption::NoWrap);
    else if (m_lineBreakMode == LineBreakMode::CharWrapping)
        option.setWrapMode(QTextOption::WrapAnywhere);
    else
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document->setDefaultTextOption(option);

    QTextCursor cursor(document.get());
    QTextBlockFormat block;
    block.setAlignment(toQtAlignment(alignment));
    // Line spacing comes only from attributed text, and only when it is positive; it sets the
    // distance between lines.
    if (m_attributed && m_attributed->lineSpacing() > 0)
        block.setLineHeight(m_attributed->lineSpacing(), QTextBlockFormat::LineDistanceHeight);
    cursor.setBlockFormat(block);

    // While highlighted the highlighted colour replaces every colour of the text.
    const bool highlighted = m_highlighted && m_highlightedTextColor.isValid();
    QTextCharFormat base;
    base.setFont(font);
    base.setForeground(highlighted ? m_highlightedTextColor : m_textColor);
    const QString content = text();
    if (!m_attributed) {
        cursor.insertText(content, base);
    } else {
        // Consecutive positions with the same attributes form one fragment.
        int start = 0;
        while (start < content.size()) {
            const AttributedString::Run first = m_attributed->attributesAt(start);
            int end = start + 1;
            while (end < content.size()) {
                const AttributedString::Run next = m_attributed->attributesAt(end);
                // A change in colour, font, underline or link ends the fragment.
                if (next.foregroundColor != first.foregroundColor || next.font != first.font
                    || next.underline != first.underline || next.link != first.link)
                    break;
                ++end;
            }
            QTextCharFormat format = base;
            if (first.font)
                format.setFont(scaledFont(*first.font, scale));
            if (first.foregroundColor.isValid() && !highlighted)
                format.setForeground(first.foregroundColor);
            if (first.underline)
                format.setFontUnderline(*first.underline);
            if (!first.link.isEmpty())
                format.setAnchorHref(first.link);
            cursor.insertText(content.mid(start, end - start), format);
            start = end;
        }
    }
    // The width is set last, so layout uses it; a width of -1 leaves lines unwrapped.
    document->setTextWidth(width);
    return document;
}

double Label::glyphBottomOfLines(QTextDocument &document, int lines)
{
    double bottom = 0;
    forEachLine(document, lines, [&](double top, const QTextLine &line) {
        // The glyph bottom leaves out line leading, so a line counts as shown once its glyphs fit.
        bottom = top + line.y() + line.ascent() + line.descent();
    });
    return bottom;
}

double Label::heightOfLines(QTextDocument &document, int lines) const
{
    double height = 0;
    forEachLine(document, lines, [&](double top, const QTextLine &line) {
        // The full line height, including leading, is used for sizes.
        height = top + line.y() + line.height();
    });
    return height;
}

int Label::lineCount(QTextDocument &document)
{
    // Calling size() forces the layout, so the block layouts hold their lines before they are
    // counted.
    document.size(); // lays the text out
    int count = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        count += block.layout()->lineCount();
    return count;
}

int Label::drawnLineCount(QTextDocument &document, double height) const
{
    int lines = lineCount(document);
    if (m_numberOfLines > 0)
        lines = qMin(lines, m_numberOfLines);
    // A line that would be cut by the bottom edge is left out, as the phone does; the first line
    // always shows.
    while (lines > 1 && glyphBottomOfLines(document, lines) > height + 0.01)
        --lines;
    return lines;
}

bool Label::fitsAt(double scale) const
{
    const QSizeF bounds = frame().size();
    // A one-line label fits on width alone; its height is never checked.
    if (m_numberOfLines == 1) {
        if (!m_attributed)
            return QFontMetricsF(scaledFont(m_font, scale)).horizontalAdvance(m_text) <= bounds.width() + 0.01;
        // A width of -1 gives the attributed line's natural width.
        return documentAt(-1, scale)->idealWidth() <= bounds.width() + 0.01;
    }
    auto document = documentAt(bounds.width(), scale);
    const int lines = lineCount(*document);
    if (m_numberOfLines > 0 && lines > m_numberOfLines)
        return false;
    // A single line always fits in height; several lines must keep their last glyph bottom within
    // the bounds.
    return lines <= 1 || glyphBottomOfLines(*document, lines) <= bounds.height() + 0.01;
}

double Label::fontScale() const
{
    // There is no shrinking when it is off, when the text is empty, when the frame has no width,
    // or when the text already fits at full size.
    if (!m_adjustsFontSizeToFitWidth || text().isEmpty() || frame().width() <= 0 || fitsAt(1))
        return 1;
    // Whole pixel sizes, from the largest down, as fonts are made in whole points.
    const double size = Font::pointSize(m_font);
    const int smallest = qMax(1, qCeil(size * m_minimumScaleFactor));
    // The search starts one pixel below full size, because full size already failed.
    int pixels = qCeil(size) - 1;
    // Example: a 17-pixel font with factor 0.5 has smallest 9 and tests 16 down to 10. If none
    // fits, the loop stops at 9 without testing it and returns 9/17, about 0.53.
    while (pixels > smallest && !fitsAt(pixels / size))
        --pixels;
    return qMax(smallest, pixels) / size;
}

// Uses the same shrunk scale as drawing, so it tells whether the drawn text fits.
bool Label::showsWholeText() const
{
    // A single line taller than the label still shows whole, centred on it.
    return text().isEmpty() || fitsAt(fontScale());
}

QSizeF Label::measure(double width) const
{
    const QString content = text();
    if (content.isEmpty())
        return QSizeF(0, 0);
    if (isPlainSingleLine()) {
        // Measuring uses the full font, so the size reported for layout does not depend on
        // shrinking.
        const QFontMetricsF metrics(m_font);
        double w = 0;
        for (const QString &line : content.split(QLatin1Char('\n')))
            w = qMax(w, metrics.horizontalAdvance(line));
        // Width is the widest newline-separated segment, rounded up; height is one line of the
        // font.
        return QSizeF(qCeil(w), qCeil(metrics.height()));
    }
    // One-line text is measured without a width limit, so it never wraps.
    auto document = documentAt(m_numberOfLines == 1 ? -1 : width, 1);
    // With numberOfLines at 0, every line counts toward the height.
    const double height = heightOfLines(*document, m_numberOfLines);
    return QSizeF(qCeil(document->idealWidth()), qCeil(height));
}

QSizeF Label::sizeThatFits(const QSizeF &size) const
{
    // A width of zero or less means no limit, passed as -1.
    const double width = size.width() > 0 ? size.width() : -1;
    QSizeF fit = measure(width);
    if (size.width() > 0)
        fit.setWidth(qMin(fit.width(), size.width()));
    return fit;
}

QSizeF Label::intrinsicContentSize() const
{
    double width = -1;
    // One-line labels always measure without a width limit. Wrapped labels use the preferred
    // maximum width, then the current frame width, and otherwise no limit.
    if (m_numberOfLines != 1) {
        if (m_preferredMaxLayoutWidth > 0)
            width = m_preferredMaxLayoutWidth;
        else if (frame().width() > 0)
            width = frame().width();
    }
    return measure(width);
}

QRectF Label::textRect() const
{
    const QRectF area(QPointF(0, 0), frame().size());
    if (text().isEmpty())
        return QRectF(0, area.height() / 2, area.width(), 0);
    const double scale = fontScale();
    double height = 0;
    if (isPlainSingleLine()) {
        // A single line taller than the label stays centred on it, as its glyphs are.
        height = qCeil(QFontMetricsF(scaledFont(m_font, scale)).height());
    } else {
        // Of several lines, those that fit whole are centred.
        auto document = documentAt(m_numberOfLines == 1 ? -1 : (area.width() > 0 ? area.width() : -1), scale);
        const int total = lineCount(*document);
        // Lines whose glyphs would be cut by the bottom edge are left out, keeping at least one.
        const int drawn = drawnLineCount(*document, area.height());
        height = qCeil(heightOfLines(*document, drawn));
        if (drawn == total && m_numberOfLines != 1)
            height = qMin(height, area.height());
    }
    // Centred vertically; for example, an area 44 tall and text 21 tall gives a top of 11.5.
    return QRectF(0, (area.height() - height) / 2, area.width(), height);
}

void Label::drawContent(QPainter &painter)
{
    const QString content = text();
    if (content.isEmpty() || frame().width() <= 0)
        return;
    const QRectF rect = textRect();
    painter.save();
    // Clipping to the text rectangle keeps lines that drawnLineCount left out from being painted.
    painter.setClipRect(rect, Qt::IntersectClip);
    if (isPlainSingleLine()) {
        const QFont font = scaledFont(m_font, fontScale());
        painter.setFont(font);
        painter.setPen(m_highlighted && m_highlightedTextColor.isValid() ? m_highlightedTextColor : m_textColor);
        QString line = content;
        // Newlines become spaces, so the text draws as one line.
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        const QFontMetricsF metrics(font);
        if (elideMode(m_lineBreakMode) != Qt::ElideNone)
            line = metrics.elidedText(line, elideMode(m_lineBreakMode), rect.width());
        // At least one line tall, so a line taller than the label draws from the centred
        // rectangle's top and the clip cuts it.
        painter.drawText(QRectF(rect.x(), rect.y(), rect.width(), qMax(rect.height(), metrics.height())),
                         int(toQtAlignment(m_alignment) | Qt::AlignTop) | Qt::TextSingleLine, line);
    } else {
        auto document = layoutDocument(m_numberOfLines == 1 ? -1 : rect.width());
        painter.translate(rect.topLeft());
        // Without a width, the document is as wide as its text, so alignment is applied here by
        // shifting it.
        if (m_numberOfLines == 1) {
            // An attributed single line: aligned as a whole within the width.
            const double w = document->idealWidth();
            const TextAlignment a = m_attributed && m_attributed->alignment() ? *m_attributed->alignment()
                                                                              : m_alignment;
            if (a == TextAlignment::Center)
                painter.translate((rect.width() - w) / 2, 0);
            else if (a == TextAlignment::Right)
                painter.translate(rect.width() - w, 0);
        }
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette.setColor(QPalette::Text, m_textColor);
        // The clip height is the text rectangle's, so lines below it are not drawn.
        context.clip = QRectF(0, 0, rect.width() + 1000, rect.height());
        document->documentLayout()->draw(&painter, context);
    }
    painter.restore();
}

} // namespace platform
