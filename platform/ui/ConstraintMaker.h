/*
 * Collects constraint lines for one view. Each attribute method appends a new Constraint through
 * start() and returns it, so the caller can chain relation, target and offset onto that line.
 * specs() then converts every line, in the order they were started.
 */
#pragma once

#include "platform/ui/Constraint.h"

#include <deque>

namespace platform {

class View;

// What a constraint block gets: each call starts a constraint line for the view.
//   view->makeConstraints([&](ConstraintMaker &make) {
//       make.top().equalTo(other->mas_bottom()).offset(17);
//       make.centerX().equalTo(superview);
//       make.size().equalTo(QSizeF(38, 42));
//   });
class ConstraintMaker
{
public:
    // The view is stored as given and never deleted here; each line receives it when specs()
    // converts that line.
    explicit ConstraintMaker(View *view) : m_view(view) {}

    Constraint &left() { return start().left(); }
    Constraint &right() { return start().right(); }
    Constraint &top() { return start().top(); }
    Constraint &bottom() { return start().bottom(); }
    Constraint &leading() { return start().leading(); }
    Constraint &trailing() { return start().trailing(); }
    Constraint &width() { return start().width(); }
    Constraint &height() { return start().height(); }
    Constraint &centerX() { return start().centerX(); }
    Constraint &centerY() { return start().centerY(); }
    Constraint &edges() { return start().edges(); }
    Constraint &size() { return start().size(); }
    Constraint &center() { return start().center(); }

    QList<Constraint::Spec> specs() const;

private:
    Constraint &start();
    View *m_view;
    // A deque keeps the references handed out by start() valid when later lines are appended,
    // which a reallocating vector would not.
    std::deque<Constraint> m_lines;
};

} // namespace platform
