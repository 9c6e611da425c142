/*
 * A window that names the requesting appId and offers two radio choices plus approve and decline
 * buttons. Approve answers with the simulator's bound or unbound code, depending on which choice
 * is checked. Decline, or closing the window, answers with an empty code. answer lets only the
 * first answer through: it emits answered once and then closes the window.
 */
#include "tools/messenger-sim/ApprovalWindow.h"

#include "tools/portal-sim/PortalSimulator.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace messengersim {

ApprovalWindow::ApprovalWindow(const MessengerRequest &request, QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("微信"));
    auto *question = new QLabel(QStringLiteral("应用 %1 申请使用你的微信身份登录").arg(request.appId));
    question->setWordWrap(true);
    m_bound = new QRadioButton(QStringLiteral("已绑定账号的微信身份"));
    auto *unbound = new QRadioButton(QStringLiteral("未绑定账号的微信身份"));
    m_bound->setChecked(true);
    auto *approve = new QPushButton(QStringLiteral("同意"));
    auto *decline = new QPushButton(QStringLiteral("拒绝"));
    approve->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(decline);
    buttons->addWidget(approve);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(question);
    layout->addWidget(m_bound);
    layout->addWidget(unbound);
    layout->addLayout(buttons);

    connect(approve, &QPushButton::clicked, this, [this] {
        answer(m_bound->isChecked() ? portalsim::PortalSimulator::boundWechatCode()
                                    : portalsim::PortalSimulator::unboundWechatCode());
    });
    connect(decline, &QPushButton::clicked, this, [this] { answer(QString()); });
}

void ApprovalWindow::answer(const QString &code)
{
    // close() leads to closeEvent, which calls answer again. The flag stops that second call from
    // emitting an empty code after a real one.
    if (m_answered)
        return;
    m_answered = true;
    emit answered(code);
    close();
}

void ApprovalWindow::closeEvent(QCloseEvent *event)
{
    answer(QString());
    event->accept();
}

} // namespace messengersim
