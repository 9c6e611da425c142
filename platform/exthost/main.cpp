// The extension host: loads a notification service plug-in in a process of its own and runs one
// request through it, so that a plug-in that crashes or hangs never takes the program with it.
//
//   Zanq_p_exthost <plug-in>
// Standard input, one JSON object a line: first the request {"identifier": "..", "content": {..}};
// later {"command": "expire"} when the request's time is up. Standard output: the content the
// plug-in delivered, as one JSON line; the host then ends. The log goes to standard error.
#include "platform/foundation/Log.h"
#include "platform/foundation/ValueHelpers.h"
#include "platform/kits/NotificationServiceExtension.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QSocketNotifier>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

using Factory = platform::NotificationServiceExtension *(*)();

constexpr int kBadPlugin = 2;
constexpr int kInputClosed = 3;
constexpr qsizetype kLongestLine = 1024 * 1024;

void hostLog(const QString &line)
{
    platform::log(QStringLiteral("extension host: ") + line);
}

class Host
{
public:
    explicit Host(platform::NotificationServiceExtension *extension) : m_extension(extension) {}

    // Feeds what arrived on standard input; false when the input ended or broke.
    bool read()
    {
        char chunk[4096];
        const ssize_t count = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (count <= 0)
            return false;
        m_buffer.append(chunk, count);
        qsizetype end;
        while ((end = m_buffer.indexOf('\n')) >= 0) {
            const QByteArray line = m_buffer.left(end);
            m_buffer.remove(0, end + 1);
            handle(line);
        }
        return m_buffer.size() <= kLongestLine;
    }

private:
    void handle(const QByteArray &line)
    {
        bool ok = false;
        const QVariantMap message = platform::jsonToVariant(line, &ok).toMap();
        if (!ok) {
            hostLog(QStringLiteral("refused a line of input that is not a JSON object"));
            return;
        }
        if (message.value(QStringLiteral("command")).toString() == QLatin1String("expire")) {
            if (m_started)
                m_extension->serviceExtensionTimeWillExpire();
            return;
        }
        if (m_started) {
            hostLog(QStringLiteral("refused a second request"));
            return;
        }
        m_started = true;
        platform::NotificationRequest request;
        request.identifier = message.value(QStringLiteral("identifier")).toString();
        request.content = platform::NotificationContent::fromVariant(message.value(QStringLiteral("content")));
        m_extension->didReceiveNotificationRequest(request, [this](const platform::NotificationContent &content) {
            deliver(content);
        });
    }

    // Only the first delivery counts; the host ends after it.
    void deliver(const platform::NotificationContent &content)
    {
        if (m_delivered)
            return;
        m_delivered = true;
        const QByteArray line = platform::variantToJson(content.toVariant()) + '\n';
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
        std::fflush(stdout);
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    }

    platform::NotificationServiceExtension *m_extension;
    QByteArray m_buffer;
    bool m_started = false;
    bool m_delivered = false;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Zanq_p_exthost"));
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        hostLog(QStringLiteral("usage: Zanq_p_exthost <plug-in>"));
        return kBadPlugin;
    }
    QLibrary library(arguments.at(1));
    const auto make = reinterpret_cast<Factory>(library.resolve("zanq_make_notification_service"));
    if (!make) {
        hostLog(QStringLiteral("cannot load the plug-in: %1").arg(library.errorString()));
        return kBadPlugin;
    }
    std::unique_ptr<platform::NotificationServiceExtension> extension(make());
    if (!extension) {
        hostLog(QStringLiteral("the plug-in made no service"));
        return kBadPlugin;
    }
    Host host(extension.get());
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&host, &input] {
        if (!host.read()) {
            input.setEnabled(false);
            hostLog(QStringLiteral("the program closed the request; ending"));
            QCoreApplication::exit(kInputClosed);
        }
    });
    const int status = QCoreApplication::exec();
    extension.reset();
    return status;
}
