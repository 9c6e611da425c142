/*
 * Builds NotificationContent from a push user info and converts it to and from the variant record
 * passed between the program and its extension. Both readers go through two helpers that turn a
 * missing or mistyped member into an empty text or no badge, so neither conversion fails on bad
 * input; only fromVariant reports, through ok, whether the value was an object at all.
 */
#include "platform/kits/push/NotificationContent.h"

#include "platform/foundation/ValueHelpers.h"

namespace platform {

namespace {

QString textOf(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    // A member of another type counts as absent: a number 5 under "title" gives an empty text, not
    // "5".
    return isString(value) ? value.toString() : QString();
}

std::optional<qint64> numberOf(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    if (!isNumber(value))
        return std::nullopt;
    return integerValue(value);
}

} // namespace

NotificationContent NotificationContent::fromUserInfo(const QVariantMap &userInfo)
{
    NotificationContent content;
    content.userInfo = userInfo;
    const QVariantMap aps = userInfo.value(QStringLiteral("aps")).toMap();
    const QVariant alert = aps.value(QStringLiteral("alert"));
    // A text alert fills only the body; an alert that is neither text nor object leaves all three
    // texts empty.
    if (isString(alert)) {
        content.body = alert.toString();
    } else if (isDictionary(alert)) {
        const QVariantMap fields = alert.toMap();
        content.title = textOf(fields, QStringLiteral("title"));
        content.subtitle = textOf(fields, QStringLiteral("subtitle"));
        content.body = textOf(fields, QStringLiteral("body"));
    }
    content.badge = numberOf(aps, QStringLiteral("badge"));
    content.sound = textOf(aps, QStringLiteral("sound"));
    return content;
}

QVariantMap NotificationContent::toVariant() const
{
    QVariantList media;
    for (const NotificationAttachment &attachment : attachments)
        media << attachment.toVariant();
    QVariantMap record{{QStringLiteral("title"), title},
                       {QStringLiteral("subtitle"), subtitle},
                       {QStringLiteral("body"), body},
                       {QStringLiteral("sound"), sound},
                       {QStringLiteral("userInfo"), userInfo},
                       {QStringLiteral("attachments"), media}};
    // The badge is left out when unset, so fromVariant reads it back as no badge rather than as
    // zero.
    if (badge)
        record.insert(QStringLiteral("badge"), *badge);
    return record;
}

NotificationContent NotificationContent::fromVariant(const QVariant &value, bool *ok)
{
    // ok is set before anything is read; a non-object still yields an empty content, since toMap
    // gives an empty map.
    if (ok)
        *ok = isDictionary(value);
    const QVariantMap record = value.toMap();
    NotificationContent content;
    content.title = textOf(record, QStringLiteral("title"));
    content.subtitle = textOf(record, QStringLiteral("subtitle"));
    content.body = textOf(record, QStringLiteral("body"));
    content.sound = textOf(record, QStringLiteral("sound"));
    content.badge = numberOf(record, QStringLiteral("badge"));
    content.userInfo = record.value(QStringLiteral("userInfo")).toMap();
    for (const QVariant &entry : record.value(QStringLiteral("attachments")).toList()) {
        const NotificationAttachment attachment = NotificationAttachment::fromVariant(entry);
        // Attachments without a valid local file are skipped, so the list may come back shorter
        // than it was written.
        if (attachment.isValid())
            content.attachments << attachment;
    }
    return content;
}

} // namespace platform
