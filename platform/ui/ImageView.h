#pragma once

#include "platform/ui/View.h"

#include <QImage>
#include <memory>

class QSvgRenderer;

namespace platform {

// Shows an image in its bounds by the content mode. A null image shows nothing. A named image
// that is an SVG is drawn only when the view is painted, at the size and pixel ratio it is shown
// at (a full-screen picture at the phone's scale is a large image that a view off the screen
// never needs); image() still gives it at the screen's scale.
class ImageView : public View
{
    Q_OBJECT
public:
    enum class ContentMode {
        ScaleToFill = 0,
        ScaleAspectFit = 1,
        ScaleAspectFill = 2,
        Center = 4,
        Top = 5,
        Bottom = 6,
        Left = 7,
        Right = 8,
    };

    explicit ImageView(const QRectF &frame = QRectF());
    // Sized to the image's size in points.
    explicit ImageView(const QImage &image);

    QImage image() const;
    void setImage(const QImage &image);
    // The image of that name among the resources (a missing one leaves the view empty).
    // Takes the place of an image set before, and the other way round.
    void setImageNamed(const QString &name);
    ContentMode contentMode() const { return m_contentMode; }
    void setContentMode(ContentMode mode);

    // Where the image is drawn within the bounds.
    QRectF imageRect() const;

    QSizeF intrinsicContentSize() const override;
    QSizeF sizeThatFits(const QSizeF &size) const override;

protected:
    void drawContent(QPainter &painter) override;

private:
    QSizeF pointSize() const;
    void setNamedSvg(const QString &name, const QString &path);

    QImage m_image;
    // A named SVG: its name (image() draws it by name), its renderer and its last drawing.
    QString m_svgName;
    std::shared_ptr<QSvgRenderer> m_svg;
    QImage m_svgDrawing;
    ContentMode m_contentMode = ContentMode::ScaleToFill;
};

} // namespace platform
