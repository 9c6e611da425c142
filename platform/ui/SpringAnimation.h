#pragma once

#include <QObject>
#include <QPointF>
#include <functional>

namespace platform {

class View;

// A spring that moves a view's scale on both axes: each axis is a damped mass on a spring,
//   mass * x'' = -stiffness * (x - to) - damping * x',
// starting at the from value with an initial velocity (scale units per second). Like a block
// animation (see Animation), the view's transform (a pure scale) is the target at once while
// what is shown follows the spring on the platform clock, so a manual clock's advance() runs it
// and layout and touches see the target. Once the scale and its speed are within a small
// tolerance of the target on both axes, the target shows, the animation leaves its view and its
// completion is told true.
//
// A view holds one spring per key: adding another under the same key, or removing the key,
// stops the first where it is, and its completion is told false on the next turn. Any other
// change of the transform stops it too. A spring ends, untold, with its view.
class SpringAnimation : public QObject
{
    Q_OBJECT
public:
    using Completion = std::function<void(bool finished)>;

    SpringAnimation();
    ~SpringAnimation() override;

    QPointF fromValue() const { return m_from; }
    void setFromValue(const QPointF &value) { m_from = value; }
    QPointF toValue() const { return m_to; }
    void setToValue(const QPointF &value) { m_to = value; }
    QPointF velocity() const { return m_velocity; }
    void setVelocity(const QPointF &velocity) { m_velocity = velocity; }
    double mass() const { return m_mass; }
    void setMass(double mass) { m_mass = mass; }
    double stiffness() const { return m_stiffness; }
    void setStiffness(double stiffness) { m_stiffness = stiffness; }
    double damping() const { return m_damping; }
    void setDamping(double damping) { m_damping = damping; }
    // Sets mass, stiffness and damping from the two figures spring animation libraries offer:
    // bounciness (0 to 20: 0 settles without overshoot) and speed (about 0 to 20: higher is
    // quicker). See the definition for the formula.
    void setBounciness(double bounciness, double speed);
    void setCompletion(Completion completion) { m_completion = std::move(completion); }

    // The solution of the spring's equation `seconds` after the start, and its rate of change.
    QPointF valueAt(double seconds) const;
    QPointF velocityAt(double seconds) const;

    // The view takes the animation and it starts at once from its from value.
    static void add(View *view, const QString &key, SpringAnimation *animation);
    static SpringAnimation *forKey(const View *view, const QString &key);
    static void remove(View *view, const QString &key);

private:
    void start(View *view);
    // Seconds until the spring has settled, found frame by frame.
    double settlingTime() const;
    void finish(bool finished);

    QPointF m_from;
    QPointF m_to;
    QPointF m_velocity;
    double m_mass = 1;
    double m_stiffness = 100;
    double m_damping = 10;
    Completion m_completion;
};

} // namespace platform
