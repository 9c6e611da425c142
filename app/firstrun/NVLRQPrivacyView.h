#pragma once

#include "app/firstrun/NoticeItems.h"
#include "platform/ui/View.h"

#include <QPointer>

class NVLRQPrivacyViewDelegate;
namespace platform {
class ImageView;
class Label;
}

// A second form of the sensitive-data notice over the key window: a white panel under a green
// gradient band with a picture, both body texts and the five collected items, and a close image
// below the panel. It asks for nothing: it stores and reports nothing, and tapping the close
// image only removes it.
class NVLRQPrivacyView : public platform::View
{
    Q_OBJECT
public:
    // Lays a new notice over the key window; the first argument is not used.
    static NVLRQPrivacyView *showPrivacy(QObject *unused, NVLRQPrivacyViewDelegate *delegate);

    explicit NVLRQPrivacyView(const QRectF &frame = QRectF());

    void initSubviews();
    // Removes the notice from its superview (and frees it).
    void onHide();
    void onClose() { onHide(); }
    // Ends the application at once, in order.
    static void onAbort();
    // A short pop of body text 1: 0.8, 1.1, 0.9 and back to its size over 0.3 s.
    void addPopupAnimation();

    // Held weakly: null once the delegate is gone. Only a delegate that is a QObject can be
    // watched so; any other is refused with a log line, as it would be left dangling.
    NVLRQPrivacyViewDelegate *delegate() const;
    void setDelegate(NVLRQPrivacyViewDelegate *delegate);

    platform::View *centerView();
    platform::View *topView();
    platform::Label *titleLabel();
    platform::ImageView *imgView();
    platform::Label *textView();
    // The five collected items, in order: dots and names, by name and by number (1 to 5).
    platform::View *pointView1() { return pointView(1); }
    platform::Label *titleView1() { return titleView(1); }
    platform::View *pointView2() { return pointView(2); }
    platform::Label *titleView2() { return titleView(2); }
    platform::View *pointView3() { return pointView(3); }
    platform::Label *titleView3() { return titleView(3); }
    platform::View *pointView4() { return pointView(4); }
    platform::Label *titleView4() { return titleView(4); }
    platform::View *pointView5() { return pointView(5); }
    platform::Label *titleView5() { return titleView(5); }
    platform::View *pointView(int number);
    platform::Label *titleView(int number);
    platform::View *lineView();
    platform::Label *textView2();
    platform::ImageView *closeView();

private:
    platform::View *onPanel(platform::View *view);

    NVLRQPrivacyViewDelegate *m_delegate = nullptr;
    // Tells whether m_delegate still lives.
    QPointer<QObject> m_delegateObject;
    platform::View *m_centerView = nullptr;
    platform::View *m_topView = nullptr;
    platform::Label *m_titleLabel = nullptr;
    platform::ImageView *m_imgView = nullptr;
    platform::Label *m_textView = nullptr;
    NoticeItems m_items;
    platform::View *m_lineView = nullptr;
    platform::Label *m_textView2 = nullptr;
    platform::ImageView *m_closeView = nullptr;
};
