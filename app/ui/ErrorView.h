#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <QPointer>

// A full-screen notice that a page could not be shown, with a button to try again. Made from
// the layout named "ErrorView".
class ErrorView : public platform::View
{
    Q_OBJECT
public:
    explicit ErrorView(const QRectF &frame = QRectF());

    platform::Button *refreshBtn() const { return m_refreshBtn; }
    void setRefreshBtn(platform::Button *button) { m_refreshBtn = button; }
    platform::Label *messageLabel() const { return m_messageLabel; }
    void setMessageLabel(platform::Label *label) { m_messageLabel = label; }

    void layoutSubviews() override;

private:
    QPointer<platform::Button> m_refreshBtn;
    QPointer<platform::Label> m_messageLabel;
};
