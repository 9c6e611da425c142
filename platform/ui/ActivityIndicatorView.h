/*
 * Declares the indicator view. Its style is fixed at construction and chooses size and starting
 * colour. The repaint timer is created as a child of the view.
 */
#pragma once

#include "platform/ui/View.h"

class QTimer;

namespace platform {

// The spinning activity indicator: twelve spokes turning while it animates. Hidden when
// stopped unless told otherwise.
class ActivityIndicatorView : public View
{
    Q_OBJECT
public:
    // WhiteLarge gives the 37-point size; Gray changes only the initial colour to the gray.
    enum class Style { WhiteLarge = 0, White = 1, Gray = 2 };

    explicit ActivityIndicatorView(Style style = Style::White);

    Style style() const { return m_style; }
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool hides);
    bool isAnimating() const { return m_animating; }
    void startAnimating();
    void stopAnimating();

    QSizeF intrinsicContentSize() const override;

protected:
    void drawContent(QPainter &painter) override;

private:
    Style m_style;
    QColor m_color;
    // The constructor also hides the view, matching this default.
    bool m_hidesWhenStopped = true;
    bool m_animating = false;
    // The spoke drawn brightest moves with this index, 0..11.
    int m_step = 0;
    QTimer *m_repaint;
};

} // namespace platform
