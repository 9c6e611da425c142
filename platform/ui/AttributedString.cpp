/*
 * Keeps the text's attributes as a list of runs that only grows. Each setter checks the range,
 * then appends a new run that carries only the one attribute it sets, so overlapping calls pile up
 * instead of splitting earlier runs. attributesAt() folds every covering run in insertion order,
 * which is why later ranges win. Equality compares the runs entry by entry, so the same look built
 * in a different order is not equal.
 */
#include "platform/ui/AttributedString.h"

namespace platform {

// A range may end exactly at the text's end, and zero lengths pass: start 5 with length 0 is valid
// on a five-unit text.
bool AttributedString::validRange(int start, int length) const
{
    return start >= 0 && length >= 0 && start + length <= m_text.size();
}

AttributedString::Run &AttributedString::addRun(int start, int length)
{
    Run run;
    run.start = start;
    run.length = length;
    m_runs.append(run);
    return m_runs.last();
}

bool AttributedString::setForegroundColor(int start, int length, const QColor &color)
{
    if (!validRange(start, length))
        return false;
    addRun(start, length).foregroundColor = color;
    return true;
}

bool AttributedString::setFont(int start, int length, const QFont &font)
{
    if (!validRange(start, length))
        return false;
    addRun(start, length).font = font;
    return true;
}

bool AttributedString::setUnderline(int start, int length, bool underline)
{
    if (!validRange(start, length))
        return false;
    addRun(start, length).underline = underline;
    return true;
}

bool AttributedString::setLink(int start, int length, const QString &address)
{
    if (!validRange(start, length))
        return false;
    addRun(start, length).link = address;
    return true;
}

AttributedString::Run AttributedString::attributesAt(int position) const
{
    Run merged;
    merged.start = position;
    merged.length = 1;
    for (const Run &run : m_runs) {
        // The end is exclusive: a run with start 2 and length 3 covers positions 2, 3 and 4.
        if (position < run.start || position >= run.start + run.length)
            continue;
        if (run.foregroundColor.isValid())
            merged.foregroundColor = run.foregroundColor;
        if (run.font)
            merged.font = run.font;
        // This tests presence, not value, so a later setUnderline(..., false) still overrides an
        // earlier true.
        if (run.underline)
            merged.underline = run.underline;
        if (!run.link.isEmpty())
            merged.link = run.link;
    }
    return merged;
}

bool AttributedString::operator==(const AttributedString &other) const
{
    if (m_text != other.m_text || m_lineSpacing != other.m_lineSpacing
        || m_alignment != other.m_alignment || m_runs.size() != other.m_runs.size())
        return false;
    for (int i = 0; i < m_runs.size(); ++i) {
        const Run &a = m_runs[i], &b = other.m_runs[i];
        if (a.start != b.start || a.length != b.length || a.foregroundColor != b.foregroundColor
            || a.font != b.font || a.underline != b.underline || a.link != b.link)
            return false;
    }
    return true;
}

} // namespace platform
