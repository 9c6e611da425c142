/*
 * Builds the share sheet. The constructor drops the last target when download is hidden.
 * initSubviews makes an alert-level window of its own and lays out the image, the target panel,
 * the divider and the close button, all scaled by the width over 375, then shows the sheet. A
 * target tap reaches buttonClicked, which passes the button's tag to buttonEventBlock. dismiss
 * springs the content away, fades the sheet and deletes it; its destructor then schedules the
 * window's deletion.
 */
#include "app/web/QXShareView.h"

#include "app/ui/UIButtonQXCustom.h"
#include "app/ui/ScreenScale.h"
#include "platform/kits/reactive/Command.h"
#include "platform/kits/images/ImageLoader.h"
#include "platform/kits/reactive/Reactive.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/SpringAnimation.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

// The two lists are parallel: entry i of each gives target i's title and image, and i becomes the
// button tag reported on tap. The last entry is the photo-album target that hideDownload drops.
const QStringList kTitles = {QStringLiteral("微信好友"), QStringLiteral("朋友圈"), QStringLiteral("QQ好友"),
                             QStringLiteral("保存至相册")};
const QStringList kImages = {QStringLiteral("icon_share_weixin_normal"), QStringLiteral("icon_share_wechatTimeline_normal"),
                             QStringLiteral("icon_share_qq_normal"), QStringLiteral("icon_share_weixin_download")};

constexpr double kImageSpacing = 6;
constexpr double kFadeDuration = 0.2;
const QString kSpringKey = QStringLiteral("springAnimation");
// Shrinking to nothing would leave a transform that cannot be inverted for touches.
constexpr double kVanishedScale = 0.001;

// The content's scale springs from `from` to `to`, pushed outwards at the start.
SpringAnimation *scaleSpring(double from, double to, double bounciness, double speed)
{
    auto *spring = new SpringAnimation;
    spring->setFromValue(QPointF(from, from));
    spring->setToValue(QPointF(to, to));
    spring->setVelocity(QPointF(3, 3));
    spring->setBounciness(bounciness, speed);
    return spring;
}

// Example: a width of 320 gives 12, exactly 375 gives 14, and 414 gives 16.
double titleFontSize(double width)
{
    return width < 375 ? 12 : width > 375 ? 16 : 14;
}

} // namespace

QXShareView::QXShareView(bool hideDownload, const QUrl &imageUrl)
    : View(QRectF(0, 0, keyWindowWidth(), keyWindowHeight()))
    , m_imageUrl(imageUrl)
    , m_titleArray(kTitles)
    , m_imageArray(kImages)
{
    // Both lists lose their last entry together so they stay parallel, leaving three targets with
    // indices 0 to 2.
    if (hideDownload) {
        m_titleArray.removeLast();
        m_imageArray.removeLast();
    }
    initSubviews(hideDownload);

    // The close command holds a guarded pointer, so a tap after deletion does nothing; it returns
    // an empty signal because nothing follows the dismissal.
    QPointer<QXShareView> weak(this);
    auto *close = new Command([weak](const QVariant &) {
        if (weak)
            weak->dismiss();
        return Signal::empty();
    }, this);
    bindCommand(m_closeButton, &Control::tapped, close);
}

// When the sheet is deleted first, as after dismiss, its window is still alive and gets scheduled
// here. The guarded pointer is null once the window itself has gone.
QXShareView::~QXShareView()
{
    // From the window's destructor, the deferred deletion is dropped with its other pending events.
    if (m_windowObject)
        m_windowObject->deleteLater();
}

