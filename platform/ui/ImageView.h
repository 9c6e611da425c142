#pragma once

#include "platform/ui/View.h"

#include <QImage>

namespace platform {

// Shows an image in its bounds by the content mode. A null image shows nothing.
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

    QImage image() const { return m_image; }
    void setImage(const QImage &image);
    // The image of that name among the resources (a missing one leaves the view empty).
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
    QImage m_image;
    ContentMode m_contentMode = ContentMode::ScaleToFill;
};

} // namespace platform
