/*
 * Free functions that read and change single parts of a view's frame or centre, sum frame origins
 * up the superview chain, and forward the touch-area calls to the view. Every setter goes through
 * changeFrame or changeCenter, which copy the current value, let a lambda edit the copy and write
 * the whole value back. Two setters in a row therefore make two writes, and the second reads the
 * frame the first one left.
 */
#include "app/ui/UIViewFrame.h"

namespace {

using platform::View;

void changeFrame(View *view, const std::function<void(QRectF &)> &change)
{
    QRectF frame = view->frame();
    change(frame);
    view->setFrame(frame);
}

void changeCenter(View *view, const std::function<void(QPointF &)> &change)
{
    QPointF center = view->center();
    change(center);
    view->setCenter(center);
}

} // namespace

double x(const View *view) { return view->frame().x(); }
// moveLeft keeps the width: setX(view, 30) on a frame of 0, 0, 100, 40 gives 30, 0, 100, 40.
void setX(View *view, double value) { changeFrame(view, [&](QRectF &f) { f.moveLeft(value); }); }
double y(const View *view) { return view->frame().y(); }
void setY(View *view, double value) { changeFrame(view, [&](QRectF &f) { f.moveTop(value); }); }
double left(const View *view) { return x(view); }
void setLeft(View *view, double value) { setX(view, value); }
double top(const View *view) { return y(view); }
void setTop(View *view, double value) { setY(view, value); }

double right(const View *view)
{
    return view->frame().x() + view->frame().width();
}

void setRight(View *view, double value)
{
    // The origin is derived from the current width: a view 100 wide set to right 320 gets x 220.
    changeFrame(view, [&](QRectF &f) { f.moveLeft(value - f.width()); });
}

double bottom(const View *view)
{
    return view->frame().y() + view->frame().height();
}

void setBottom(View *view, double value)
{
    changeFrame(view, [&](QRectF &f) { f.moveTop(value - f.height()); });
}

double width(const View *view) { return view->frame().width(); }
// setWidth keeps the origin, so only the right edge moves and the centre shifts by half the
// change.
void setWidth(View *view, double value) { changeFrame(view, [&](QRectF &f) { f.setWidth(value); }); }
double height(const View *view) { return view->frame().height(); }
void setHeight(View *view, double value) { changeFrame(view, [&](QRectF &f) { f.setHeight(value); }); }
QSizeF size(const View *view) { return view->frame().size(); }
void setSize(View *view, const QSizeF &value) { changeFrame(view, [&](QRectF &f) { f.setSize(value); }); }

double centerX(const View *view) { return view->center().x(); }
void setCenterX(View *view, double value) { changeCenter(view, [&](QPointF &c) { c.setX(value); }); }
double centerY(const View *view) { return view->center().y(); }
void setCenterY(View *view, double value) { changeCenter(view, [&](QPointF &c) { c.setY(value); }); }

double screenX(const View *view)
{
    double sum = 0;
    // The sum starts at the view itself: a view at left 10 in a superview at left 50 inside a root
    // at left 0 gives 60.
    for (const View *v = view; v; v = v->superview())
        sum += left(v);
    return sum;
}

double screenY(const View *view)
{
    double sum = 0;
    for (const View *v = view; v; v = v->superview())
        sum += top(v);
    return sum;
}

void addSubviews(View *view, const QList<View *> &subviews)
{
    for (View *subview : subviews)
        view->addSubview(subview);
}

void setEnlargeEdgeWithTop(View *view, double top, double right, double bottom, double left)
{
    view->setTouchMargins(float(top), float(right), float(bottom), float(left));
}

QRectF enlargedRect(const View *view)
{
    return view->enlargedRect();
}

bool pointInside(const View *view, const QPointF &point)
{
    return view->pointInside(point);
}
