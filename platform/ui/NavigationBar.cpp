/*
 * Draws a navigation bar and places one navigation item's views in it. setItem connects to the
 * item, and rebuild swaps the left, right and title views, making buttons for bar button items and
 * a back button. layoutSubviews places them in the bottom kBarHeight strip of the frame and
 * narrows the centred title label to the room between them. Colours and title attributes come from
 * an appearance when one is set, which overrides the plain setters; defaults fill the gaps.
 */
#include "platform/ui/NavigationBar.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"

#include <QPainter>

namespace platform {

namespace {

// Inset of the left and right item views from the bar's edges; the title's room is measured from
// those views.
constexpr double kSideMargin = 16;

QColor defaultBarColor(bool translucent)
{
    return translucent ? QColor(248, 248, 248, 240) : QColor(Qt::white);
}

} // namespace

NavigationBar::NavigationBar(const QRectF &frame)
    : View(frame)
    , m_titleLabel(new Label)
{
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    addSubview(m_titleLabel);
    // Styled at once so the label has a font and colour before any item is set.
    styleTitle();
}

void NavigationBar::setTranslucent(bool translucent)
{
    m_translucent = translucent;
    update();
}

void NavigationBar::setBarTintColor(const QColor &color)
{
    m_barTintColor = color;
    update();
}

void NavigationBar::setBackgroundImage(const QImage &image)
{
    m_backgroundImage = image;
    update();
}

void NavigationBar::setShadowImage(const QImage &image)
{
    m_shadowImage = image;
    // The flag tells a shadow image set to null, which hides the line, from none ever set, which
    // keeps the default line.
    m_shadowImageSet = true;
    update();
}

void NavigationBar::setTitleTextAttributes(const TextAttributes &attributes)
{
    m_titleAttributes = attributes;
    styleTitle();
}

void NavigationBar::setStandardAppearance(const NavigationBarAppearance &appearance)
{
    m_standard = appearance;
    styleTitle();
    update();
}

void NavigationBar::setScrollEdgeAppearance(const NavigationBarAppearance &appearance)
{
    m_scrollEdge = appearance;
    styleTitle();
    update();
}

std::optional<NavigationBarAppearance> NavigationBar::activeAppearance() const
{
    // Without scrolling content the bar is at its scroll edge.
    if (m_scrollEdge)
        return m_scrollEdge;
    return m_standard;
}

QColor NavigationBar::effectiveBackgroundColor() const
{
    // A background image stands for the colour of its centre pixel.
    const auto imageColor = [](const QImage &image) {
        return image.pixelColor(image.width() / 2, image.height() / 2);
    };
    // Once an appearance exists, the bar tint, the plain background image and the view's
    // background colour are no longer consulted.
    if (const auto appearance = activeAppearance()) {
        if (!appearance->backgroundImage.isNull())
            return imageColor(appearance->backgroundImage);
        return appearance->backgroundColor.isValid() ? appearance->backgroundColor
                                                     : defaultBarColor(m_translucent);
    }
    if (!m_backgroundImage.isNull())
        return imageColor(m_backgroundImage);
    if (m_barTintColor.isValid())
        return m_barTintColor;
    if (backgroundColor().isValid())
        return backgroundColor();
    return defaultBarColor(m_translucent);
}

TextAttributes NavigationBar::effectiveTitleTextAttributes() const
{
    TextAttributes attributes = m_titleAttributes;
    // Appearance attributes replace the plain ones whole rather than merging; a missing colour or
    // font then falls back to black and a 17-point demibold system font, so styleTitle can
    // dereference the font.
    if (const auto appearance = activeAppearance())
        attributes = appearance->titleTextAttributes;
    if (!attributes.foregroundColor.isValid())
        attributes.foregroundColor = Qt::black;
    if (!attributes.font)
        attributes.font = Font::systemFont(17, QFont::DemiBold);
    return attributes;
}

void NavigationBar::styleTitle()
{
    const TextAttributes attributes = effectiveTitleTextAttributes();
    m_titleLabel->setTextColor(attributes.foregroundColor);
    m_titleLabel->setFont(*attributes.font);
    // A new font changes the label's intrinsic height, which layoutSubviews reads.
    setNeedsLayout();
}

QString NavigationBar::shownTitle() const { return m_titleLabel->text(); }

Button *NavigationBar::backButton() const { return m_backButton; }

// The bar's content sits in the bottom kBarHeight of the frame and anything above only gets
// background; a shorter frame puts the top at 0.
double NavigationBar::barTop() const { return qMax(0.0, frame().height() - kBarHeight); }

void NavigationBar::setItem(NavigationItem *item, bool showsBackButton, std::function<void()> back)
{
    // Drops every connection from the old item to this bar, so its changes no longer trigger
    // rebuild.
    if (m_item)
        disconnect(m_item, nullptr, this, nullptr);
    m_item = item;
    m_showsBack = showsBackButton;
    m_back = std::move(back);
    if (item)
        connect(item, &NavigationItem::changed, this, &NavigationBar::rebuild);
    rebuild();
}

void NavigationBar::rebuild()
{
    // Item views go back to their items; views the bar made are dropped.
    for (View *view : {m_titleView.data(), m_leftView.data(), m_rightView.data()}) {
        // A view that has since moved into another superview is left where it is.
        if (view && view->superview() == this)
            view->removeFromSuperview();
    }
    // Only the buttons the bar created are deleted; custom and title views stay with their items.
    for (const auto &own : std::as_const(m_ownViews))
        delete own.data();
    m_ownViews.clear();
    m_titleView = m_leftView = m_rightView = nullptr;
    m_backButton = nullptr;

    // A custom view is used as it is; otherwise a system button is built from the item's title,
    // image and normal and highlighted attributes, then sized to fit.
    const auto viewFor = [this](BarButtonItem *item) -> View * {
        if (!item)
            return nullptr;
        if (item->customView())
            return item->customView();
        auto *button = new Button(Button::Type::System);
        const TextAttributes normal = item->titleTextAttributes(BarButtonItem::Normal);
        const TextAttributes highlighted = item->titleTextAttributes(BarButtonItem::Highlighted);
        button->setTitle(item->title());
        if (!item->image().isNull())
            button->setImage(item->image());
        if (normal.font)
            button->setTitleFont(*normal.font);
        if (normal.foregroundColor.isValid())
            button->setTitleColor(normal.foregroundColor, Control::Normal);
        if (highlighted.foregroundColor.isValid())
            button->setTitleColor(highlighted.foregroundColor, Control::Highlighted);
        button->sizeToFit();
        // The action checks the guarded pointer, so a tap after the item is destroyed does
        // nothing.
        QPointer<BarButtonItem> guarded(item);
        button->addAction([guarded] {
            if (guarded)
                guarded->trigger();
        });
        m_ownViews.append(button);
        return button;
    };

    // The label is emptied when a title view takes its place or there is no item.
    m_titleLabel->setText(m_item && !m_item->titleView() ? m_item->title() : QString());
    if (m_item && m_item->titleView()) {
        m_titleView = m_item->titleView();
        addSubview(m_titleView);
    }
    if (m_item)
        m_leftView = viewFor(m_item->leftBarButtonItem());
    // A back button appears only when the item gives no left view, the bar was told to show one
    // and the item does not hide it.
    if (!m_leftView && m_showsBack && !(m_item && m_item->hidesBackButton())) {
        auto *back = new Button(Button::Type::System);
        back->setTitle(QStringLiteral("‹"));
        back->setTitleFont(Font::systemFont(34));
        back->setFrame(QRectF(0, 0, 44, kBarHeight));
        back->addAction([this] {
            if (m_back)
                m_back();
        });
        m_ownViews.append(back);
        m_backButton = back;
        m_leftView = back;
    }
    if (m_item)
        m_rightView = viewFor(m_item->rightBarButtonItem());
    for (View *view : {m_leftView.data(), m_rightView.data()}) {
        if (view)
            addSubview(view);
    }
    setNeedsLayout();
}

void NavigationBar::layoutSubviews()
{
    View::layoutSubviews();
    const double top = barTop();
    const double width = frame().width();
    double leftEdge = kSideMargin, rightEdge = width - kSideMargin;
    if (m_leftView) {
        const QSizeF size = m_leftView->frame().size();
        // Item views keep their sizes and are centred vertically in the bar strip.
        m_leftView->setFrame(QRectF(kSideMargin, top + (kBarHeight - size.height()) / 2,
                                    size.width(), size.height()));
        leftEdge = m_leftView->frame().right();
    }
    if (m_rightView) {
        const QSizeF size = m_rightView->frame().size();
        m_rightView->setFrame(QRectF(width - kSideMargin - size.width(),
                                     top + (kBarHeight - size.height()) / 2, size.width(),
                                     size.height()));
        rightEdge = m_rightView->frame().left();
    }
    // The title is centred in the bar, narrowed to the room between the items.
    const double half = qMax(0.0, qMin(width / 2 - leftEdge, rightEdge - width / 2) - 4);
    // A title view keeps its own size and is centred in the bar without being narrowed.
    if (m_titleView) {
        const QSizeF size = m_titleView->frame().size();
        m_titleView->setFrame(QRectF((width - size.width()) / 2, top + (kBarHeight - size.height()) / 2,
                                     size.width(), size.height()));
    }
    const double titleHeight = m_titleLabel->intrinsicContentSize().height();
    // half is the smaller distance from the bar's centre to an item edge, less 4 and at least 0:
    // width 375, left edge 60 and right edge 329 give 127.5 less 4, so the label spans 64 to 311.
    m_titleLabel->setFrame(QRectF(width / 2 - half, top + (kBarHeight - titleHeight) / 2, 2 * half,
                                  titleHeight));
}

void NavigationBar::drawContent(QPainter &painter)
{
    const QRectF rect(QPointF(0, 0), frame().size());
    const auto appearance = activeAppearance();
    // The background image is stretched over the whole frame, not just the bar strip.
    const QImage image = appearance ? appearance->backgroundImage : m_backgroundImage;
    if (!image.isNull())
        painter.drawImage(rect, image);
    else
        painter.fillRect(rect, effectiveBackgroundColor());
    // The shadow uses the appearance's shadow colour, else a faint black; a plain shadow image
    // gives its top-left pixel, or transparent when null.
    QColor shadow = appearance ? appearance->shadowColor : QColor(0, 0, 0, 77);
    if (!appearance && m_shadowImageSet)
        shadow = m_shadowImage.isNull() ? QColor(Qt::transparent)
                                        : m_shadowImage.pixelColor(0, 0);
    // An invalid or fully transparent colour draws no line; otherwise the line fills the frame's
    // bottom half point.
    if (shadow.isValid() && shadow.alpha() > 0)
        painter.fillRect(QRectF(0, rect.bottom() - 0.5, rect.width(), 0.5), shadow);
}

} // namespace platform
