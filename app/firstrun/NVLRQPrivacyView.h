#pragma once

#include "app/firstrun/NoticeItems.h"
#include "platform/ui/View.h"

class NVLRQPrivacyViewDelegate;
class QObject;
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

    NVLRQPrivacyViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(NVLRQPrivacyViewDelegate *delegate) { m_delegate = delegate; }

    platform::View *centerView();
    platform::View *topView();
    platform::Label *titleLabel();
    platform::ImageView *imgView();
    platform::Label *textView();
    // The five collected items, in order: dots and names.
    platform::View *pointView(int number);
    platform::Label *titleView(int number);
    platform::View *lineView();
    platform::Label *textView2();
    platform::ImageView *closeView();

private:
    platform::View *onPanel(platform::View *view);

    // Not owned and never read: whoever shows the notice keeps its delegate alive.
    NVLRQPrivacyViewDelegate *m_delegate = nullptr;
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
