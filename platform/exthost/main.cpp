// The extension host: loads a notification service plug-in in a process of its own and runs one
// request through it, so that a plug-in that crashes or hangs never takes the program with it.
//
//   Zanq_p_exthost <plug-in>
// Standard input, one JSON object a line: first the request {"identifier": "..", "content": {..}};
// later {"command": "expire"} when the request's time is up. Standard output: the content the
// plug-in delivered, as one JSON line; the host then ends. The log goes to standard error.
#include "platform/foundation/Log.h"
#include "platform/kits/push/ExtensionHostSession.h"
#include "platform/kits/push/NotificationServiceExtension.h"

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

void hostLog(const QString &line)
{
    platform::log(QStringLiteral("extension host: ") + line);
}

// Writes the delivered content and ends the host.
void writeAndEnd(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

// What arrived on standard input, handed to the session; false when the input ended or broke.
bool readInput(platform::ExtensionHostSession &session)
{
    char chunk[4096];
    const ssize_t count = ::read(STDIN_FILENO, chunk, sizeof chunk);
    return count > 0 && session.feed(QByteArray(chunk, count));
}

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
    platform::ExtensionHostSession session(extension.get(), writeAndEnd);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&session, &input] {
        if (!readInput(session)) {
            input.setEnabled(false);
            hostLog(QStringLiteral("the program closed the request; ending"));
            QCoreApplication::exit(kInputClosed);
        }
    });
    const int status = QCoreApplication::exec();
    extension.reset();
    return status;
}
