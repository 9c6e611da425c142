#pragma once

#include "platform/foundation/Log.h"
#include "platform/ui/Nib.h"
#include "platform/ui/View.h"

#include <QList>
#include <QPointer>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

// Named accessors for the parts of a view's frame and centre (in the superview's coordinates).
// A setter reads the frame (or centre), replaces the one value and writes the whole back.
double x(const platform::View *view);
void setX(platform::View *view, double value);
double y(const platform::View *view);
void setY(platform::View *view, double value);
double left(const platform::View *view);
void setLeft(platform::View *view, double value);
double top(const platform::View *view);
void setTop(platform::View *view, double value);
// Origin x + width; setting it moves the view and keeps its width.
double right(const platform::View *view);
void setRight(platform::View *view, double value);
double bottom(const platform::View *view);
void setBottom(platform::View *view, double value);
double width(const platform::View *view);
void setWidth(platform::View *view, double value);
double height(const platform::View *view);
void setHeight(platform::View *view, double value);
QSizeF size(const platform::View *view);
void setSize(platform::View *view, const QSizeF &value);
double centerX(const platform::View *view);
void setCenterX(platform::View *view, double value);
double centerY(const platform::View *view);
void setCenterY(platform::View *view, double value);

// The sum of the view's left (top) and that of every superview up the chain; bounds origins
// and transforms are not taken into account.
double screenX(const platform::View *view);
double screenY(const platform::View *view);

void addSubviews(platform::View *view, const QList<platform::View *> &subviews);

// Grows the area in which the view takes touches by the four margins (kept in single precision).
void setEnlargeEdgeWithTop(platform::View *view, double top, double right, double bottom, double left);
// The bounds grown by the margins, or the bounds when none were set.
QRectF enlargedRect(const platform::View *view);
// Whether the view takes a touch at the point: never while hidden or with user interaction off,
// else when the point lies in enlargedRect() (minimum edges inside, maximum edges outside).
bool pointInside(const platform::View *view, const QPointF &point);

// A view class's layout resource is named after the class.
template<typename ViewClass>
QString nibName()
{
    return QString::fromLatin1(ViewClass::staticMetaObject.className());
}

// The first top-level view of the named layout that is a ViewClass (or a subclass), owned by
// the caller; the other top-level objects are dropped. A layout without one is a packaging
// fault: the program keeps running, but the error is logged naming the layout and the class
// ("WrongNibFormat") and null is answered.
template<typename ViewClass>
ViewClass *loadFromNIBNamed(const QString &name)
{
    QList<QPointer<QObject>> objects;
    for (QObject *object : platform::Nib::instantiate(name))
        objects.append(object);
    ViewClass *found = nullptr;
    for (const QPointer<QObject> &object : std::as_const(objects)) {
        if (!found)
            found = qobject_cast<ViewClass *>(object.data());
    }
    for (const QPointer<QObject> &object : std::as_const(objects)) {
        if (object && object != found)
            delete object.data();
    }
    if (!found) {
        platform::log(QStringLiteral("error: WrongNibFormat: Nib for '%1' must contain one UIView, and its class must be '%2'")
                          .arg(name, nibName<ViewClass>()));
    }
    return found;
}

template<typename ViewClass>
ViewClass *loadFromNIB()
{
    return loadFromNIBNamed<ViewClass>(nibName<ViewClass>());
}
