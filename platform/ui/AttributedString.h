#pragma once

#include "platform/ui/TextAlignment.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <optional>

namespace platform {

// Text with attributes over ranges (UTF-16 positions, as QString counts them): foreground
// colour, font, underline and a link address; and paragraph settings for the whole text
// (line spacing, alignment). Later ranges win where they overlap earlier ones.
class AttributedString
{
public:
    struct Run
    {
        int start = 0;
        int length = 0;
        QColor foregroundColor; // invalid = the label's colour
        std::optional<QFont> font;
        std::optional<bool> underline;
        QString link;
    };

    AttributedString() = default;
    explicit AttributedString(const QString &text) : m_text(text) {}

    QString text() const { return m_text; }
    bool isEmpty() const { return m_text.isEmpty(); }
    int length() const { return m_text.size(); }

    // Each answers false (and changes nothing) for a range outside the text.
    bool setForegroundColor(int start, int length, const QColor &color);
    bool setFont(int start, int length, const QFont &font);
    bool setUnderline(int start, int length, bool underline);
    bool setLink(int start, int length, const QString &address);
    // Whole text.
    void setForegroundColor(const QColor &color) { setForegroundColor(0, length(), color); }
    void setFont(const QFont &font) { setFont(0, length(), font); }

    double lineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(double spacing) { m_lineSpacing = spacing; }
    std::optional<TextAlignment> alignment() const { return m_alignment; }
    void setAlignment(TextAlignment alignment) { m_alignment = alignment; }

    QList<Run> runs() const { return m_runs; }
    // The run attributes in force at a position, merged in order.
    Run attributesAt(int position) const;

    bool operator==(const AttributedString &other) const;

private:
    bool validRange(int start, int length) const;
    Run &addRun(int start, int length);

    QString m_text;
    QList<Run> m_runs;
    double m_lineSpacing = 0;
    std::optional<TextAlignment> m_alignment;
};

} // namespace platform
