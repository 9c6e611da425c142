#pragma once

#include "platform/ui/Label.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <optional>

namespace platform {

class LinkLabelDelegate;

// A label whose text carries tappable links. Each link covers a range of the text and has an
// address; links are drawn with the link attributes, the link under a finger with the pressed
// attributes. A tap that starts and ends on the glyphs of the same link (also across wrapped
// lines) calls the delegate with the link's address and emits linkSelected(). Touches anywhere
// else pass through to the views beneath, as for a plain label.
class LinkLabel : public Label
{
    Q_OBJECT
public:
    struct LinkAttributes
    {
        QColor color;                  // invalid = the label's colour
        std::optional<bool> underline; // unset = not underlined
        std::optional<QFont> font;     // unset = the label's font
    };
    struct Link
    {
        int start = 0;
        int length = 0;
        QString address;
    };

    explicit LinkLabel(const QRectF &frame = QRectF());

    // Replaces the text and drops every link.
    void setText(const QString &text);

    // A link over a range; false (and nothing added) for a range outside the text.
    bool addLink(const QString &address, int start, int length);
    // A link over the first occurrence of `word`; false when the text does not contain it.
    bool addLinkToWord(const QString &address, const QString &word);
    QList<Link> links() const { return m_links; }

    // Each setting replaces the previous one as a whole.
    LinkAttributes linkAttributes() const { return m_linkAttributes; }
    void setLinkAttributes(const LinkAttributes &attributes);
    LinkAttributes activeLinkAttributes() const { return m_activeLinkAttributes; }
    void setActiveLinkAttributes(const LinkAttributes &attributes);

    LinkLabelDelegate *delegate() const { return m_delegate; }
    void setDelegate(LinkLabelDelegate *delegate) { m_delegate = delegate; }

    // The index of the link whose glyphs lie under a point of the bounds, or -1.
    int linkIndexAt(const QPointF &point) const;
    // The index of the link being pressed, or -1.
    int pressedLinkIndex() const { return m_pressed; }

    View *hitTest(const QPointF &point) override;
    bool handlesTouches() const override { return true; }
    void touchesBegan(const QPointF &point) override;
    void touchesMoved(const QPointF &point) override;
    void touchesEnded(const QPointF &point) override;
    void touchesCancelled() override;

signals:
    void linkSelected(const QString &address);

private:
    void refresh();
    void setPressed(int index);
    static void apply(AttributedString &text, const Link &link, const LinkAttributes &attributes);

    QString m_plainText;
    QList<Link> m_links;
    LinkAttributes m_linkAttributes;
    LinkAttributes m_activeLinkAttributes;
    LinkLabelDelegate *m_delegate = nullptr;
    int m_pressed = -1;
    int m_tracked = -1;
};

} // namespace platform
