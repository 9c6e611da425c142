/*
 * Lays out one share target. setup, run from the constructor, places a square button at 15% of the
 * frame's height and a 15-point label 10 points below it, both as wide as the frame given at
 * construction. configureWithShareItem then fills them from a QXShareMenuItem.
 */
#include "app/web/QXShareMenuItemView.h"

#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextAlignment.h"

using namespace platform;

QXShareMenuItemView::QXShareMenuItemView(const QRectF &frame)
    : View(frame)
{
    setup();
}

Button *QXShareMenuItemView::shareItemButton()
{
    if (!m_shareItemButton) {
        m_shareItemButton = new Button(Button::Type::Custom);
        m_shareItemButton->setCornerRadius(4);
        m_shareItemButton->setClipsToBounds(true);
    }
    return m_shareItemButton;
}

Label *QXShareMenuItemView::shareItemDesLabel()
{
    if (!m_shareItemDesLabel) {
        m_shareItemDesLabel = new Label;
        m_shareItemDesLabel->setFont(Font::systemFont(13));
        m_shareItemDesLabel->setTextColor(QColor(102, 102, 102));
        m_shareItemDesLabel->setBackgroundColor(QColor());
        m_shareItemDesLabel->setTextAlignment(TextAlignment::Center);
    }
    return m_shareItemDesLabel;
}

void QXShareMenuItemView::setup()
{
    const double w = frame().width();
    const double h = frame().height();
    // Example: a 60×100 frame puts a 60×60 button at y 15 and the label at y 85 (15 + 60 + 10).
    // Frames set later do not move them.
    shareItemButton()->setFrame(QRectF(0, 0.15 * h, w, w));
    shareItemDesLabel()->setFrame(QRectF(0, shareItemButton()->frame().bottom() + 10, w, 15));
    addSubview(shareItemButton());
    addSubview(shareItemDesLabel());
    itemViewAnimation();
}

void QXShareMenuItemView::configureWithShareItem(const QXShareMenuItem &item)
{
    // Empty image names are skipped, so that state keeps any image it had. The title is always
    // set, even when empty.
    if (!item.imageName.isEmpty())
        shareItemButton()->setImage(Image::named(item.imageName), Control::Normal);
    if (!item.selectImageName.isEmpty())
        shareItemButton()->setImage(Image::named(item.selectImageName), Control::Highlighted);
    shareItemDesLabel()->setText(item.title);
}

void QXShareMenuItemView::itemViewAnimation()
{
    // Both views are reset to the identity transform; nothing is animated here.
    shareItemButton()->setTransform(QTransform());
    shareItemDesLabel()->setTransform(QTransform());
}
