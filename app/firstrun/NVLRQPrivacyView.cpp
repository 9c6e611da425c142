/*
 * Shows the personal sensitive-information notice over the key window. showPrivacy creates a
 * full-window view, attaches the delegate, adds the view to the key window if there is one, and
 * then builds it with initSubviews. Views are made by their getters on first use and added to a
 * rounded panel, but this view is not a ConsentPopupView and holds no controller. A tap on the
 * close image hides and deletes the notice, onAbort exits at once, and addPopupAnimation pops the
 * first body text from 0.8 through 1.1 and 0.9 back to its own size.
 */
#include "app/firstrun/NVLRQPrivacyView.h"

#include "app/ui/UIColorExtension.h"
#include "app/firstrun/NVLRQPrivacyViewDelegate.h"
#include "app/firstrun/NoticeLooks.h"
#include "app/ui/ScreenScale.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/GradientView.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ShapeMask.h"
#include "platform/ui/Window.h"

#include <QPointer>

using platform::ConstraintMaker;

namespace {

// Duration in seconds of each pop step, so the three steps take 0.3 s after the start.
constexpr double kPopStep = 0.1;

QTransform scale(double x, double y) { return QTransform::fromScale(x, y); }

// The pop's steps after its start at 0.8: over, under, and back to the text's own size.
void popStep(const QPointer<platform::Label> &text, int index)
{
    // Each step's completion starts the next index, and index 3 falls past the list, which stops
    // the chain. The label is held weakly, so a label deleted during the animation also ends it.
    static const QList<QTransform> steps{scale(1.1, 1.1), scale(0.9, 0.9), QTransform()};
    if (!text || index >= steps.size())
        return;
    platform::Animation::animate(
        kPopStep, 0, platform::Animation::Curve::Linear, [text, index] { text->setTransform(steps[index]); },
        [text, index](bool) { popStep(text, index + 1); });
}

} // namespace

NVLRQPrivacyView *NVLRQPrivacyView::showPrivacy(QObject *, NVLRQPrivacyViewDelegate *delegate)
{
    platform::Window *key = platform::Application::shared()->keyWindow();
    // The notice is sized to the key window even when there is none; in that case it is never
    // added to a window, but it is still built and returned.
    auto *notice = new NVLRQPrivacyView(QRectF(QPointF(0, 0), keyWindowSize()));
    notice->setDelegate(delegate);
    if (key)
        key->addSubview(notice);
    notice->initSubviews();
    return notice;
}

NVLRQPrivacyView::NVLRQPrivacyView(const QRectF &frame)
    : View(frame)
    , m_items([this] { return centerView(); })
{
}

NVLRQPrivacyViewDelegate *NVLRQPrivacyView::delegate() const
{
    // Returns the delegate only while m_delegateObject is set, and setDelegate sets it only for a
    // delegate that is also a QObject.
    return m_delegateObject ? m_delegate : nullptr;
}

void NVLRQPrivacyView::setDelegate(NVLRQPrivacyViewDelegate *delegate)
{
    // dynamic_cast gives null both for a delegate that is no QObject and for a null delegate;
    // m_delegate ends up null in both cases, but only the first case is logged.
    m_delegateObject = dynamic_cast<QObject *>(delegate);
    if (delegate && !m_delegateObject) {
        platform::log(QStringLiteral("NVLRQPrivacyView: a delegate that is no QObject cannot be held weakly; "
                                     "the notice has none"));
    }
    m_delegate = m_delegateObject ? delegate : nullptr;
}

platform::View *NVLRQPrivacyView::onPanel(platform::View *view)
{
    centerView()->addSubview(view);
    return view;
}

platform::View *NVLRQPrivacyView::centerView()
{
    if (!m_centerView) {
        m_centerView = NoticeLooks::panel();
        // Unlike the consent pop-ups' panel, this one gets corners rounded by scaled(10).
        m_centerView->setCornerRadius(scaled(10));
        addSubview(m_centerView);
    }
    return m_centerView;
}

platform::View *NVLRQPrivacyView::topView()
{
    if (!m_topView) {
        // The gradient gets a fixed frame at the panel's top-left rather than constraints.
        const QRectF band(0, 0, scaled(315), scaled(154));
        auto *gradient = new platform::GradientView(band);
        gradient->setBackgroundColor(QColor(68, 204, 125));
        gradient->setColors({QColor(47, 194, 140), QColor(68, 204, 125)});
        gradient->setLocations({0, 1});
        // A start of (0,1) and an end of (1,1) run the gradient from left to right, from
        // 47,194,140 to 68,204,125.
        gradient->setStartPoint(QPointF(0, 1));
        gradient->setEndPoint(QPointF(1, 1));
        // Its top corners follow the panel's; the bottom ones stay square.
        platform::ShapeMask::roundCorners(gradient, platform::ShapeMask::TopLeft | platform::ShapeMask::TopRight,
                                          scaled(10));
        onPanel(m_topView = gradient);
    }
    return m_topView;
}

