#pragma once

#include "platform/ui/Constraint.h"

#include <QList>
#include <QRectF>

namespace platform {

class View;

// The constraints that place one view relative to its superview, its siblings or their
// attributes. They are resolved when the superview lays out its subviews: for each axis a
// size comes from a width (height) constraint, from two edges, or from the view's intrinsic
// size (a label with several lines takes the height its text needs at the resolved width);
// a position from an edge or a centre; inequalities then bound the result.
class LayoutConstraints
{
public:
    explicit LayoutConstraints(View *view);

    void add(const QList<Constraint::Spec> &specs);
    // Replaces the constants of constraints with the same attribute, relation and target;
    // others are added.
    void update(const QList<Constraint::Spec> &specs);
    void clear() { m_specs.clear(); }
    bool isEmpty() const { return m_specs.isEmpty(); }
    QList<Constraint::Spec> specs() const { return m_specs; }

    // The frame the constraints give, from the current frames of the views they refer to.
    QRectF resolvedFrame() const;

    // Places every subview of `superview` that has constraints.
    static void resolveSubviews(View *superview);
    // The value of an attribute of a view, in the coordinates of `space` (the superview of
    // the view being placed).
    static double attributeValue(const View *view, LayoutAttribute attribute, const View *space);

private:
    View *m_view;
    QList<Constraint::Spec> m_specs;
};

} // namespace platform
