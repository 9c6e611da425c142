#pragma once

#include "tools/messenger-sim/MessengerRequest.h"

#include <QWidget>

class QRadioButton;

namespace messengersim {

// The messenger's question to the person: may the program use their identity? The person picks
// which of the local portal's two WeChat identities answers (one bound to the demo account, one
// bound to none) and approves or declines; closing the window declines.
class ApprovalWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ApprovalWindow(const MessengerRequest &request, QWidget *parent = nullptr);

signals:
    // The code to answer with; empty when the person declined.
    void answered(const QString &code);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void answer(const QString &code);
    QRadioButton *m_bound = nullptr;
    bool m_answered = false;
};

} // namespace messengersim
