// Delivers what its process was given: every open descriptor with what it refers to, and the
// names and values of its environment, in the user info.
#include "platform/kits/push/NotificationServiceExtension.h"

#include <QProcessEnvironment>

#include <dirent.h>
#include <unistd.h>

class ReportsProcess : public platform::NotificationServiceExtension
{
public:
    void didReceiveNotificationRequest(const platform::NotificationRequest &request, ContentHandler contentHandler) override
    {
        platform::NotificationContent content = request.content;
        content.userInfo.insert(QStringLiteral("descriptors"), openDescriptors());
        QVariantMap environment;
        const QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        for (const QString &name : variables.keys())
            environment.insert(name, variables.value(name));
        content.userInfo.insert(QStringLiteral("environment"), environment);
        contentHandler(content);
    }
    void serviceExtensionTimeWillExpire() override {}

private:
    // Descriptor number -> the link target in /proc ("pipe:[..]", "socket:[..]", a path).
    static QVariantMap openDescriptors()
    {
        QVariantMap descriptors;
        DIR *folder = ::opendir("/proc/self/fd");
        if (!folder)
            return descriptors;
        while (const dirent *entry = ::readdir(folder)) {
            const QByteArray name(entry->d_name);
            bool number = false;
            const int fd = name.toInt(&number);
            if (!number || fd == ::dirfd(folder))
                continue;
            char target[4096];
            const ssize_t length = ::readlink(("/proc/self/fd/" + name).constData(), target, sizeof target);
            descriptors.insert(QString::fromLatin1(name), length > 0 ? QString::fromUtf8(target, length) : QString());
        }
        ::closedir(folder);
        return descriptors;
    }
};

ZANQ_NOTIFICATION_SERVICE_EXTENSION(ReportsProcess)
