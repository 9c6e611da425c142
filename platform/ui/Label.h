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
// lines (0 = as many as needed); a single line is shortened by the line-break mode. The text is
// centred vertically in the bounds. Labels take no touches unless told to.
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

    QSizeF sizeThatFits(const QSizeF &size) const override;
    QSizeF intrinsicContentSize() const override;
    // Where the text is drawn in the bounds.
    QRectF textRect() const;

    // The text laid out as a document for a width (negative = unbounded), with the label's
    // attributes; positions in it are the text's positions.
    std::unique_ptr<QTextDocument> layoutDocument(double width) const;

protected:
    void drawContent(QPainter &painter) override;
    void textDidChange();

private:
    bool isPlainSingleLine() const;
    QSizeF measure(double width) const;
    double heightOfLines(QTextDocument &document, int lines) const;

    QString m_text;
    std::optional<AttributedString> m_attributed;
    QFont m_font;
    QColor m_textColor = Qt::black;
    TextAlignment m_alignment = TextAlignment::Natural;
    int m_numberOfLines = 1;
    LineBreakMode m_lineBreakMode = LineBreakMode::TruncatingTail;
    double m_preferredMaxLayoutWidth = 0;
};

} // namespace platform
