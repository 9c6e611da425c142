#pragma once

#include "app/firstrun/ConsentPopupView.h"
#include "platform/kits/views/LinkLabelDelegate.h"

namespace platform {
class Button;
class Label;
class LinkLabel;
}

// A short consent alert over a screen: one sentence linking to the user and privacy agreement,
// "退出应用" and "同意". Agreeing reports the consent to the sharing kit, stores
// "JurisdictionNotice" (the sensitive-data notice's mark, so either acceptance satisfies both)
// and removes the alert; quitting ends the application 0.2 s later, storing nothing.
class JurisdictionNoticeAlertView : public ConsentPopupView, public platform::LinkLabelDelegate
{
    Q_OBJECT
public:
    // Lays a new alert over the controller's view, sized to the key window.
    static JurisdictionNoticeAlertView *showInViewController(platform::ViewController *controller)
    {
        return showOver<JurisdictionNoticeAlertView>(controller);
    }

    explicit JurisdictionNoticeAlertView(const QRectF &frame);

    platform::View *centerView();
    platform::Label *titleLabel();
    platform::LinkLabel *protocolLabel();
    platform::Button *cancelButton();
    platform::Button *checkButton();

    void didSelectLink(platform::LinkLabel *label, const QString &address) override;

private:
    void initSubviews();
    void agree();

    platform::View *m_centerView = nullptr;
    platform::Label *m_titleLabel = nullptr;
    platform::LinkLabel *m_protocolLabel = nullptr;
    platform::Button *m_cancelButton = nullptr;
    platform::Button *m_checkButton = nullptr;
};
