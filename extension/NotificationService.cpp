/*
 * Builds on the kit to deliver each notification's content once. The request's content is copied
 * as the best attempt and the handler is kept until delivery. The kit's completion fills in its
 * attachments, logs its errors and delivers. A time-out instead stops the kit and delivers the
 * content as it stands. Both paths go through deliver(), which empties the stored handler before
 * calling it, so whichever comes second finds nothing to call.
 */
#include "extension/NotificationService.h"

#include "platform/foundation/Log.h"

NotificationService::NotificationService(std::unique_ptr<platform::PushExtensionKit> kit)
    : m_kit(kit ? std::move(kit) : std::make_unique<platform::PushExtensionKit>())
{
}

NotificationService::~NotificationService() = default;

void NotificationService::didReceiveNotificationRequest(const platform::NotificationRequest &request,
                                                        ContentHandler contentHandler)
{
    m_contentHandler = std::move(contentHandler);
    m_bestAttemptContent = request.content;
    platform::log(QStringLiteral("NotificationService: notification %1 handed to the push service's kit").arg(request.identifier));
    m_kit->processNotificationRequest(request, [this](const QList<platform::NotificationAttachment> &attachments,
                                                      const QList<platform::Error> &errors) {
        m_bestAttemptContent.attachments = attachments;
        QStringList texts;
        for (const platform::Error &error : errors)
            texts << error.localizedDescription();
        platform::log(QStringLiteral("NotificationService: the kit finished with %1 attachment(s); errors: %2")
                          .arg(attachments.size())
                          .arg(texts.isEmpty() ? QStringLiteral("none") : texts.join(QStringLiteral("; "))));
        deliver();
    });
}

void NotificationService::serviceExtensionTimeWillExpire()
{
    m_kit->stop();
    deliver();
}

void NotificationService::deliver()
{
    ContentHandler handler = std::move(m_contentHandler);
    // A moved-from std::function is left in an unspecified state, so the member is cleared
    // explicitly; without this a late second call could run the handler again.
    m_contentHandler = nullptr;
    if (handler)
        handler(m_bestAttemptContent);
}
