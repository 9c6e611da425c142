#pragma once

#include "platform/foundation/MainQueue.h"
#include "platform/ui/View.h"

namespace platform {

// The scanning frame over the camera picture: the picture outside a centred square is dimmed,
// the square has coloured corners and a scan line that moves down through it while the
// animation timer runs (on the platform clock). The line is the named image when one is set,
// else a drawn line (or a fading grid in the grid style).
class ScanningView : public View
{
    Q_OBJECT
public:
    enum class AnimationStyle { Default = 0, Grid = 1 };

    explicit ScanningView(const QRectF &frame = QRectF());
    ~ScanningView() override;

    QString scanningImageName() const { return m_imageName; }
    void setScanningImageName(const QString &name);
    AnimationStyle scanningAnimationStyle() const { return m_style; }
    void setScanningAnimationStyle(AnimationStyle style);
    QColor cornerColor() const { return m_cornerColor; }
    void setCornerColor(const QColor &color);

    void addTimer();
    void removeTimer();
    bool isAnimating() const { return m_timer != 0; }

    // The square in which codes are read, in the view's coordinates.
    QRectF scanFrame() const;
    // How far the line has come down the square, 0 to 1.
    double scanLineProgress() const { return m_progress; }

protected:
    void drawContent(QPainter &painter) override;

private:
    void step();

    QString m_imageName;
    AnimationStyle m_style = AnimationStyle::Default;
    QColor m_cornerColor = QColor(0x3d, 0xd1, 0x87);
    double m_progress = 0;
    MainQueue::Token m_timer = 0;
};

} // namespace platform
