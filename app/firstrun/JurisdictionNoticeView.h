#pragma once

#include "app/firstrun/ConsentPopupView.h"
#include "app/firstrun/NoticeItems.h"
#include "platform/kits/views/LinkLabelDelegate.h"

namespace platform {
class Button;
class Label;
}

// The sensitive-data notice laid over the sign-in screen until the parent accepts it once:
// "同意" reports the consent to the sharing kit, stores "JurisdictionNotice" and removes the
// notice; "暂不使用" ends the application 0.2 s later and stores nothing.
//
// The notice shown names one collected item ("手机号码") under a green header band. A second
// form, built by initSubviews(), names all five items on a plain white panel; the program does
// not show it. Every view is made by its getter on first use, so a form holds only the views
// it asked for.
class JurisdictionNoticeView : public ConsentPopupView, public platform::LinkLabelDelegate
{
    Q_OBJECT
public:
    // What a new notice builds at once: the notice shown, or nothing, for the five-item form
    // built afterwards by initSubviews().
    enum class Build { Shown, Nothing };

    // Lays a new notice over the controller's view, sized to the key window.
    static JurisdictionNoticeView *showInViewController(platform::ViewController *controller)
    {
        return showOver<JurisdictionNoticeView>(controller);
    }

    explicit JurisdictionNoticeView(const QRectF &frame, Build build = Build::Shown);

    // Builds the five-item form on a notice that has built nothing yet; refused (and logged)
    // on one that has.
    void initSubviews();

    platform::View *centerView();
    platform::Label *titleLabel();
    platform::Label *textView();
    platform::View *pointView1() { return m_items.dot(1); }
    platform::Label *titleView1() { return m_items.name(1); }
    platform::View *pointView2() { return m_items.dot(2); }
    platform::Label *titleView2() { return m_items.name(2); }
    platform::View *pointView3() { return m_items.dot(3); }
    platform::Label *titleView3() { return m_items.name(3); }
    platform::View *pointView4() { return m_items.dot(4); }
    platform::Label *titleView4() { return m_items.name(4); }
    platform::View *pointView5() { return m_items.dot(5); }
    platform::Label *titleView5() { return m_items.name(5); }
    platform::View *lineView();
    platform::Label *textView2();
    platform::Label *titleView6();
    platform::Button *cancelButton();
    platform::Button *checkButton();

    // The privacy link ("privacy") opens the user and privacy agreement page over vc(); other
    // links do nothing.
    void didSelectLink(platform::LinkLabel *label, const QString &address) override;

    static QString storedKey() { return QStringLiteral("JurisdictionNotice"); }

private:
    void initPSubViews();
    // The separator under the last item and everything below it, the same in both forms.
    void placeLowerPart(platform::View *lastItem);
    void accept();
    platform::View *onPanel(platform::View *view);

    platform::View *m_centerView = nullptr;
    platform::Label *m_titleLabel = nullptr;
    platform::Label *m_textView = nullptr;
    NoticeItems m_items;
    platform::View *m_lineView = nullptr;
    platform::Label *m_textView2 = nullptr;
    platform::Label *m_titleView6 = nullptr;
    platform::Button *m_cancelButton = nullptr;
    platform::Button *m_checkButton = nullptr;
};
