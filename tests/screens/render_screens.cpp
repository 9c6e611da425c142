// Renders registered screens to PNG files: every screen, or those named in $ZANQ_SCREENS
// (comma separated), into $ZANQ_SCREENS_DIR (default: "screens" beside the tests folder of
// the build). $ZANQ_SCREENS_CONFIG may name a JSON file of configuration values (such as
// "screen") to render with. Also checks that every screen renders.
#include "platform/foundation/Configuration.h"
#include "platform/foundation/ValueHelpers.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/Window.h"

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

// Chinese text must render in a CJK face: each character with ink of its own shape, not empty
// and not the same missing-glyph box for both.
TEST(Screens, ChineseTextRendersWithInk)
{
    const QRectF first(20, 100, 60, 60), second(100, 100, 60, 60);
    ScreenRegistry::add(QStringLiteral("cjk-probe"), [&](Window *window) {
        window->setBackgroundColor(Qt::white);
        for (const auto &[text, frame] : {std::pair{QStringLiteral("选"), first}, std::pair{QStringLiteral("择"), second}}) {
            auto *label = new Label;
            label->setFrame(frame);
            label->setFont(Font::systemFont(40));
            label->setTextColor(Qt::black);
            label->setText(text);
            window->addSubview(label);
        }
    });
    const QImage image = ScreenRegistry::render(QStringLiteral("cjk-probe"));
    ASSERT_FALSE(image.isNull());
    const double scale = Screen::mainScreen().scale();
    const auto area = [&](const QRectF &frame) {
        return image.copy(QRectF(frame.topLeft() * scale, frame.size() * scale).toRect());
    };
    const auto ink = [](const QImage &part) {
        int dark = 0;
        for (int y = 0; y < part.height(); ++y)
            for (int x = 0; x < part.width(); ++x)
                dark += qGray(part.pixel(x, y)) < 128 ? 1 : 0;
        return dark;
    };
    const QImage a = area(first), b = area(second);
    const int pixels = a.width() * a.height();
    EXPECT_GT(ink(a), pixels / 50);
    EXPECT_GT(ink(b), pixels / 50);
    EXPECT_NE(a, b) << "two characters drawn alike: no CJK face";
}

} // namespace