void QXShareView::initSubviews(bool hideDownload)
{
    const double W = frame().width();
    const double H = frame().height();
    // The scale is 1 at a 375-point width. At 414 it is about 1.104, so the 120-point panel
    // becomes about 132.5 points tall.
    const double s = W / 375.0;

    setUserInteractionEnabled(true);
    setBackgroundColor(QColor(0, 0, 0, 153));

    // The window covers the same frame as the sheet and is shown at once; show() adds the sheet to
    // it.
    m_window = new Window(frame());
    m_windowObject = m_window;
    m_window->setBackgroundColor(QColor());
    m_window->setWindowLevel(Window::LevelAlert);
    m_window->setHidden(false);

    m_view = new View;
    m_view->setCenter(m_window->center());
    // With download hidden, the image is hidden and this background stays clear, so only the panel
    // and the close button appear over the dim backdrop.
    m_view->setBackgroundColor(hideDownload ? QColor() : QColor(Qt::white));
    m_view->setClipsToBounds(true);
    m_view->setUserInteractionEnabled(true);

    m_shareImageView = new ImageView;
    m_shareImageView->setHidden(hideDownload);
    QPointer<ImageView> imageView(m_shareImageView);
    // The loader's callback holds a guarded pointer, so an image that arrives after the sheet is
    // gone is dropped.
    ImageLoader::shared()->loadImage(m_shareImageView, m_imageUrl.toString(), QImage(), [imageView](const QImage &image) {
        if (imageView)
            imageView->setImage(image);
    });
    m_shareImageView->setContentMode(ImageView::ContentMode::ScaleAspectFit);

    m_bgView = new View;
    m_bgView->setBackgroundColor(Qt::white);
    m_lineView = new View;
    m_lineView->setBackgroundColor(QColor(228, 228, 228));
    m_closeButton = new Button(Button::Type::Custom);
    m_closeButton->setTitle(QStringLiteral("关闭"));
    m_closeButton->setTitleColor(QColor(102, 102, 102));
    m_closeButton->setBackgroundColor(Qt::white);
    m_closeButton->setUserInteractionEnabled(true);

    m_view->addSubview(m_shareImageView);
    m_view->addSubview(m_bgView);
    m_view->addSubview(m_lineView);
    m_view->addSubview(m_closeButton);
    addSubview(m_view);

    m_view->makeConstraints([&](ConstraintMaker &make) {
        make.center().equalTo(this);
        make.size().equalTo(QSizeF(W, H));
    });
    m_shareImageView->makeConstraints([&](ConstraintMaker &make) {
        make.top().equalTo(mas_top());
        make.left().equalTo(mas_left()).offset(18 * s);
        make.width().equalTo(W - 36 * s);
        make.height().equalTo((H - 180 * s) * s);
    });
    m_bgView->makeConstraints([&](ConstraintMaker &make) {
        make.centerX().equalTo(this);
        make.bottom().equalTo(mas_bottom()).offset(-60 * s);
        make.size().equalTo(QSizeF(W, 120 * s));
    });
    m_lineView->makeConstraints([&](ConstraintMaker &make) {
        make.top().equalTo(m_bgView->mas_bottom()).offset(s);
        make.left().equalTo(m_bgView->mas_left()).offset(12 * s);
        make.size().equalTo(QSizeF(351 * s, s));
    });
    m_closeButton->makeConstraints([&](ConstraintMaker &make) {
        make.top().equalTo(m_lineView->mas_bottom());
        make.centerX().equalTo(this);
        make.size().equalTo(QSizeF(W, 60 * s));
    });
    makeTargetButtons(W, s);
    show();
}

void QXShareView::makeTargetButtons(double W, double s)
{
    const qsizetype n = m_titleArray.size();
    // Targets share the width equally. Example: four targets on a 375 width are 93.75 wide each,
    // at x 0, 93.75, 187.5 and 281.25.
    const double width = W / double(n);
    for (qsizetype i = 0; i < n; ++i) {
        auto *button = new Button(Button::Type::Custom);
        button->setTitle(m_titleArray.at(i));
        button->setTitleColor(QColor(51, 51, 51));
        button->setImage(Image::named(m_imageArray.at(i)));
        setImagePosition(button, QXImagePositionTop, kImageSpacing);
        button->setTitleFont(Font::systemFont(titleFontSize(W)));
        button->setTag(i);
        QPointer<Button> weak(button);
        // The button goes through a guarded pointer, so buttonClicked gets null once the button is
        // gone and then reports nothing.
        connect(button, &Control::tapped, this, [this, weak] { buttonClicked(weak); });
        m_bgView->addSubview(button);
        setImagePosition(button, QXImagePositionTop, kImageSpacing);
        button->makeConstraints([&](ConstraintMaker &make) {
            make.top().equalTo(m_bgView->mas_top()).offset(10 * s);
            make.left().equalTo(m_bgView->mas_left()).offset(width * double(i));
            make.size().equalTo(QSizeF(width, 90 * s));
        });
    }
}

QList<Button *> QXShareView::targetButtons() const
{
    QList<Button *> buttons;
    // Only Button subviews of the panel count, kept in subview order, which is the order
    // makeTargetButtons added them.
    for (View *subview : m_bgView->subviews()) {
        if (auto *button = qobject_cast<Button *>(subview))
            buttons.append(button);
    }
    return buttons;
}

void QXShareView::buttonClicked(Button *button)
{
    // Nothing is reported when no block is set or the button is gone.
    if (button && m_buttonEventBlock)
        m_buttonEventBlock(button->tag());
}

void QXShareView::show()
{
    // The sheet starts transparent and fades to opaque over 0.2 s while the content springs from
    // scale 0.1 to 1.
    m_window->addSubview(this);
    // A bouncy spring in, past full size and back.
    SpringAnimation *spring = scaleSpring(0.1, 1, 10, 10);
    setAlpha(0);
    Animation::animate(kFadeDuration, [this] { setAlpha(1); });
    SpringAnimation::add(m_view, kSpringKey, spring);
}

void QXShareView::dismiss()
{
    // A quick, hardly bouncing spring out; then the sheet fades and goes with its window.
    SpringAnimation *spring = scaleSpring(1, kVanishedScale, 1, 20);
    QPointer<QXShareView> self(this);
    // Each stage re-checks the guarded pointer, because the sheet may be deleted between animation
    // stages. The spring is removed by its key before the sheet leaves its window.
    spring->setCompletion([self](bool) {
        if (!self)
            return;
        Animation::animate(kFadeDuration, [self] { self->setAlpha(0); }, [self](bool) {
            if (!self)
                return;
            SpringAnimation::remove(self->m_view, kSpringKey);
            self->removeFromSuperview();
            self->deleteLater(); // its window goes with it
        });
    });
    SpringAnimation::add(m_view, kSpringKey, spring);
}
