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
    // An address that does not parse still names a local file, but could not be written out.
    bool isValid() const { return url.isValid() && url.isLocalFile() && !url.toLocalFile().isEmpty(); }

    friend bool operator==(const NotificationAttachment &, const NotificationAttachment &) = default;
};

} // namespace platform
