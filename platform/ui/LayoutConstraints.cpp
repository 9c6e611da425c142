/*
 * Turns a view's constraint specs into a frame. resolvedFrame evaluates each spec against the
 * current frames of the views it names. It sorts the results by axis into equalities, which set an
 * edge, centre or size, and inequalities kept as bounds. It solves the horizontal axis before the
 * vertical one, so a label's height can follow its width. resolveSubviews repeats this over a
 * superview's subviews, because each solve reads sibling frames as they stand.
 */
#include "platform/ui/LayoutConstraints.h"

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <optional>

namespace platform {

namespace {

using Relation = Constraint::Relation;

// An inequality held back until the equalities have fixed a length and origin; its relation is
// never Equal.
struct Bound
{
    LayoutAttribute attribute;
    Relation relation;
    double value;
};

// The constraints of one axis; each equality slot keeps only the last value placed in it, so of
// two equal Left constraints the later wins.
struct Axis
{
    std::optional<double> minEdge, maxEdge, center, size;
    QList<Bound> bounds;
};

// Top, Bottom, Height, CenterY, the safe-area attributes and None all fall to the vertical axis.
bool isHorizontal(LayoutAttribute a)
{
    switch (a) {
    case LayoutAttribute::Left:
    case LayoutAttribute::Right:
    case LayoutAttribute::Leading:
    case LayoutAttribute::Trailing:
    case LayoutAttribute::Width:
    case LayoutAttribute::CenterX:
        return true;
    default:
        return false;
    }
}

// Every inequality goes to the bounds whatever its attribute; equalities fill a slot, with the
// safe-area edges counting as plain top and bottom edges and None dropped.
void place(Axis &axis, LayoutAttribute a, Relation relation, double value)
{
    if (relation != Relation::Equal) {
        axis.bounds.append({a, relation, value});
        return;
    }
    switch (a) {
    case LayoutAttribute::Left:
    case LayoutAttribute::Leading:
    case LayoutAttribute::Top:
    case LayoutAttribute::SafeAreaTop:
        axis.minEdge = value;
        break;
    case LayoutAttribute::Right:
    case LayoutAttribute::Trailing:
    case LayoutAttribute::Bottom:
    case LayoutAttribute::SafeAreaBottom:
        axis.maxEdge = value;
        break;
    case LayoutAttribute::CenterX:
    case LayoutAttribute::CenterY:
        axis.center = value;
        break;
    case LayoutAttribute::Width:
    case LayoutAttribute::Height:
        axis.size = value;
        break;
    case LayoutAttribute::None:
        break;
    }
}

// The safe-area edges are left out here and in isMaxEdge, so inequalities on them, like those on
// centres or None, bound nothing in solve.
bool isMinEdge(LayoutAttribute a)
{
    return a == LayoutAttribute::Left || a == LayoutAttribute::Leading || a == LayoutAttribute::Top;
}

bool isMaxEdge(LayoutAttribute a)
{
    return a == LayoutAttribute::Right || a == LayoutAttribute::Trailing || a == LayoutAttribute::Bottom;
}

bool isSize(LayoutAttribute a) { return a == LayoutAttribute::Width || a == LayoutAttribute::Height; }

// Solves one axis: answers (origin, length).
std::pair<double, double> solve(const Axis &axis, double currentOrigin, double currentLength,
                                const std::function<double(double)> &naturalLength)
{
    // Length comes from the first source present: a size, two edges, or one edge with the centre
    // (min 10 and centre 60 give 100); otherwise it is the natural length.
    double length = currentLength;
    // Whether the equalities alone fixed the length; this decides below whether a min-edge bound
    // may resize the view.
    const bool sized = axis.size || (axis.minEdge && axis.maxEdge)
                       || (axis.center && (axis.minEdge || axis.maxEdge));
    if (axis.size)
        length = *axis.size;
    else if (axis.minEdge && axis.maxEdge)
        length = *axis.maxEdge - *axis.minEdge;
    else if (axis.minEdge && axis.center)
        length = 2 * (*axis.center - *axis.minEdge);
    else if (axis.maxEdge && axis.center)
        length = 2 * (*axis.maxEdge - *axis.center);
    else
        length = naturalLength(currentLength);
    for (const Bound &b : axis.bounds) {
        if (!isSize(b.attribute))
            continue;
        // Size bounds apply in list order, so a later one can undo an earlier: at least 50
        // followed by a cap of 40 leaves 40.
        if (b.relation == Relation::GreaterOrEqual)
            length = qMax(length, b.value);
        else
            length = qMin(length, b.value);
    }
    length = qMax(0.0, length);

    double origin = currentOrigin;
    if (axis.minEdge)
        origin = *axis.minEdge;
    else if (axis.maxEdge)
        origin = *axis.maxEdge - length;
    else if (axis.center)
        origin = *axis.center - length / 2;

    for (const Bound &b : axis.bounds) {
        const bool atLeast = b.relation == Relation::GreaterOrEqual;
        if (isMinEdge(b.attribute)) {
            if (atLeast ? origin < b.value : origin > b.value) {
                // With only a max edge fixed, a min-edge bound keeps the end and shrinks the
                // length: max 100 and natural 30 put the origin at 70, and Left at least 80 gives
                // origin 80 with length 20; otherwise the whole view shifts.
                if (axis.maxEdge && !axis.size && !sized)
                    length = qMax(0.0, origin + length - b.value);
                origin = b.value;
            }
        } else if (isMaxEdge(b.attribute)) {
            const double end = origin + length;
            if (atLeast ? end < b.value : end > b.value) {
                // With a min edge and no fixed size, the end is met by resizing: min 10, natural
                // 200 and Right at most 150 give length 140; otherwise the view shifts to end at
                // the bound.
                if (axis.minEdge && !axis.size)
                    length = qMax(0.0, b.value - origin);
                else
                    origin = b.value - length;
            }
        }
    }
    return {origin, length};
}

} // namespace

LayoutConstraints::LayoutConstraints(View *view)
    : m_view(view)
{
}

// Appends as given, keeping duplicates; for each equality slot the later spec wins when solved.
void LayoutConstraints::add(const QList<Constraint::Spec> &specs) { m_specs.append(specs); }

void LayoutConstraints::update(const QList<Constraint::Spec> &specs)
{
    for (const Constraint::Spec &spec : specs) {
        bool replaced = false;
        for (Constraint::Spec &existing : m_specs) {
            // Every match takes the new constant and multiplier; an unmatched spec is appended, so
            // a later spec in the same list can match one appended earlier.
            if (existing.first == spec.first && existing.relation == spec.relation
                && existing.target == spec.target && existing.targetAttribute == spec.targetAttribute) {
                existing.constant = spec.constant;
                existing.multiplier = spec.multiplier;
                replaced = true;
            }
        }
        if (!replaced)
            m_specs.append(spec);
    }
}

double LayoutConstraints::attributeValue(const View *view, LayoutAttribute attribute,
                                         const View *space)
{
    QRectF rect;
    // The rect is in space's coordinates: the view's own bounds at the origin when it is the
    // space, its frame when space is its superview, else its converted bounds.
    if (view == space)
        rect = QRectF(QPointF(0, 0), view->frame().size());
    else if (view->superview() == space)
        rect = view->frame();
    else
        rect = view->convertRectToView(view->bounds(), space);
    const EdgeInsets safe = view->safeAreaInsets();
    // Leading and Trailing read the same as Left and Right; the safe-area values move the top and
    // bottom inward by the view's own insets.
    switch (attribute) {
    case LayoutAttribute::Left:
    case LayoutAttribute::Leading: return rect.left();
    case LayoutAttribute::Right:
    case LayoutAttribute::Trailing: return rect.right();
    case LayoutAttribute::Top: return rect.top();
    case LayoutAttribute::Bottom: return rect.bottom();
    case LayoutAttribute::Width: return rect.width();
    case LayoutAttribute::Height: return rect.height();
    case LayoutAttribute::CenterX: return rect.center().x();
    case LayoutAttribute::CenterY: return rect.center().y();
    case LayoutAttribute::SafeAreaTop: return rect.top() + safe.top;
    case LayoutAttribute::SafeAreaBottom: return rect.bottom() - safe.bottom;
    case LayoutAttribute::None: return 0;
    }
    return 0;
}

QRectF LayoutConstraints::resolvedFrame() const
{
    const QRectF current = m_view->frame();
    const View *space = m_view->superview();
    Axis horizontal, vertical;
    for (const Constraint::Spec &spec : m_specs) {
        double value = spec.constant;
        if (spec.targetAttribute != LayoutAttribute::None) {
            if (!spec.target)
                continue; // the target is gone
            // A view without a superview can only be constrained to itself, measured in its own
            // coordinates.
            if (!space && spec.target != m_view)
                continue;
            value += attributeValue(spec.target, spec.targetAttribute, space ? space : m_view)
                     * spec.multiplier;
        }
        place(isHorizontal(spec.first) ? horizontal : vertical, spec.first, spec.relation, value);
    }
    const QSizeF natural = m_view->intrinsicContentSize();
    const auto [x, width] = solve(horizontal, current.x(), current.width(), [&](double length) {
        return natural.width() >= 0 ? natural.width() : length;
    });
    // Any Label gets the height sizeThatFits gives at the resolved width; other views take their
    // intrinsic height, or keep the current one when it is negative.
    const auto [y, height] = solve(vertical, current.y(), current.height(), [&](double length) {
        if (qobject_cast<const Label *>(m_view))
            return m_view->sizeThatFits(QSizeF(width, 0)).height();
        return natural.height() >= 0 ? natural.height() : length;
    });
    return QRectF(x, y, width, height);
}

void LayoutConstraints::resolveSubviews(View *superview)
{
    // Views are placed in subview order, again while anything moves, so that a view placed
    // relative to a later sibling settles too.
    for (int pass = 0; pass < 8; ++pass) {
        bool moved = false;
        for (View *child : superview->subviews()) {
            LayoutConstraints *constraints = child->layoutConstraints();
            if (!constraints || constraints->isEmpty())
                continue;
            const QRectF frame = constraints->resolvedFrame();
            const QRectF old = child->frame();
            // Changes under 1e-6 are ignored, so rounding noise neither keeps the passes going nor
            // calls setFrame needlessly.
            if (qAbs(frame.x() - old.x()) > 1e-6 || qAbs(frame.y() - old.y()) > 1e-6
                || qAbs(frame.width() - old.width()) > 1e-6 || qAbs(frame.height() - old.height()) > 1e-6) {
                child->setFrame(frame);
                moved = true;
            }
        }
        // Constraints that never settle stop after eight passes, leaving the frames of the last
        // pass.
        if (!moved)
            break;
    }
}

} // namespace platform
