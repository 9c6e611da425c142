/*
 * Base of the first-run consent pop-ups: a translucent black layer that adds itself to a
 * controller's view, remembers that controller for presenting the agreement page, and removes and
 * deletes itself when hidden.
 */
#include "app/firstrun/ConsentPopupView.h"

#include "app/config/AppConfig.h"
#include "app/ui/ScreenScale.h"
#include "app/web/AgreementPage.h"
#include "platform/ui/ViewController.h"

ConsentPopupView::ConsentPopupView(const QRectF &frame)
    : View(frame)
{
    // An alpha of 0.3 × 255 rounds to 77.
    setBackgroundColor(QColor(0, 0, 0, qRound(0.3 * 255)));
}

QRectF ConsentPopupView::keyWindowFrame()
{
    return QRectF(QPointF(0, 0), keyWindowSize());
}

platform::ViewController *ConsentPopupView::vc() const
{
    return m_vc;
}

void ConsentPopupView::setVc(platform::ViewController *controller)
{
    m_vc = controller;
}

void ConsentPopupView::layOver(platform::ViewController *controller)
{
    setVc(controller);
    controller->view()->addSubview(this);
}

void ConsentPopupView::onHide()
{
    removeFromSuperview();
    // deleteLater rather than delete, so a pop-up hidden from its own button's handler is freed
    // only after that handler returns.
    deleteLater();
}

void ConsentPopupView::openPrivacyLink(const QString &address)
{
    if (address == AgreementPage::privacyAddress())
        AgreementPage::presentAddress(vc(), AppConfig::privacyPageURL(), QStringLiteral("用户和隐私协议"));
}
