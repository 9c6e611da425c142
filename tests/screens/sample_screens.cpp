// A sample screen of the platform's own views: Chinese text in a label and a button, and an
// old-style alert over them.
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

// Registers "platform-sample" during static initialisation; the lambda builds the screen inside
// the window it is handed, and the flag only keeps the result of the registration.
const bool g_registered = ScreenRegistry::add(QStringLiteral("platform-sample"), [](Window *window) {
    auto *title = new Label;
    title->setText(QStringLiteral("晨星学校家长端"));
    title->setFont(Font::boldSystemFont(19));
    title->setTextAlignment(TextAlignment::Center);
    auto *note = new Label;
    note->setText(QStringLiteral("登录即代表您已阅读同意《用户协议》和《隐私政策》。中文文字应以中日韩字体显示。"));
    note->setFont(Font::systemFont(14));
    note->setTextColor(QColor(102, 102, 102));
    // Zero lines lets the long note wrap over as many lines as its width needs.
    note->setNumberOfLines(0);
    auto *button = new Button;
    button->setTitle(QStringLiteral("登录"));
    button->setBackgroundColor(QColor(61, 209, 135));
    button->setCornerRadius(20);
    // All three views join the window before any constraint refers to the window or to a sibling's
    // bottom.
    window->addSubview(title);
    window->addSubview(note);
    window->addSubview(button);
    title->makeConstraints([&](ConstraintMaker &make) {
        make.top().equalTo(window).offset(120);
        make.centerX().equalTo(window);
    });
    note->makeConstraints([&](ConstraintMaker &make) {
        make.top().equalTo(title->mas_bottom()).offset(24);
        // The note sits 37.5 points in from each side, so a 375-point-wide screen leaves it 300
        // points wide.
        make.left().right().equalTo(window).inset(37.5);
    });
    button->makeConstraints([&](ConstraintMaker &make) {
        make.top().equalTo(note->mas_bottom()).offset(40);
        make.centerX().equalTo(window);
        make.size().equalTo(QSizeF(224, 40));
    });
    // The alert is shown last, so it lies over the title, note and button.
    auto *alert = new AlertView(QStringLiteral("提醒"), QStringLiteral("您收到一条消息，是否点击查看？"),
                                nullptr, QStringLiteral("取消"), {QStringLiteral("确定")});
    alert->show();
});

} // namespace
