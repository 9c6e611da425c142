// Renders registered screens to PNG files: every screen, or those named in $ZANQ_SCREENS
// (comma separated), into $ZANQ_SCREENS_DIR (default: "screens" beside the tests folder of
// the build). $ZANQ_SCREENS_CONFIG may name a JSON file of configuration values (such as
// "screen") to render with. Also checks that every screen renders.
#include "platform/foundation/Configuration.h"
#include "platform/foundation/ValueHelpers.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace platform;

namespace {

QString outputFolder()
{
    const QString given = qEnvironmentVariable("ZANQ_SCREENS_DIR");
    if (!given.isEmpty())
        return given;
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../screens"));
}

void applyConfiguration()
{
    const QString path = qEnvironmentVariable("ZANQ_SCREENS_CONFIG");
    if (path.isEmpty())
        return;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    bool ok = false;
    const QVariant values = jsonToVariant(file.readAll(), &ok);
    ASSERT_TRUE(ok && values.typeId() == QMetaType::QVariantMap) << "not a JSON object: " << path.toStdString();
    Configuration::instance().setOverrides(values.toMap());
}

TEST(Screens, RenderEveryChosenScreen)
{
    applyConfiguration();
    QStringList chosen = qEnvironmentVariable("ZANQ_SCREENS").split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (chosen.isEmpty())
        chosen = ScreenRegistry::names();
    const QString folder = outputFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    const QSize expected = Screen::mainScreen().currentModeSize();
    for (const QString &name : std::as_const(chosen)) {
        ASSERT_TRUE(ScreenRegistry::contains(name)) << "no screen named " << name.toStdString();
        const QImage image = ScreenRegistry::render(name);
        ASSERT_FALSE(image.isNull()) << name.toStdString();
        EXPECT_EQ(image.size(), expected) << name.toStdString();
        const QString file = QDir(folder).absoluteFilePath(name + QStringLiteral(".png"));
        EXPECT_TRUE(image.save(file)) << file.toStdString();
        std::printf("screen %s -> %s\n", qPrintable(name), qPrintable(file));
    }
}

} // namespace
