/*
 * Lets the animation engine read and write the shown value of each animatable property, separate
 * from the model value that the getters return. Each write resyncs what depends on it: frame to
 * geometry, alpha and transform to the effect, and background colour to opacity plus a repaint.
 */
#include "platform/ui/View.h"

namespace platform {

// ---- shown values ----

void View::applyShown(Property property, const QVariant &value)
{
    switch (property) {
    case Property::Frame:
        m_shownFrame = value.toRectF();
        syncGeometry();
        break;
    case Property::Alpha:
        m_shownAlpha = value.toDouble();
        syncEffect();
        break;
    case Property::Transform:
        m_shownTransform = value.value<QTransform>();
        syncEffect();
        break;
    case Property::BackgroundColor:
        m_shownBackgroundColor = value.value<QColor>();
        syncOpaque();
        update();
        break;
    }
}

QVariant View::shownValue(Property property) const
{
    switch (property) {
    case Property::Frame: return m_shownFrame;
    case Property::Alpha: return m_shownAlpha;
    case Property::Transform: return QVariant::fromValue(m_shownTransform);
    case Property::BackgroundColor: return m_shownBackgroundColor;
    }
    return {};
}

} // namespace platform
