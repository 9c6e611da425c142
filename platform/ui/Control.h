#pragma once

#include "platform/ui/View.h"

#include <functional>

namespace platform {

// A view that handles its own touches: enabled, selected and highlighted states, and the
// touch-up-inside action (a press that ends inside the view's touch area).
class Control : public View
{
    Q_OBJECT
public:
    // Control states, with the phone's values; combinations are or-ed.
    enum State { Normal = 0, Highlighted = 1, Disabled = 2, Selected = 4 };

    explicit Control(const QRectF &frame = QRectF());

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    int state() const;

    // Runs the action on every touch up inside (in addition to the tapped() signal).
    void addAction(std::function<void()> action);
    // A tap by the user: ignored while disabled.
    void tap();
    // Sends the touch-up-inside actions, as the platform does for a tap.
    void sendTouchUpInside();

    bool handlesTouches() const override { return true; }
    void touchesBegan(const QPointF &point) override;
    void touchesMoved(const QPointF &point) override;
    void touchesEnded(const QPointF &point) override;
    void touchesCancelled() override;

signals:
    void tapped();
    void touchDown();
    void stateChanged();

protected:
    virtual void stateDidChange() {}

private:
    bool isInsideForTracking(const QPointF &point) const;

    bool m_enabled = true;
    bool m_selected = false;
    bool m_highlighted = false;
    QList<std::function<void()>> m_actions;
};

} // namespace platform
