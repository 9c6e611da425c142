#pragma once

#include "platform/ui/AttributedString.h"
#include "platform/ui/TextAlignment.h"
#include "platform/ui/View.h"

#include <QFont>
#include <QTextDocument>
#include <memory>
#include <optional>

namespace platform {

// A read-only text: plain (font, colour, alignment) or attributed. numberOfLines limits the
// lines (0 = as many as needed); a single line is shortened by the line-break mode, and of
// several lines only those that fit the bounds whole are drawn. The text is centred vertically
// in the bounds. A label may shrink its font to fit its bounds, and draws in its highlighted
// text colour while highlighted. Labels take no touches unless told to.
class Label : public View
{
    Q_OBJECT
public:
    explicit Label(const QRectF &frame = QRectF());

    QString text() const;
    // Replaces any attributed text.
    void setText(const QString &text);
    std::optional<AttributedString> attributedText() const { return m_attributed; }
    void setAttributedText(const AttributedString &text);
    QFont font() const { return m_font; }
    void setFont(const QFont &font);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &color);
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment alignment);
    int numberOfLines() const { return m_numberOfLines; }
    void setNumberOfLines(int lines);
    LineBreakMode lineBreakMode() const { return m_lineBreakMode; }
    void setLineBreakMode(LineBreakMode mode);
    // The width at which the intrinsic size wraps a multi-line text (0 = the current width,
    // or unbounded when the label has none).
    double preferredMaxLayoutWidth() const { return m_preferredMaxLayoutWidth; }
    void setPreferredMaxLayoutWidth(double width);

    // While highlighted, the whole text is drawn in the highlighted text colour (when one is set).
    QColor highlightedTextColor() const { return m_highlightedTextColor; }
    void setHighlightedTextColor(const QColor &color);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);

    // Whether the font shrinks, down to minimumScaleFactor times its size (0 = as far as needed),
    // until the text fits the bounds: one line within the width, several lines within the width
    // and the height. The intrinsic size stays that of the full-size text.
    bool adjustsFontSizeToFitWidth() const { return m_adjustsFontSizeToFitWidth; }
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    double minimumScaleFactor() const { return m_minimumScaleFactor; }
    void setMinimumScaleFactor(double factor);
    // The factor the fonts are drawn at in the current bounds (1 unless the text shrinks).
    double fontScale() const;
    // Whether the text shows whole in the current bounds: no line shortened or left out.
    bool showsWholeText() const;

    QSizeF sizeThatFits(const QSizeF &size) const override;
    QSizeF intrinsicContentSize() const override;
    // Where the text is drawn in the bounds.
    QRectF textRect() const;

    // The text laid out as a document for a width (negative = unbounded), with the label's
    // attributes and fonts as drawn; positions in it are the text's positions.
    std::unique_ptr<QTextDocument> layoutDocument(double width) const;
    // How many lines of a laid-out document are drawn in a height: those within numberOfLines
    // that fit whole, at least one.
    int drawnLineCount(QTextDocument &document, double height) const;

protected:
    void drawContent(QPainter &painter) override;
    void textDidChange();

private:
    bool isPlainSingleLine() const;
    QSizeF measure(double width) const;
    std::unique_ptr<QTextDocument> documentAt(double width, double scale) const;
    static QFont scaledFont(const QFont &font, double scale);
    bool fitsAt(double scale) const;
    static int lineCount(QTextDocument &document);
    // Where the glyphs of the first lines end (a line's height is rounded up beyond them).
    static double glyphBottomOfLines(QTextDocument &document, int lines);
    double heightOfLines(QTextDocument &document, int lines) const;

    QString m_text;
    std::optional<AttributedString> m_attributed;
    QFont m_font;
    QColor m_textColor = Qt::black;
    TextAlignment m_alignment = TextAlignment::Natural;
    int m_numberOfLines = 1;
    LineBreakMode m_lineBreakMode = LineBreakMode::TruncatingTail;
    double m_preferredMaxLayoutWidth = 0;
    QColor m_highlightedTextColor;
    bool m_highlighted = false;
    bool m_adjustsFontSizeToFitWidth = false;
    double m_minimumScaleFactor = 0;
};

} // namespace platform
