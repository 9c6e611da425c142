/*
 * Makes the views that the consent and privacy notices share and places them with constraints.
 * Each factory returns a new view with no parent, set up with the notices' fonts, colours and
 * corner radii. Labels go through label(), whose font size passes through scaledFontSize and may
 * shrink further, to half, to fit its bounds. The body texts also get wider line spacing. The
 * place functions expect the views to be on the panel already, and acceptConsent records
 * acceptance both with the sharing kit and in user defaults.
 */
#include "app/firstrun/NoticeLooks.h"

#include "app/ui/UIColorExtension.h"
#include "app/ui/ScreenScale.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/sharing/SharingKit.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

#include <QFontMetricsF>

using platform::ConstraintMaker;

namespace NoticeLooks {

namespace {

// The body texts keep the label's font and colour; only their lines are spread apart.
void spreadLines(platform::Label *label)
{
    const QFontMetricsF metrics(label->font());
    platform::AttributedString text(label->text());
    // The extra spacing is the point size less the font's line height plus 10. For example, a
    // 14-point font with a 17-point line height gets 14 - 17 + 10 = 7.
    text.setLineSpacing(platform::Font::pointSize(label->font()) - metrics.height() + 10);
    label->setAttributedText(text);
}

platform::Label *bodyLabel(const QString &text, double fontSize, const QColor &color)
{
    platform::Label *body = label(text, fontSize, color);
    // Zero lifts the line limit, so the long body texts wrap over as many lines as they need.
    body->setNumberOfLines(0);
    spreadLines(body);
    return body;
}

platform::Button *button(const QString &title, const QColor &titleColor)
{
    auto *button = new platform::Button(platform::Button::Type::Custom);
    button->setTitle(title);
    // The title size also goes through scaledFontSize, so buttons shrink along with the labels on
    // narrower screens.
    button->setTitleFont(platform::Font::systemFont(scaledFontSize(14)));
    button->setTitleColor(titleColor);
    button->setCornerRadius(5);
    // Clipping keeps the title and the background inside the rounded corners.
    button->setClipsToBounds(true);
    return button;
}

} // namespace

QString bodyText1()
{
    return QStringLiteral("为了向您提供核心功能 (例如，绑定家长用户，学生成长手册，推送提醒，找回密码等)，"
                          "我们向您收集以下敏感个人信息：");
}

QString bodyText2()
{
    return QStringLiteral(
        "您的信息仅用于学校管理，我方不擅自使用与泄露您的个人信息。如果您不向我们提供上述敏感个人信息或者您不同意我们收集"
        "和使用此类信息，产品 (或服务) 可能无法正常运行，并且我们将无法为您提供服务，如果同意我们承诺我们所搜集的内容信息"
        "将通过国密算法加密保证您的信息安全性。");
}

platform::View *panel()
{
    auto *panel = new platform::View;
    panel->setBackgroundColor(Qt::white);
    return panel;
}

platform::View *separator()
{
    auto *line = new platform::View;
    line->setBackgroundColor(colorWithHexString(QStringLiteral("#F0F2F5")));
    return line;
}

platform::Label *label(const QString &text, double fontSize, const QColor &color)
{
    auto *label = new platform::Label;
    label->setText(text);
    label->setFont(platform::Font::systemFont(scaledFontSize(fontSize)));
    label->setTextColor(color);
    // Texts in boxes of a fixed size shrink further where the scaled-down font still needs more.
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.5);
    return label;
}

platform::Label *body1()
{
    return bodyLabel(bodyText1(), 14, QColor(102, 102, 102));
}

platform::Label *body2()
{
    return bodyLabel(bodyText2(), 12, QColor(255, 106, 0));
}

platform::View *itemDot()
{
    auto *dot = new platform::View;
    dot->setBackgroundColor(QColor(47, 194, 140));
    dot->setCornerRadius(2.5);
    return dot;
}

platform::Label *itemName(const QString &name)
{
    platform::Label *item = label(name, 14, QColor(51, 51, 51));
    item->setCornerRadius(2.5);
    return item;
}

platform::Button *outlinedButton(const QString &title)
{
    platform::Button *outlined = button(title, colorWithHexString(QStringLiteral("#CCCCCC")));
    outlined->setBorderWidth(0.5);
    outlined->setBorderColor(colorWithHexString(QStringLiteral("#CCCCCC")));
    return outlined;
}

platform::Button *agreeButton(const QString &title)
{
    platform::Button *agree = button(title, colorWithHexString(QStringLiteral("#FFFFFF")));
    agree->setBackgroundColor(colorWithHexString(QStringLiteral("#39CB85")));
    return agree;
}

void placeBody2(platform::View *panel, platform::View *lastItem, platform::View *separator, platform::Label *body2)
{
    const double s = screenScale();
    separator->makeConstraints([&](ConstraintMaker &make) {
        // The separator is 1 point tall and 295 points wide, 12 points wider than body text 2's
        // 283, so it overhangs the text by 6 points on each side.
        make.top().equalTo(lastItem->mas_bottom()).offset(8 * s);
        make.centerX().equalTo(panel);
        make.width().equalTo(295 * s);
        make.height().equalTo(1);
    });
    body2->makeConstraints([&](ConstraintMaker &make) {
        make.top().equalTo(separator->mas_bottom());
        make.centerX().equalTo(panel);
        // Body text 2 gets a fixed 140-point box; label()'s shrink-to-fit lets its font drop to as
        // little as half its size when the text needs more room.
        make.size().equalTo(QSizeF(283 * s, 140 * s));
    });
}

void placeButtons(platform::View *panel, platform::Button *decline, platform::Button *agree)
{
    const double s = screenScale();
    decline->makeConstraints([&](ConstraintMaker &make) {
        make.left().equalTo(panel).offset(20 * s);
        // Negative offsets move the edges inward. Both buttons use the same 22-point bottom inset,
        // so their bottoms line up.
        make.bottom().equalTo(panel).offset(-22 * s);
        make.size().equalTo(QSizeF(110 * s, 35 * s));
    });
    agree->makeConstraints([&](ConstraintMaker &make) {
        make.right().equalTo(panel).offset(-20 * s);
        make.bottom().equalTo(panel).offset(-22 * s);
        make.size().equalTo(QSizeF(110 * s, 35 * s));
    });
}

void acceptConsent()
{
    // The key is stored straight after the report is started, not in its callback, so storing
    // never waits on the kit.
    platform::SharingKit::reportPrivacyConsent(true, [](bool) {});
    platform::UserDefaults::standard()->setBool(true, QStringLiteral("JurisdictionNotice"));
}

} // namespace NoticeLooks
