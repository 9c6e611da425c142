#pragma once

#include "app/portal/RequestItem.h"
#include "app/portal/ResponseBlock.h"
#include "platform/foundation/Observable.h"
#include "platform/net/HttpError.h"

#include <QHash>
#include <QString>
#include <memory>

// The shared road of every portal call: makes a RequestItem stamped with the current
// organization, keeps it until its reply has been delivered, and decodes the reply envelope
// {"code", "msg", "data"} once for the caller. "organization" is observable.
class BaseRequestManager : public platform::Observable
{
    Q_OBJECT
public:
    static BaseRequestManager *sharedInstance();

    QVariant valueForKey(const QString &keyPath) const override;

    // The current organization: the chosen school's site code.
    QString organization() const { return m_organization; }
    void setOrganization(const QString &organization);

    // The live requests by their hash, from start until their reply has been delivered.
    const QHash<quintptr, std::shared_ptr<RequestItem>> &connectItems() const { return m_connectItems; }

    // Starts a request (type 0 GET, 1 POST) and returns its hash.
    quintptr connectWithAction(const QString &action, const QString &start, qint32 type,
                               const QVariantMap &params, ResponseBlock response);

    // The envelope decoder: error (when error.isError()) or the item's responseObject give
    // (status, data, error record); the item's block is called, then the item is dropped.
    void handelRequestDidFinish(const std::shared_ptr<RequestItem> &item, const platform::HttpError &error);

private:
    BaseRequestManager();
    ~BaseRequestManager() override;

    QString m_organization;
    QHash<quintptr, std::shared_ptr<RequestItem>> m_connectItems;
};
