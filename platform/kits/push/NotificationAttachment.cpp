/*
 * Converts an attachment to and from a string map, keeping the url only when it names a plain
 * local file.
 */
#include "platform/kits/push/NotificationAttachment.h"

#include "platform/foundation/ValueHelpers.h"

namespace platform {

QVariantMap NotificationAttachment::toVariant() const
{
    return {{QStringLiteral("identifier"), identifier},
            {QStringLiteral("url"), url.toString(QUrl::FullyEncoded)},
            {QStringLiteral("type"), type}};
}

NotificationAttachment NotificationAttachment::fromVariant(const QVariant &value)
{
    const QVariantMap record = value.toMap();
    NotificationAttachment attachment;
    attachment.identifier = record.value(QStringLiteral("identifier")).toString();
    attachment.type = record.value(QStringLiteral("type")).toString();
    // StrictMode rejects malformed urls. A value that is not a map, or an invalid url, keeps
    // identifier and type but ends with an empty url.
    attachment.url = QUrl(record.value(QStringLiteral("url")).toString(), QUrl::StrictMode);
    if (!isDictionary(value) || !attachment.isValid())
        attachment.url.clear();
    return attachment;
}

bool NotificationAttachment::isValid() const
{
    return url.isValid() && url.isLocalFile() && url.authority().isEmpty() && !url.hasQuery() && !url.hasFragment()
        && !url.toLocalFile().isEmpty();
}

} // namespace platform
