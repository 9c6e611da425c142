#pragma once

#include "platform/ui/View.h"

#include <QPointer>

namespace platform {
class ViewController;
}

// What the first-run consent pop-ups share: a dimmed layer the size of the key window laid over
// a controller's view, the controller it was shown in, and removing itself.
class ConsentPopupView : public platform::View
{
    Q_OBJECT
public:
    // Removes the pop-up from its superview (and frees it).
    void onHide();

    platform::ViewController *vc() const;
    void setVc(platform::ViewController *controller);

protected:
    explicit ConsentPopupView(const QRectF &frame);

    // A tapped link: the privacy one ("privacy") presents the user and privacy agreement page
    // from vc(); others do nothing.
    void openPrivacyLink(const QString &address);

    // A new pop-up of the kind, sized to the key window, laid over the controller's view.
    template<typename Popup>
    static Popup *showOver(platform::ViewController *controller)
    {
        auto *popup = new Popup(keyWindowFrame());
        popup->layOver(controller);
        return popup;
    }

private:
    static QRectF keyWindowFrame();
    void layOver(platform::ViewController *controller);

    QPointer<platform::ViewController> m_vc;
};
