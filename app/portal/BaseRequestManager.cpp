/*
 * Every portal request goes through one shared manager. Each request becomes a RequestItem, which
 * is kept in a table by its hash until its reply arrives. The reply is then decoded into a status,
 * data and an error record and handed to the caller's block. The organization set here goes into
 * each new item, and observers are told when it changes.
 */
#include "app/portal/BaseRequestManager.h"

#include "platform/foundation/SharedInstance.h"
#include "platform/foundation/ValueHelpers.h"

namespace {

const QString kRequestFailed = QStringLiteral("请求错误");

struct Envelope
{
    qint32 status = 1;
    QVariant data;
    std::shared_ptr<ResponseErrorInfo> error;
};

Envelope decode(const QVariant &object, const platform::HttpError &error)
{
    // A transport error, or no parsed body, gives status 1 with an error record that carries the
    // HTTP error's code.
    if (error.isError() || !object.isValid())
        return {1, QVariant(), ResponseErrorInfo::createErrorInfoWithCode(qint32(error.code), kRequestFailed)};
    // JSON that is no envelope object (an array, a text, a number, null, or a POST's raw body)
    // fails without an error record: callers expect a null error with status 1.
    if (!platform::isDictionary(object))
        return {1, QVariant(), nullptr};

    const QVariantMap envelope = object.toMap();
    const qint32 code = platform::intValue(envelope.value(QStringLiteral("code")));
    // Codes 200 and 8888 both succeed and are passed on as the status. Any other code, such as
    // 500, becomes status 1 with the envelope's msg as the error text.
    if (code == 200 || code == 8888)
        return {code, envelope.value(QStringLiteral("data")), nullptr};
    return {1, QVariant(),
            ResponseErrorInfo::createErrorInfoWithCode(code, platform::describe(envelope.value(QStringLiteral("msg"))))};
}

} // namespace

BaseRequestManager *BaseRequestManager::sharedInstance()
{
    return platform::sharedInstance<BaseRequestManager>([]() { return new BaseRequestManager; });
}

BaseRequestManager::BaseRequestManager() = default;

BaseRequestManager::~BaseRequestManager()
{
    // Only a test reset ends the manager; requests still running then must not call back.
    const auto items = m_connectItems.values();
    // The loop walks a copy of the items, so it is unaffected if cancelling changes
    // m_connectItems.
    for (const std::shared_ptr<RequestItem> &item : items)
        item->cancel();
}

QVariant BaseRequestManager::valueForKey(const QString &keyPath) const
{
    if (keyPath == QLatin1String("organization"))
        return m_organization.isNull() ? QVariant() : QVariant(m_organization);
    return QVariant();
}

void BaseRequestManager::setOrganization(const QString &organization)
{
    m_organization = organization;
    // Observers receive the same value that valueForKey returns.
    didSetValue(QStringLiteral("organization"), valueForKey(QStringLiteral("organization")));
}

quintptr BaseRequestManager::connectWithAction(const QString &action, const QString &start, qint32 type,
                                               const QVariantMap &params, ResponseBlock response)
{
    std::shared_ptr<RequestItem> item = RequestItem::createItemWithtype(type, m_organization, action, start,
                                                                        params, this, std::move(response));
    const quintptr hash = item->hash();
    // The item is stored before request() starts it, so a reply that finishes during that call
    // still finds it, and removes it from the table.
    m_connectItems.insert(hash, item);
    item->request();
    return hash;
}

void BaseRequestManager::handelRequestDidFinish(const std::shared_ptr<RequestItem> &item, const platform::HttpError &error)
{
    const std::shared_ptr<RequestItem> keep = item;   // alive until its block has returned
    const Envelope envelope = decode(item->responseObject(), error);
    if (const ResponseBlock response = item->response())
        response(envelope.status, envelope.data, envelope.error);
    m_connectItems.remove(item->hash());
}
