#pragma once

#include "app/firstrun/ConsentPopupView.h"

namespace platform {
class Button;
class Label;
}

// The sensitive-data notice laid over the sign-in screen until the parent accepts it once:
// "同意" reports the consent to the sharing kit, stores "JurisdictionNotice" and removes the
// notice; "暂不使用" ends the application 0.2 s later and stores nothing.
class JurisdictionNoticeView : public ConsentPopupView
{
    Q_OBJECT
public:
    // Lays a new notice over the controller's view, sized to the key window.
    static JurisdictionNoticeView *showInViewController(platform::ViewController *controller)
    {
        return showOver<JurisdictionNoticeView>(controller);
    }

    explicit JurisdictionNoticeView(const QRectF &frame);

    platform::View *centerView();
    platform::Label *titleLabel();
    platform::Label *textView();
    platform::View *pointView3();
    platform::Label *titleView3();
    platform::View *lineView();
    platform::Label *textView2();
    platform::Label *titleView6();
    platform::Button *cancelButton();
    platform::Button *checkButton();

    static QString storedKey() { return QStringLiteral("JurisdictionNotice"); }

private:
    void initPSubViews();
    void accept();
    platform::View *onPanel(platform::View *view);

    platform::View *m_centerView = nullptr;
    platform::Label *m_titleLabel = nullptr;
    platform::Label *m_textView = nullptr;
    platform::View *m_pointView3 = nullptr;
    platform::Label *m_titleView3 = nullptr;
    platform::View *m_lineView = nullptr;
    platform::Label *m_textView2 = nullptr;
    platform::Label *m_titleView6 = nullptr;
    platform::Button *m_cancelButton = nullptr;
    platform::Button *m_checkButton = nullptr;
};
