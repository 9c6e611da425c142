// Renders registered screens to PNG files: every screen, or those named in $ZANQ_SCREENS
// (comma separated), into $ZANQ_SCREENS_DIR (default: "screens" beside the tests folder of
// the build). $ZANQ_SCREENS_CONFIG may name a JSON file of configuration values (such as
// "screen") to render with, and $ZANQ_SCREENS_SIZE a screen size ("320x568@2": points and
// scale) that replaces the configured one. A screen rendered at another size than the default
// one keeps that size in its file name ("sign-in@320x568.png"), so that the renderings of both
// sizes stay side by side. Also checks that every screen renders.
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
#include <QRegularExpression>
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

void applyScreenSize()
{
    const QString size = qEnvironmentVariable("ZANQ_SCREENS_SIZE");
    if (size.isEmpty())
        return;
    static const QRegularExpression form(QStringLiteral("^(\\d+(?:\\.\\d+)?)x(\\d+(?:\\.\\d+)?)(?:@(\\d+(?:\\.\\d+)?))?$"));
    const QRegularExpressionMatch match = form.match(size);
    ASSERT_TRUE(match.hasMatch()) << "not a screen size (WIDTHxHEIGHT@SCALE): " << size.toStdString();
    const double scale = match.captured(3).isEmpty() ? Configuration::instance().screenScale() : match.captured(3).toDouble();
    Configuration::instance().setValue(QStringLiteral("screen"),
                                       QVariantMap{{QStringLiteral("width"), match.captured(1).toDouble()},
                                                   {QStringLiteral("height"), match.captured(2).toDouble()},
                                                   {QStringLiteral("scale"), scale}});
}

QString fileName(const QString &screen, const QSizeF &size, const QSizeF &defaultSize)
{
    if (size == defaultSize)
        return screen + QStringLiteral(".png");
    return QStringLiteral("%1@%2x%3.png").arg(screen).arg(size.width()).arg(size.height());
}

TEST(Screens, RenderEveryChosenScreen)
{
    const QSizeF defaultSize = Configuration::instance().screenSize();
    applyConfiguration();
    applyScreenSize();
    const QSizeF size = Configuration::instance().screenSize();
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
        const QString file = QDir(folder).absoluteFilePath(fileName(name, size, defaultSize));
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
