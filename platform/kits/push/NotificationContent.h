#pragma once

#include "platform/kits/push/NotificationAttachment.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace platform {

// What a notification shows: texts, the badge it sets, its user info and media.
//
// From a push user info: "title" and "body" come from "aps"."alert" (a text is the body; an object
// gives "title", "subtitle" and "body"), "badge" and "sound" from "aps"; the whole user info is
// kept as userInfo.
struct NotificationContent
{
    QString title;
    QString subtitle;
    QString body;
    std::optional<qint64> badge;
    QString sound;
    QVariantMap userInfo;
    QList<NotificationAttachment> attachments;

    static NotificationContent fromUserInfo(const QVariantMap &userInfo);

    // The transport form between the program and its extension (a JSON object).
    QVariantMap toVariant() const;
    // Unknown or mistyped members are dropped; ok is false when the value is no object.
    static NotificationContent fromVariant(const QVariant &value, bool *ok = nullptr);

    friend bool operator==(const NotificationContent &, const NotificationContent &) = default;
};

} // namespace platform
