#pragma once

#include "app/portal/ResponseBlock.h"

#include <QString>
#include <QVariantMap>
#include <memory>

namespace platform { class HttpClient; struct HttpError; }
class BaseRequestManager;

// One portal request: chooses the host by the module path ("action") and the school's local
// flag, sends the parameters with "action" and "start" as a GET query, and hands the reply to
// its manager's envelope decoder. The manager keeps the item from start to delivery.
class RequestItem : public std::enable_shared_from_this<RequestItem>
{
public:
    enum Type : qint32 { GET = 0, POST = 1 };

    static std::shared_ptr<RequestItem> createItemWithtype(qint32 type, const QString &organization,
                                                           const QString &action, const QString &start,
                                                           const QVariantMap &params,
                                                           BaseRequestManager *manager, ResponseBlock response);
    ~RequestItem();

    // Builds and sends the request.
    void request();
    // Drops the response block and the manager, then stops the request. Nothing calls it.
    void cancel();

    // The address of this request by the host table; the HTTP client appends the query.
    QString requestAddress() const;
    // The parameters sent: params with "action" and "start" set (replacing the caller's).
    QVariantMap requestParameters() const;

    qint32 type() const { return m_type; }
    QString action() const { return m_action; }
    QString start() const { return m_start; }
    QVariantMap params() const { return m_params; }
    BaseRequestManager *baseRequestManager() const { return m_manager; }
    platform::HttpClient *requestTask() const { return m_task.get(); }
    QString organization() const { return m_organization; }
    ResponseBlock response() const { return m_response; }
    QVariant responseObject() const { return m_responseObject; }
    void setResponseObject(const QVariant &object) { m_responseObject = object; }

    // The item's key in the manager's table.
    quintptr hash() const { return reinterpret_cast<quintptr>(this); }

    // Log forms with the secrets replaced by "***": parameter values of passwords, tokens,
    // codes, signatures and identity-card numbers (one line of JSON), and every cookie value of a
    // cookie header.
    // The content types a portal reply may come with.
    static const QStringList &acceptedContentTypes();
    static QString maskedParameters(const QVariantMap &parameters);
    static QString maskedCookieText(const QVariant &cookieText);
    // The log line of the kept "MiPushUsingCookie" text (the latest "Set-Cookie" header of a GET
    // reply, a keychain item), masked.
    static QString storedCookieLine();

private:
    RequestItem() = default;
    void sendGet(const QVariantMap &parameters);
    void sendPost(const QVariantMap &parameters);
    void finish(const platform::HttpError &error);

    struct TaskDeleter { void operator()(platform::HttpClient *task) const; };

    qint32 m_type = GET;
    QString m_action;
    QString m_start;
    QVariantMap m_params;
    BaseRequestManager *m_manager = nullptr;
    std::unique_ptr<platform::HttpClient, TaskDeleter> m_task;
    QString m_organization;
    ResponseBlock m_response;
    QVariant m_responseObject;
};
