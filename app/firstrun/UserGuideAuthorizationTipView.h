#pragma once

#include "app/firstrun/ConsentPopupView.h"
#include "platform/kits/views/LinkLabelDelegate.h"

namespace platform {
class Button;
class Label;
class LinkLabel;
}
class LoginViewModel;

// The first-run consent pop-up laid over the first-launch guide: which device permissions the
// application asks for and why, links to the user agreement and the privacy policy, "不同意"
// and "同意并继续". Accepting stores "UserGuideAuthorizationTip" and removes the pop-up;
// declining ends the application 0.2 s later. The agreement texts come through the pop-up's own
// sign-in view model and open in the in-app page presented by the controller it was shown in.
class UserGuideAuthorizationTipView : public ConsentPopupView, public platform::LinkLabelDelegate
{
    Q_OBJECT
public:
    // Lays a new pop-up over the controller's view, sized to the key window; the controller
    // presents the agreement pages.
    static UserGuideAuthorizationTipView *showInViewController(platform::ViewController *controller)
    {
        return showOver<UserGuideAuthorizationTipView>(controller);
    }

    explicit UserGuideAuthorizationTipView(const QRectF &frame);

    platform::View *centerView();
    platform::Label *titleLabel();
    platform::Label *desLabel();
    platform::LinkLabel *protocolLabel();
    platform::Button *disagreeButton();
    platform::Button *agreeButton();
    LoginViewModel *loginViewModel() const { return m_loginViewModel; }

    void didSelectLink(platform::LinkLabel *label, const QString &address) override;

    static QString storedKey() { return QStringLiteral("UserGuideAuthorizationTip"); }

private:
    void createSubviews();
    void bindViewModel();
    double panelHeight(double scale);
    platform::Button *panelButton(platform::Button *&member, const QString &title);

    platform::View *m_centerView = nullptr;
    platform::Label *m_titleLabel = nullptr;
    platform::Label *m_desLabel = nullptr;
    platform::LinkLabel *m_protocolLabel = nullptr;
    platform::Button *m_disagreeButton = nullptr;
    platform::Button *m_agreeButton = nullptr;
    LoginViewModel *m_loginViewModel = nullptr;
};
