#pragma once

#include "platform/ui/EdgeInsets.h"
#include "platform/ui/LayoutAttribute.h"

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <optional>

namespace platform {

class View;

// One line of a constraint block: the attributes of the view being constrained (one or
// several, chained: make.left().right()...), a relation to a target, then offsets and
// multipliers. A target view stands for the same attribute of that view; a number for a
// width or height is that size, for a position it is relative to the superview.
class Constraint
{
public:
    enum class Relation { Equal, GreaterOrEqual, LessOrEqual };

    // Chaining more attributes.
    Constraint &left() { return add(LayoutAttribute::Left); }
    Constraint &right() { return add(LayoutAttribute::Right); }
    Constraint &top() { return add(LayoutAttribute::Top); }
    Constraint &bottom() { return add(LayoutAttribute::Bottom); }
    Constraint &leading() { return add(LayoutAttribute::Leading); }
    Constraint &trailing() { return add(LayoutAttribute::Trailing); }
    Constraint &width() { return add(LayoutAttribute::Width); }
    Constraint &height() { return add(LayoutAttribute::Height); }
    Constraint &centerX() { return add(LayoutAttribute::CenterX); }
    Constraint &centerY() { return add(LayoutAttribute::CenterY); }
    Constraint &edges();
    Constraint &size();
    Constraint &center();

    Constraint &equalTo(View *view) { return relate(Relation::Equal, view); }
    Constraint &equalTo(const ViewAttribute &attribute) { return relate(Relation::Equal, attribute); }
    Constraint &equalTo(double value) { return relate(Relation::Equal, value); }
    Constraint &equalTo(const QSizeF &size);
    Constraint &equalTo(const QPointF &point);
    Constraint &greaterThanOrEqualTo(View *view) { return relate(Relation::GreaterOrEqual, view); }
    Constraint &greaterThanOrEqualTo(const ViewAttribute &a) { return relate(Relation::GreaterOrEqual, a); }
    Constraint &greaterThanOrEqualTo(double value) { return relate(Relation::GreaterOrEqual, value); }
    Constraint &lessThanOrEqualTo(View *view) { return relate(Relation::LessOrEqual, view); }
    Constraint &lessThanOrEqualTo(const ViewAttribute &a) { return relate(Relation::LessOrEqual, a); }
    Constraint &lessThanOrEqualTo(double value) { return relate(Relation::LessOrEqual, value); }

    // Added to every constant.
    Constraint &offset(double value);
    // Moves the edges inwards by the value (left and top by +value, right and bottom by -value).
    Constraint &inset(double value);
    Constraint &insets(const EdgeInsets &insets);
    Constraint &multipliedBy(double factor);
    Constraint &dividedBy(double divisor) { return multipliedBy(divisor != 0 ? 1.0 / divisor : 1.0); }

    // One resolved relation: first = target * multiplier + constant.
    struct Spec
    {
        LayoutAttribute first;
        Relation relation;
        QPointer<View> target; // null with None: a constant
        LayoutAttribute targetAttribute;
        double multiplier;
        double constant;
    };
    QList<Spec> specs(View *view) const;

private:
    Constraint &add(LayoutAttribute attribute);
    Constraint &relate(Relation relation, View *view);
    Constraint &relate(Relation relation, const ViewAttribute &attribute);
    Constraint &relate(Relation relation, double value);

    QList<LayoutAttribute> m_attributes;
    Relation m_relation = Relation::Equal;
    QPointer<View> m_targetView;
    std::optional<ViewAttribute> m_targetAttribute;
    std::optional<double> m_value;
    std::optional<QSizeF> m_size;
    std::optional<QPointF> m_point;
    EdgeInsets m_insets;
    double m_offset = 0;
    double m_multiplier = 1;
};

} // namespace platform
