/*
 * Collects a constraint line through chained calls: attributes are appended, each relate records
 * its own kind of target, offsets add up, and insets and the multiplier are replaced. specs()
 * turns the line into one Spec per attribute, choosing the target by a fixed precedence and
 * folding the offset, the inset's share and any number into the constant.
 */
#include "platform/ui/Constraint.h"

#include "platform/ui/View.h"

namespace platform {

namespace {

bool isSize(LayoutAttribute a) { return a == LayoutAttribute::Width || a == LayoutAttribute::Height; }

// The inset's share of an edge: edges move inwards.
double insetFor(LayoutAttribute a, const EdgeInsets &insets)
{
    switch (a) {
    case LayoutAttribute::Left:
    case LayoutAttribute::Leading: return insets.left;
    case LayoutAttribute::Top: return insets.top;
    case LayoutAttribute::Right:
    case LayoutAttribute::Trailing: return -insets.right;
    case LayoutAttribute::Bottom: return -insets.bottom;
    default: return 0;
    }
}

} // namespace

Constraint &Constraint::add(LayoutAttribute attribute)
{
    m_attributes.append(attribute);
    return *this;
}

Constraint &Constraint::edges()
{
    return add(LayoutAttribute::Top).add(LayoutAttribute::Left).add(LayoutAttribute::Bottom)
        .add(LayoutAttribute::Right);
}

Constraint &Constraint::size() { return add(LayoutAttribute::Width).add(LayoutAttribute::Height); }

Constraint &Constraint::center() { return add(LayoutAttribute::CenterX).add(LayoutAttribute::CenterY); }

Constraint &Constraint::relate(Relation relation, View *view)
{
    m_relation = relation;
    m_targetView = view;
    return *this;
}

Constraint &Constraint::relate(Relation relation, const ViewAttribute &attribute)
{
    m_relation = relation;
    m_targetAttribute = attribute;
    return *this;
}

Constraint &Constraint::relate(Relation relation, double value)
{
    m_relation = relation;
    m_value = value;
    return *this;
}

Constraint &Constraint::equalTo(const QSizeF &size)
{
    m_relation = Relation::Equal;
    m_size = size;
    return *this;
}

Constraint &Constraint::equalTo(const QPointF &point)
{
    m_relation = Relation::Equal;
    m_point = point;
    return *this;
}

Constraint &Constraint::offset(double value)
{
    // This accumulates, so offset(5).offset(3) adds 8 to every constant.
    m_offset += value;
    return *this;
}

Constraint &Constraint::inset(double value) { return insets({value, value, value, value}); }

Constraint &Constraint::insets(const EdgeInsets &insets)
{
    m_insets = insets;
    return *this;
}

Constraint &Constraint::multipliedBy(double factor)
{
    m_multiplier = factor;
    return *this;
}

QList<Constraint::Spec> Constraint::specs(View *view) const
{
    QList<Spec> out;
    for (LayoutAttribute a : m_attributes) {
        Spec spec{a, m_relation, nullptr, LayoutAttribute::None, m_multiplier,
                  m_offset + insetFor(a, m_insets)};
        // Precedence: a view attribute, then a target view, then a size, a point and a number.
        // When several relate calls set different targets on one line, the earlier kind in this
        // order wins.
        if (m_targetAttribute) {
            spec.target = m_targetAttribute->view;
            spec.targetAttribute = m_targetAttribute->attribute;
        } else if (m_targetView) {
            spec.target = m_targetView;
            spec.targetAttribute = a;
        } else if (m_size && isSize(a)) {
            spec.constant += a == LayoutAttribute::Width ? m_size->width() : m_size->height();
            spec.multiplier = 1;
        } else if (m_point && (a == LayoutAttribute::CenterX || a == LayoutAttribute::CenterY)) {
            // A point centres against the superview's centre and keeps the line's multiplier. A
            // null view leaves the target null.
            spec.target = view ? view->superview() : nullptr;
            spec.targetAttribute = a;
            spec.constant += a == LayoutAttribute::CenterX ? m_point->x() : m_point->y();
        } else if (m_value) {
            // For example, left().equalTo(20).offset(4) gives Left = superview.Left × 1 + 24,
            // while width().equalTo(100) gives a constant width of 100 with no target.
            spec.constant += *m_value;
            spec.multiplier = 1;
            if (!isSize(a)) {
                // A number for a position is relative to the superview's same attribute.
                spec.target = view ? view->superview() : nullptr;
                spec.targetAttribute = a;
            }
        } else {
            continue; // a line without a relation adds nothing
        }
        out.append(spec);
    }
    return out;
}

} // namespace platform
