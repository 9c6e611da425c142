// The messenger's stand-in on this machine: the desktop hands it the authorisation addresses
// that the program opens ("weixin://app/<app id>/auth/?scope=..&state=.."); the person approves
// or declines in a small window, and the answer goes back through the desktop to the program's
// reply address ("<app id>://oauth?code=..&state=..") with a code the local portal accepts.
//   messenger-sim --register [--answer A]   make it the desktop's handler of "weixin" addresses
//   messenger-sim [--answer A] ADDRESS      answer one request (the desktop runs this)
// --answer bound|unbound|decline answers at once, without a window: the code of the WeChat
// identity bound to the portal's demo account, of one bound to no account, or no code.
#include "platform/desktop/DesktopEntry.h"
#include "tools/messenger-sim/ApprovalWindow.h"
#include "tools/messenger-sim/MessengerRequest.h"
#include "tools/portal-sim/PortalSimulator.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

using messengersim::MessengerRequest;

namespace {

const QString kEntryId = QStringLiteral("zanq-messenger-sim");

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

// Through the desktop, as the real messenger would: the program's own entry takes the address.
int deliver(const QUrl &reply)
{
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (gio.isEmpty())
        return QDesktopServices::openUrl(reply) ? 0 : 1;
    const int status = QProcess::execute(gio, {QStringLiteral("open"), QString::fromUtf8(reply.toEncoded())});
    if (status != 0)
        err() << "messenger-sim: the desktop did not open the reply address (gio open answered " << status << ")\n";
    return status == 0 ? 0 : 1;
}

int answerWith(const MessengerRequest &request, const QString &code)
{
    err() << "messenger-sim: " << (code.isEmpty() ? "declined" : "approved") << " the request of " << request.appId
          << '\n';
    return deliver(request.reply(code));
}

std::optional<QString> codeOf(const QString &answer)
{
    if (answer == QLatin1String("bound"))
        return portalsim::PortalSimulator::boundWechatCode();
    if (answer == QLatin1String("unbound"))
        return portalsim::PortalSimulator::unboundWechatCode();
    if (answer == QLatin1String("decline"))
        return QString();
    return std::nullopt;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("messenger-sim"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in for the messenger's authorisation on this machine."));
    parser.addHelpOption();
    const QCommandLineOption registerOption(QStringLiteral("register"),
                                            QStringLiteral("Make this program the desktop's handler of weixin addresses."));
    const QCommandLineOption answerOption(QStringLiteral("answer"),
                                          QStringLiteral("Answer at once: bound, unbound or decline."), QStringLiteral("answer"));
    parser.addOption(registerOption);
    parser.addOption(answerOption);
    parser.addPositionalArgument(QStringLiteral("address"), QStringLiteral("The authorisation request's address."));
    parser.process(app);

    std::optional<QString> code;
    if (parser.isSet(answerOption)) {
        code = codeOf(parser.value(answerOption));
        if (!code) {
            err() << "messenger-sim: refused --answer " << parser.value(answerOption) << " (bound, unbound or decline)\n";
            return 2;
        }
    }
    if (parser.isSet(registerOption)) {
        QStringList program{QApplication::applicationFilePath()};
        if (code)
            program << QStringLiteral("--answer") << parser.value(answerOption);
        const auto result = platform::DesktopEntry::install(kEntryId, QStringLiteral("Messenger stand-in"),
                                                            {QStringLiteral("weixin")}, program);
        if (result == platform::DesktopEntry::Result::Failed) {
            err() << "messenger-sim: could not register as the handler of weixin addresses\n";
            return 1;
        }
        err() << "messenger-sim: takes weixin addresses (" << platform::DesktopEntry::path(kEntryId) << ")\n";
        return 0;
    }

    const QStringList addresses = parser.positionalArguments();
    QString why = QStringLiteral("no address was given");
    const std::optional<MessengerRequest> request =
        addresses.size() == 1 ? MessengerRequest::parse(QUrl(addresses.first(), QUrl::StrictMode), &why) : std::nullopt;
    if (!request) {
        err() << "messenger-sim: refused the request: " << why << '\n';
        return 2;
    }
    if (code)
        return answerWith(*request, *code);

    messengersim::ApprovalWindow window(*request);
    int status = 1;
    QObject::connect(&window, &messengersim::ApprovalWindow::answered, &app, [&](const QString &answered) {
        status = answerWith(*request, answered);
        app.quit();
    });
    window.show();
    app.exec();
    return status;
}
