#pragma once

#include <QSet>
#include <QString>
#include <QVariantMap>
#include <functional>

class LoginViewModel;
class QObject;
namespace platform {
struct Notification;
}

// The WeChat road of a sign-in screen. Each authorisation request carries a state text of its
// own, and only a reply with a state still pending is taken, once: replies meant for other pages
// (the web home's) or replayed ones are left alone.
class WechatSignIn
{
public:
    // The notification that carries WeChat's authorisation replies to every page that asked.
    static QString replyNotification() { return QStringLiteral("WechatAuthCode"); }
    // Sends an authorisation request for the user's profile with a fresh state; when no program
    // takes the messenger's address, the person is told so.
    void sendRequest();
    // Sends an authorisation request with the state; the person hears of a messenger that is missing.
    static void sendRequest(const QString &state);
    static QString noMessengerText() { return QStringLiteral("请先安装微信"); }
    // A "WechatAuthCode" reply. For a pending request of ours: without a code "授权失败" is shown;
    // with one, the view model signs in with it on the road (a number whose truth is the parent
    // flag), hands the binding parameters of an identity without an account to `unbound` and
    // shows its errors. Work is tied to `context`.
    void handleReply(const platform::Notification &notification, LoginViewModel *viewModel, const QVariant &road,
                     QObject *context, const std::function<void(const QVariant &params)> &unbound);
    QSet<QString> pending() const { return m_pending; }

private:
    QSet<QString> m_pending;
};
