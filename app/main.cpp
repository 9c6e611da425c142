#include "app/core/AppDelegate.h"
#include "platform/ui/Application.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication qtApplication(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zanq_p"));

    AppDelegate delegate;
    platform::Application::shared()->setDelegate(&delegate);
    return platform::Application::shared()->run();
}
