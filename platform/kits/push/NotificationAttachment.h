#pragma once

#include <QString>
#include <QUrl>
#include <QVariantMap>

namespace platform {

// A media file shown with a notification: a local file and the media type read from its bytes.
struct NotificationAttachment
{
    QString identifier;
    QUrl url;     // a local file
    QString type; // media type, "image/png" and the like

    QVariantMap toVariant() const;
    // A record that is not of this form gives an attachment without a local file (isValid() false).
    static NotificationAttachment fromVariant(const QVariant &value);
    // A file on this machine named by its path alone: no host, query or fragment, which a file
    // address may carry but no media file has (and which would not survive being written out).
    bool isValid() const;

    friend bool operator==(const NotificationAttachment &, const NotificationAttachment &) = default;
};

} // namespace platform
