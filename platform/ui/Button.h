#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/EdgeInsets.h"

#include <QHash>
#include <QImage>

namespace platform {

class ImageView;
class Label;

// A button with a title, an image and a background image per control state (a state without
// its own value shows the selected one when selected, else the normal one). The image lies
// left of the title, both centred in the content rectangle (the bounds less the content
// insets); the image and title insets move each of them from there.
class Button : public Control
{
    Q_OBJECT
public:
    enum class Type { Custom = 0, System = 1 };
    enum class HorizontalAlignment { Center = 0, Left = 1, Right = 2, Fill = 3 };
    enum class VerticalAlignment { Center = 0, Top = 1, Bottom = 2, Fill = 3 };

    explicit Button(Type type = Type::Custom, const QRectF &frame = QRectF());
    explicit Button(const QRectF &frame);

    Type buttonType() const { return m_type; }

    void setTitle(const QString &title, int state = Normal);
    QString title(int state = Normal) const;
    QString currentTitle() const;
    void setTitleColor(const QColor &color, int state = Normal);
    QColor titleColor(int state = Normal) const;
    QColor currentTitleColor() const;
    void setImage(const QImage &image, int state = Normal);
    QImage image(int state = Normal) const;
    QImage currentImage() const;
    void setBackgroundImage(const QImage &image, int state = Normal);
    QImage backgroundImage(int state = Normal) const;
    QImage currentBackgroundImage() const;
    // The title label's font.
    void setTitleFont(const QFont &font);
    QFont titleFont() const;

    Label *titleLabel() const { return m_titleLabel; }
    ImageView *imageView() const { return m_imageView; }

    EdgeInsets contentEdgeInsets() const { return m_contentInsets; }
    void setContentEdgeInsets(const EdgeInsets &insets);
    EdgeInsets imageEdgeInsets() const { return m_imageInsets; }
    void setImageEdgeInsets(const EdgeInsets &insets);
    EdgeInsets titleEdgeInsets() const { return m_titleInsets; }
    void setTitleEdgeInsets(const EdgeInsets &insets);
    HorizontalAlignment contentHorizontalAlignment() const { return m_horizontal; }
    void setContentHorizontalAlignment(HorizontalAlignment alignment);
    VerticalAlignment contentVerticalAlignment() const { return m_vertical; }
    void setContentVerticalAlignment(VerticalAlignment alignment);

    void layoutSubviews() override;
    QSizeF intrinsicContentSize() const override;
    QSizeF sizeThatFits(const QSizeF &size) const override;

protected:
    void stateDidChange() override;
    void drawContent(QPainter &painter) override;

private:
    template<typename T>
    T lookup(const QHash<int, T> &values, int state) const;
    void refresh();
    QSizeF titleSize() const;
    QSizeF imageSize() const;

    Type m_type;
    Label *m_titleLabel;
    ImageView *m_imageView;
    QHash<int, QString> m_titles;
    QHash<int, QColor> m_titleColors;
    QHash<int, QImage> m_images;
    QHash<int, QImage> m_backgrounds;
    EdgeInsets m_contentInsets;
    EdgeInsets m_imageInsets;
    EdgeInsets m_titleInsets;
    HorizontalAlignment m_horizontal = HorizontalAlignment::Center;
    VerticalAlignment m_vertical = VerticalAlignment::Center;
};

} // namespace platform
