#pragma once

#include "platform/ui/View.h"

#include <QPointer>
#include <QStringList>

namespace platform {

class AlertViewDelegate;
class Button;
class Label;

// The old-style alert: a title, a message and buttons, drawn inside the key window over a
// dimmed background. Button indexes: the cancel button is 0 when there is one, the other
// buttons follow in the order given, and buttons added later get the next indexes.
// A tap on a button tells the delegate clickedButtonAtIndex, then dismisses the alert through
// dismissWithClickedButtonIndex() (willDismiss, then didDismiss). A subclass that overrides
// dismissWithClickedButtonIndex() without calling the base keeps showing after a tap.
// A shown alert belongs to its window; after its dismissal it deletes itself.
class AlertView : public View
{
    Q_OBJECT
public:
    AlertView(const QString &title, const QString &message, AlertViewDelegate *delegate,
              const QString &cancelButtonTitle, const QStringList &otherButtonTitles = {});
    AlertView();

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QString message() const { return m_message; }
    void setMessage(const QString &message);
    AlertViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(AlertViewDelegate *delegate) { m_delegate = delegate; }

    int addButtonWithTitle(const QString &title);
    int numberOfButtons() const { return m_buttonTitles.size(); }
    QString buttonTitleAtIndex(int index) const { return m_buttonTitles.value(index); }
    int cancelButtonIndex() const { return m_cancelIndex; }
    void setCancelButtonIndex(int index);
    int firstOtherButtonIndex() const;
    // The button of an index while the alert is shown, else null.
    Button *buttonAtIndex(int index) const;

    bool isShowing() const { return m_showing; }
    void show();
    // A tap on the button of the index (as the user's tap).
    void clickButtonAtIndex(int index);
    virtual void dismissWithClickedButtonIndex(int buttonIndex, bool animated);

    // The rectangle of the alert's box in the window.
    QRectF boxFrame() const;

    void layoutSubviews() override;

private:
    void build();
    void clearButtons();

    QString m_title;
    QString m_message;
    AlertViewDelegate *m_delegate = nullptr;
    QStringList m_buttonTitles;
    int m_cancelIndex = -1;
    bool m_showing = false;
    View *m_box;
    Label *m_titleLabel;
    Label *m_messageLabel;
    QList<Button *> m_buttons; // by button index
    QList<View *> m_separators;
};

} // namespace platform
