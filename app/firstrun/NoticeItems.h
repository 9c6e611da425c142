#pragma once

#include <QList>
#include <QStringList>
#include <functional>

namespace platform {
class Label;
class View;
}

// The collected items that the sensitive-data notices name: a green dot and a name each, made
// on first use and added to the notice's panel, so a notice holds only the items it asks for.
class NoticeItems
{
public:
    static constexpr int count = 5;
    // The names, in their order.
    static QStringList names();

    // `panel` gives the notice's panel (made on first use too).
    explicit NoticeItems(std::function<platform::View *()> panel);

    // Items by their number, 1 to count.
    platform::View *dot(int number);
    platform::Label *name(int number);

    // Lays out the items first to last under a text: the first dot 22 points under it on its
    // left edge, each further dot 21 points under the one before; every name 7 points right of
    // the first dot and vertically centred on its own dot (points scaled to the key window).
    void place(platform::View *above, int first, int last);

private:
    std::function<platform::View *()> m_panel;
    QList<platform::View *> m_dots;
    QList<platform::Label *> m_names;
};
