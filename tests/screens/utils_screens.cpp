// Screens of the shared view utilities: the base screen and its error view, the progress
// overlay messages, the loading overlay and toast, and a pop-up in the alert window.
#include "app/ui/AlertWindow.h"
#include "app/ui/BaseViewController.h"
#include "app/ui/ProgressHUDMessage.h"
#include "app/ui/QXToast.h"
#include "app/ui/UIColorExtension.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

// A settings-like screen pushed as the second of a themed stack, so that its back button shows.
class SampleScreen : public BaseViewController
{
public:
    using BaseViewController::BaseViewController;
    void viewDidLoad() override
    {
        BaseViewController::viewDidLoad();
        setTitle(QStringLiteral("账号设置"));
        auto *label = new Label;
        label->setText(QStringLiteral("家长账号：张晓明\n绑定手机：138****5678"));
        label->setNumberOfLines(0);
        label->setFont(Font::systemFont(16));
        view()->addSubview(label);
        label->makeConstraints([&](ConstraintMaker &make) {
            make.top().equalTo(view()->mas_safeAreaLayoutGuideTop()).offset(24);
            make.left().right().equalTo(view()).inset(20);
        });
    }
};

NavigationController *themedStack(Window *window, BaseViewController *screen)
{
    auto *first = new ViewController(window);
    auto *navigation = new NavigationController(first, window);
    navigation->navigationBar()->setBarTintColor(colorWithHexString(QStringLiteral("#3dd187")));
    navigation->navigationBar()->setTranslucent(false);
    window->setRootViewController(navigation);
    navigation->pushViewController(screen, false);
    return navigation;
}

void sampleContent(Window *window)
{
    auto *title = new Label;
    title->setText(QStringLiteral("选择学校"));
    title->setFont(Font::boldSystemFont(19));
    window->addSubview(title);
    title->makeConstraints([&](ConstraintMaker &make) {
        make.top().equalTo(window).offset(120);
        make.centerX().equalTo(window);
    });
}

const bool g_base = ScreenRegistry::add(QStringLiteral("base-screen"), [](Window *window) {
    themedStack(window, new SampleScreen(window));
});

const bool g_error = ScreenRegistry::add(QStringLiteral("base-screen-error-view"), [](Window *window) {
    auto *screen = new SampleScreen(window);
    themedStack(window, screen);
    screen->showErrorView();
});

// The messages hide themselves after a second; a long delay keeps them in the picture.
const bool g_hudError = ScreenRegistry::add(QStringLiteral("progress-error"), [](Window *window) {
    sampleContent(window);
    show(QStringLiteral("用户名或密码错误，请重新输入"), QStringLiteral("error.png"), window, 60.0f);
});

const bool g_hudSuccess = ScreenRegistry::add(QStringLiteral("progress-success"), [](Window *window) {
    sampleContent(window);
    show(QStringLiteral("保存成功"), QStringLiteral("success.png"), window, 60.0f);
});

const bool g_hudMessage = ScreenRegistry::add(QStringLiteral("progress-message"), [](Window *window) {
    sampleContent(window);
    showMessage(QStringLiteral("正在登录..."), window);
});

const bool g_loading = ScreenRegistry::add(QStringLiteral("loading-overlay"), [](Window *window) {
    sampleContent(window);
    QXToast::loading(QStringLiteral("正在加载学校列表"));
});

const bool g_toast = ScreenRegistry::add(QStringLiteral("toast"), [](Window *window) {
    sampleContent(window);
    QXToast::toast(QStringLiteral("二维码已保存到相册"), 60);
});

// A pop-up sliding up in the alert window over the screen's window. The alert window is a
// window of its own, made for this picture and gone with the screen's window.
const bool g_alert = ScreenRegistry::add(QStringLiteral("alert-window"), [](Window *window) {
    sampleContent(window);
    auto *alert = new AlertWindow;
    QObject::connect(window, &QObject::destroyed, alert, [alert] { delete alert; });
    const QRectF screen = window->bounds();
    auto *dim = new View(screen);
    dim->setBackgroundColor(QColor(0, 0, 0, 100));
    auto *card = new View(QRectF(37.5, screen.height() / 2 - 110, screen.width() - 75, 220));
    card->setBackgroundColor(Qt::white);
    card->setCornerRadius(10);
    auto *message = new Label(QRectF(20, 40, card->frame().width() - 40, 60));
    message->setText(QStringLiteral("文件上传成功"));
    message->setFont(Font::boldSystemFont(18));
    message->setTextAlignment(TextAlignment::Center);
    auto *close = new Button(Button::Type::Custom, QRectF(40, 140, card->frame().width() - 80, 44));
    close->setTitle(QStringLiteral("我知道了"));
    close->setTitleColor(Qt::white);
    close->setBackgroundColor(colorWithHexString(QStringLiteral("#3dd187")));
    close->setCornerRadius(22);
    card->addSubview(message);
    card->addSubview(close);
    dim->addSubview(card);
    alert->showWithView(dim, true);
    QObject::connect(window, &QObject::destroyed, dim, [dim] { delete dim; });
});

} // namespace
