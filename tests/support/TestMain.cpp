// Shared main of every test program: a QApplication on the offscreen platform, and a fresh
// container, manual clock and empty shared state for every test case.
#include "app/config/AppConfig.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    Q_INIT_RESOURCE(resources);
    AppConfig::registerDefaults();
    testsupport::prepareProcessEnvironment();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zanq_p"));
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new testsupport::FreshRunListener);
    return RUN_ALL_TESTS();
}
