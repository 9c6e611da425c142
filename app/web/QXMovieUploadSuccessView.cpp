/*
 * Builds the upload-success pop-up in code and registers it under the name
 * "QXMovieUploadSuccessView", so a nib load by that name gets it. The view takes the screen's size
 * once awakened and shows itself in the shared alert window. On close it hides that window, then
 * runs the caller's close block.
 */
#include "app/web/QXMovieUploadSuccessView.h"

#include "app/ui/AlertWindow.h"
#include "app/ui/UIColorExtension.h"
#include "app/ui/UIViewFrame.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextAlignment.h"

using namespace platform;

namespace {

// The layout "QXMovieUploadSuccessView": a dimmed screen with a card that says the video is
// uploaded and a button that closes it.
QList<QObject *> buildLayout()
{
    auto *view = new QXMovieUploadSuccessView;
    view->setBackgroundColor(QColor(0, 0, 0, 100));

    auto *card = new View;
    card->setBackgroundColor(Qt::white);
    card->setCornerRadius(10);
    view->addSubview(card);

    auto *message = new Label;
    message->setText(QStringLiteral("视频上传成功"));
    message->setFont(Font::boldSystemFont(18));
    message->setTextAlignment(TextAlignment::Center);
    card->addSubview(message);

    auto *close = new Button(Button::Type::Custom);
    close->setTitle(QStringLiteral("我知道了"));
    close->setTitleColor(Qt::white);
    close->setBackgroundColor(colorWithHexString(QStringLiteral("#3dd187")));
    close->setCornerRadius(22);
    card->addSubview(close);
    // The view keeps the button for callers. A tap reaches close() through the connection below,
    // and since the view is the connection's context, the link ends when the view is deleted.
    view->setCloseButton(close);
    QObject::connect(close, &Control::tapped, view, &QXMovieUploadSuccessView::close);

    card->makeConstraints([&](ConstraintMaker &make) {
        make.center().equalTo(view);
        make.size().equalTo(QSizeF(300, 200));
    });
    message->makeConstraints([&](ConstraintMaker &make) {
        make.top().equalTo(card).offset(50);
        make.left().right().equalTo(card).inset(20);
    });
    close->makeConstraints([&](ConstraintMaker &make) {
        make.bottom().equalTo(card).offset(-24);
        make.left().right().equalTo(card).inset(40);
        make.height().equalTo(44);
    });
    // Called last, after every constraint is set, as a nib load would do; this is where the view
    // takes the main screen's full bounds.
    view->awakeFromNib();
    return {view};
}

// Runs during static initialisation, so the layout is registered before any code asks for it by
// name; the flag itself is never read.
[[maybe_unused]] const bool kRegistered = [] {
    Nib::registerNib(QStringLiteral("QXMovieUploadSuccessView"), buildLayout);
    return true;
}();

} // namespace

QXMovieUploadSuccessView::QXMovieUploadSuccessView(const QRectF &frame)
    : View(frame)
{
}

void QXMovieUploadSuccessView::awakeFromNib()
{
    const QRectF screen = Screen::mainScreen().bounds();
    setWidth(this, screen.width());
    setHeight(this, screen.height());
}

void QXMovieUploadSuccessView::show()
{
    AlertWindow::sharedInstance()->showWithView(this, true);
}

void QXMovieUploadSuccessView::close()
{
    // Hiding comes first, so the close block runs with the pop-up already gone. A view without a
    // block just hides.
    AlertWindow::sharedInstance()->hideAnimated(false);
    if (m_closeBlock)
        m_closeBlock();
}
