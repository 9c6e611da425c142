#pragma once

#include "platform/ui/AlertAction.h"
#include "platform/ui/ViewController.h"

namespace platform {

class Button;
class Label;

// An alert or an action sheet, presented from a controller over the full screen and drawn in
// the window. A tap on an action dismisses the controller, then runs the action's handler.
// An alert lists a cancel action last when it has more than two actions, and on the left of
// two; an action sheet shows the cancel action apart, at the bottom.
class AlertController : public ViewController
{
    Q_OBJECT
public:
    enum class Style { ActionSheet = 0, Alert = 1 };

    AlertController(const QString &title, const QString &message, Style style,
                    QObject *parent = nullptr);

    QString title() const { return m_title; }
    QString message() const { return m_message; }
    Style preferredStyle() const { return m_style; }
    void addAction(const AlertAction &action);
    QList<AlertAction> actions() const { return m_actions; }
    // The button of an action (by its index in actions()) once the view is loaded.
    Button *buttonForAction(int index);
    // A tap on an action (as the user's tap).
    void tapAction(int index);

    void loadView() override;
    void viewDidLoad() override;

private:
    QList<int> displayOrder() const;
    void layoutBox();

    QString m_title;
    QString m_message;
    Style m_style;
    QList<AlertAction> m_actions;
    View *m_box = nullptr;
    View *m_header = nullptr;
    View *m_cancelBox = nullptr;
    Label *m_titleLabel = nullptr;
    Label *m_messageLabel = nullptr;
    QList<Button *> m_buttons;
    bool m_tapped = false;
};

} // namespace platform
