/*
 * A label that turns ranges of its plain text into tappable links. setText clears the links and
 * touch state. addLink and the attribute setters each rebuild the attributed text through refresh,
 * which gives the pressed link the active attributes. hitTest lets touches through only over a
 * link. The touch handlers track the link under the touch when it begins: that link stays
 * highlighted only while the touch stays over it, and a release over it selects it, first through
 * the delegate and then through linkSelected.
 */
#include "platform/kits/views/LinkLabel.h"

#include "platform/kits/views/LinkLabelDelegate.h"

#include <QAbstractTextDocumentLayout>
#include <QPointer>
#include <QTextBlock>
#include <QTextLayout>

namespace platform {

LinkLabel::LinkLabel(const QRectF &frame)
    : Label(frame)
{
    // Touches reach the label only over a link (hitTest), so it may take them.
    setUserInteractionEnabled(true);
}

void LinkLabel::setText(const QString &text)
{
    m_plainText = text;
    m_links.clear();
    // Old indices would point into the cleared list, so the pressed and tracked links are reset.
    m_pressed = m_tracked = -1;
    refresh();
}

bool LinkLabel::addLink(const QString &address, int start, int length)
{
    // The range must lie within the current text. For example, with a text of 5 characters, start
    // 3 and length 2 fits, but length 3 fails.
    if (start < 0 || length <= 0 || start + length > m_plainText.size())
        return false;
    m_links.append({start, length, address});
    refresh();
    return true;
}

bool LinkLabel::addLinkToWord(const QString &address, const QString &word)
{
    if (word.isEmpty())
        return false;
    // Only the first match gets the link, and the search is case-sensitive.
    const int start = int(m_plainText.indexOf(word));
    if (start < 0)
        return false;
    return addLink(address, start, int(word.size()));
}

void LinkLabel::setLinkAttributes(const LinkAttributes &attributes)
{
    m_linkAttributes = attributes;
    refresh();
}

void LinkLabel::setActiveLinkAttributes(const LinkAttributes &attributes)
{
    m_activeLinkAttributes = attributes;
    refresh();
}

void LinkLabel::apply(AttributedString &text, const Link &link, const LinkAttributes &attributes)
{
    text.setLink(link.start, link.length, link.address);
    if (attributes.color.isValid())
        text.setForegroundColor(link.start, link.length, attributes.color);
    // Underline is always set, so leaving it unset removes any underline from the range.
    text.setUnderline(link.start, link.length, attributes.underline.value_or(false));
    if (attributes.font)
        text.setFont(link.start, link.length, *attributes.font);
}

void LinkLabel::refresh()
{
    // The text keeps the label's own font and colour; only the link ranges change.
    AttributedString text(m_plainText);
    // The text is rebuilt from plain text every time, so a link that is no longer pressed goes
    // back to the normal attributes.
    for (int i = 0; i < m_links.size(); ++i)
        apply(text, m_links.at(i), i == m_pressed ? m_activeLinkAttributes : m_linkAttributes);
    setAttributedText(text);
}

void LinkLabel::setPressed(int index)
{
    // Skips the rebuild when nothing changes.
    if (index == m_pressed)
        return;
    m_pressed = index;
    refresh();
}

int LinkLabel::linkIndexAt(const QPointF &point) const
{
    if (m_links.isEmpty() || m_plainText.isEmpty())
        return -1;
    const QRectF area = textRect();
    if (!area.contains(point))
        return -1;
    const bool singleLine = numberOfLines() == 1;
    // A single line is laid out with -1 as its width; more lines are laid out at the text
    // rectangle's width.
    auto document = layoutDocument(singleLine ? -1 : area.width());
    // Converts the point into the text rectangle's coordinates.
    QPointF local = point - area.topLeft();
    if (singleLine) {
        // A single line is aligned as a whole within the width, as it is drawn.
        const double ideal = document->idealWidth();
        const TextAlignment alignment = textAlignment();
        if (alignment == TextAlignment::Center)
            local.rx() -= (area.width() - ideal) / 2;
        else if (alignment == TextAlignment::Right)
            local.rx() -= area.width() - ideal;
    }
    // Lines past the limit, or cut by the bottom edge, are not drawn.
    const int drawn = drawnLineCount(*document, frame().height());
    int lineCount = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QRectF blockRect = document->documentLayout()->blockBoundingRect(block);
        QTextLayout *layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            // Lines are counted across all blocks. Once the count passes the drawn lines, the
            // point is over hidden text.
            if (lineCount++ >= drawn)
                return -1;
            const QTextLine line = layout->lineAt(i);
            const QRectF glyphs = line.naturalTextRect().translated(blockRect.topLeft());
            if (!glyphs.contains(local))
                continue;
            // CursorOnCharacter gives the character under x, not the nearest gap between
            // characters, so the right half of a link's last character still counts as the link.
            const int inBlock = line.xToCursor(local.x() - blockRect.left(), QTextLine::CursorOnCharacter);
            const int position = block.position() + inBlock;
            for (int l = 0; l < m_links.size(); ++l) {
                const Link &link = m_links.at(l);
                if (position >= link.start && position < link.start + link.length)
                    return l;
            }
            // The point is over this line's glyphs but not over any link.
            return -1;
        }
    }
    return -1;
}

View *LinkLabel::hitTest(const QPointF &point)
{
    View *hit = Label::hitTest(point);
    if (hit != this)
        return hit;
    // Returning nullptr over plain text lets the touch go past the label.
    return linkIndexAt(point - bounds().topLeft()) >= 0 ? this : nullptr;
}

void LinkLabel::touchesBegan(const QPointF &point)
{
    m_tracked = linkIndexAt(point);
    setPressed(m_tracked);
}

void LinkLabel::touchesMoved(const QPointF &point)
{
    if (m_tracked < 0)
        return;
    // Moving off the link removes the highlight, and moving back restores it, but only if the
    // touch began on a link.
    setPressed(linkIndexAt(point) == m_tracked ? m_tracked : -1);
}

void LinkLabel::touchesEnded(const QPointF &point)
{
    // Tracking is cleared before any callback, so the label is already reset if the delegate calls
    // setText or starts a new touch.
    const int tracked = m_tracked;
    m_tracked = -1;
    setPressed(-1);
    if (tracked < 0 || linkIndexAt(point) != tracked)
        return;
    // The address is copied first, since the delegate may change the links.
    const QString address = m_links.at(tracked).address;
    // The delegate may destroy the label; the QPointer tells whether the signal can still be
    // emitted.
    QPointer<LinkLabel> self(this);
    if (m_delegate)
        m_delegate->didSelectLink(this, address);
    if (self)
        emit linkSelected(address);
}

void LinkLabel::touchesCancelled()
{
    m_tracked = -1;
    setPressed(-1);
}

} // namespace platform
