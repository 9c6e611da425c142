#pragma once

#include "platform/foundation/MainQueue.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>

namespace platform {

// Recognises a press held still on a view (and anything inside it) for a minimum time of the
// platform clock, and reports where it began. It only watches: the view and the page inside it
// still get every press and release.
class LongPressRecognizer : public QObject
{
    Q_OBJECT
public:
    explicit LongPressRecognizer(QObject *parent = nullptr);
    ~LongPressRecognizer() override;

    // Watches the view; attaching to the view it already watches changes nothing.
    void attach(QWidget *view);
    QWidget *view() const { return m_view; }

    double minimumPressDuration() const { return m_minimumPressDuration; }
    void setMinimumPressDuration(double seconds) { m_minimumPressDuration = seconds; }
    // How far, in points, a press may wander before it no longer counts.
    double allowableMovement() const { return m_allowableMovement; }
    void setAllowableMovement(double points) { m_allowableMovement = points; }

    // The touch sequence in the view's coordinates; the event filter feeds these.
    void touchBegan(const QPointF &location);
    void touchMoved(const QPointF &location);
    void touchEnded();

signals:
    void began(const QPointF &location);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(QObject *object);
    void cancelPending();

    QPointer<QWidget> m_view;
    double m_minimumPressDuration = 0.5;
    double m_allowableMovement = 10;
    QPointF m_start;
    MainQueue::Token m_pending = 0;
};

} // namespace platform
