#pragma once

#include "platform/foundation/Error.h"
#include "platform/kits/push/NotificationAttachment.h"
#include "platform/kits/push/NotificationRequest.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QTemporaryDir;

namespace platform {

// The push service's kit for notification service extensions: processes a notification request
// by downloading the media that its user info names ("media": an address or a list of addresses)
// as attachments, then reports once.
//
// Only http and https addresses are fetched, each at most 10 MB, and only raster pictures, audio
// and video as their bytes show them (not by the name or the server's word). A notification takes
// the first MaximumAttachments entries of its list and at most MaximumTotalMediaBytes of media;
// what goes past either is refused. Each file is written under a generated name into a private
// temporary folder, owner-only and never opened or run. Every failure becomes an error and a log
// line that leaves out the address's query.
class PushExtensionKit : public QObject
{
    Q_OBJECT
public:
    using Completion = std::function<void(const QList<NotificationAttachment> &attachments, const QList<Error> &errors)>;

    static constexpr qint64 MaximumMediaBytes = 10 * 1024 * 1024;
    static constexpr int MaximumAttachments = 5;
    static constexpr qint64 MaximumTotalMediaBytes = 20 * 1024 * 1024;

    explicit PushExtensionKit(QObject *parent = nullptr);
    ~PushExtensionKit() override;

    // Reports on the main thread after this call has returned, unless stopped first.
    virtual void processNotificationRequest(const NotificationRequest &request, Completion completion);
    // Ends all work; the completion of work in progress is not called.
    virtual void stop();

    // The folder the attachments are written to (made on first use).
    QString mediaFolder();

    // The media type of downloaded bytes that are a picture (PictureFormat), audio or video;
    // empty for anything else.
    static QString mediaTypeOf(const QByteArray &bytes);

private:
    void fetchNext();
    void fetched(QNetworkReply *reply);
    void fail(const QUrl &url, const QString &why);
    void finish();
    bool saveMedia(const QUrl &url, const QByteArray &bytes);

    QNetworkAccessManager *m_network = nullptr;
    std::unique_ptr<QTemporaryDir> m_folder;
    QList<QUrl> m_pending;
    QPointer<QNetworkReply> m_reply;
    QList<NotificationAttachment> m_attachments;
    qint64 m_storedBytes = 0;
    QList<Error> m_errors;
    Completion m_completion;
    quint64 m_generation = 0;
};

} // namespace platform