platform::Label *NVLRQPrivacyView::titleLabel()
{
    if (!m_titleLabel)
        onPanel(m_titleLabel = NoticeLooks::label(QStringLiteral("个人敏感信息收集使用说明（核心功能）"), 16,
                                                  colorWithHexString(QStringLiteral("#FFFFFF"))));
    return m_titleLabel;
}

platform::ImageView *NVLRQPrivacyView::imgView()
{
    if (!m_imgView) {
        m_imgView = new platform::ImageView;
        m_imgView->setImage(platform::Image::named(QStringLiteral("user_topview.png")));
        m_imgView->setContentMode(platform::ImageView::ContentMode::ScaleAspectFit);
        onPanel(m_imgView);
    }
    return m_imgView;
}

platform::Label *NVLRQPrivacyView::textView()
{
    if (!m_textView)
        onPanel(m_textView = NoticeLooks::body1());
    return m_textView;
}

platform::View *NVLRQPrivacyView::pointView(int number)
{
    return m_items.dot(number);
}

platform::Label *NVLRQPrivacyView::titleView(int number)
{
    return m_items.name(number);
}

platform::View *NVLRQPrivacyView::lineView()
{
    if (!m_lineView)
        onPanel(m_lineView = NoticeLooks::separator());
    return m_lineView;
}

platform::Label *NVLRQPrivacyView::textView2()
{
    if (!m_textView2)
        onPanel(m_textView2 = NoticeLooks::body2());
    return m_textView2;
}

platform::ImageView *NVLRQPrivacyView::closeView()
{
    if (!m_closeView) {
        m_closeView = new platform::ImageView;
        m_closeView->setImage(platform::Image::named(QStringLiteral("user_close.png")));
        m_closeView->setContentMode(platform::ImageView::ContentMode::ScaleAspectFit);
        m_closeView->setUserInteractionEnabled(true);
        QPointer<NVLRQPrivacyView> self(this);
        m_closeView->addTapGesture([self] {
            if (self)
                self->onHide();
        });
        // Added to the notice rather than to the panel, because it sits 18 × s below the panel's
        // bottom.
        addSubview(m_closeView);
    }
    return m_closeView;
}

void NVLRQPrivacyView::initSubviews()
{
    const double s = screenScale();
    // Set here and not in the constructor, so the dimming appears only once initSubviews runs.
    setBackgroundColor(QColor(0, 0, 0, qRound(0.3 * 255)));
    centerView()->makeConstraints([&](ConstraintMaker &make) {
        make.center().equalTo(this);
        make.size().equalTo(QSizeF(315 * s, 523 * s));
    });
    // Called only to create and add the gradient; its frame is fixed, so it gets no constraints.
    topView();
    titleLabel()->makeConstraints([&](ConstraintMaker &make) {
        make.top().equalTo(centerView()).offset(30 * s);
        make.centerX().equalTo(centerView());
        make.height().equalTo(16 * s);
    });
    imgView()->makeConstraints([&](ConstraintMaker &make) {
        make.top().equalTo(titleLabel()->mas_bottom()).offset(27 * s);
        make.left().equalTo(centerView());
        // Pinned to the panel's left edge at 237.5 × s wide, so the image does not span the 315 ×
        // s panel.
        make.size().equalTo(QSizeF(237.5 * s, 82 * s));
    });
    textView()->makeConstraints([&](ConstraintMaker &make) {
        make.top().equalTo(imgView()->mas_bottom()).offset(10 * s);
        make.centerX().equalTo(centerView());
        make.size().equalTo(QSizeF(283 * s, 70 * s));
    });
    m_items.place(textView(), 1, NoticeItems::count);
    // The separator before body text 2, in two statements: not in the compiler's order of
    // evaluating a call's arguments.
    platform::View *line = lineView();
    platform::Label *body2 = textView2();
    // Body text 2 and its separator hang under item 5's name, the last of the rows placed above.
    NoticeLooks::placeBody2(centerView(), titleView5(), line, body2);
    closeView()->makeConstraints([&](ConstraintMaker &make) {
        make.top().equalTo(centerView()->mas_bottom()).offset(18 * s);
        make.centerX().equalTo(centerView());
        make.size().equalTo(QSizeF(22 * s, 22 * s));
    });
}

void NVLRQPrivacyView::onHide()
{
    removeFromSuperview();
    deleteLater();
}

void NVLRQPrivacyView::onAbort()
{
    // Exits at once with status 0, without the delay that DeclinedConsent uses.
    platform::Application::shared()->exit(0);
}

void NVLRQPrivacyView::addPopupAnimation()
{
    QPointer<platform::Label> text(textView());
    // The pop starts from 80%; popStep(text, 0) then animates to 110%, to 90% and to the identity
    // in turn.
    text->setTransform(scale(0.8, 0.8));
    popStep(text, 0);
}
