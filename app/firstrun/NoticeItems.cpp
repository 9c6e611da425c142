/*
 * Builds and lays out the collected-item rows of the sensitive-data notices. Dots and names are
 * made only when asked for by number, and each is added to the panel that the stored callback
 * returns, so the panel is made only when the first item is. place() then chains the rows by
 * constraints, each under the one before.
 */
#include "app/firstrun/NoticeItems.h"

#include "app/firstrun/NoticeLooks.h"
#include "app/ui/ScreenScale.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Label.h"

using platform::ConstraintMaker;

QStringList NoticeItems::names()
{
    return {QStringLiteral("用户证件号"), QStringLiteral("出生日期"), QStringLiteral("手机号码"),
            QStringLiteral("联系电话"), QStringLiteral("电子邮箱")};
}

NoticeItems::NoticeItems(std::function<platform::View *()> panel)
    : m_panel(std::move(panel))
    , m_dots(count, nullptr)
    , m_names(count, nullptr)
{
}

platform::View *NoticeItems::dot(int number)
{
    // Numbers out of range are clamped, so 0 gives item 1 and 9 gives item 5 instead of reading
    // outside the list.
    platform::View *&dot = m_dots[qBound(1, number, count) - 1];
    if (!dot) {
        dot = NoticeLooks::itemDot();
        m_panel()->addSubview(dot);
    }
    return dot;
}

platform::Label *NoticeItems::name(int number)
{
    const int index = qBound(1, number, count) - 1;
    platform::Label *&name = m_names[index];
    if (!name) {
        name = NoticeLooks::itemName(names().at(index));
        m_panel()->addSubview(name);
    }
    return name;
}

void NoticeItems::place(platform::View *above, int first, int last)
{
    const double s = screenScale();
    for (int number = first; number <= last; ++number) {
        dot(number)->makeConstraints([&](ConstraintMaker &make) {
            if (number == first) {
                make.top().equalTo(above->mas_bottom()).offset(22 * s);
                make.left().equalTo(above);
            } else {
                // A later dot hangs from the dot before it. With first 1 and last 3, dot 2 sits 21
                // points under dot 1 and dot 3 sits under dot 2. Calling dot() here makes any dot
                // that does not exist yet.
                make.top().equalTo(dot(number - 1)->mas_bottom()).offset(21 * s);
                make.left().equalTo(dot(first));
            }
            make.size().equalTo(QSizeF(5 * s, 5 * s));
        });
        name(number)->makeConstraints([&](ConstraintMaker &make) {
            if (number == first)
                make.left().equalTo(dot(first)->mas_right()).offset(7 * s);
            else
                make.left().equalTo(name(first));
            make.centerY().equalTo(dot(number));
            make.size().equalTo(QSizeF(100 * s, 20 * s));
        });
    }
}
