// Screens of the share sheet: with the image and the save-to-album target, and without both.
#include "app/web/QXShareView.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

// The sheet lives in a window of its own, made for this picture and gone with the screen's.
QXShareView *openSheet(Window *window, bool hideDownload)
{
    auto *page = new Label(QRectF(20, 120, window->bounds().width() - 40, 40));
    page->setText(QStringLiteral("班级相册：春季运动会"));
    window->addSubview(page);
    auto *sheet = new QXShareView(hideDownload, QUrl());
    Window *sheetWindow = sheet->window();
    QObject::connect(window, &QObject::destroyed, sheetWindow, [sheetWindow] { delete sheetWindow; });
    return sheet;
}

const bool g_sheet = ScreenRegistry::add(QStringLiteral("share-sheet"), [](Window *window) {
    QXShareView *sheet = openSheet(window, false);
    // The image would come from the page's address; a local picture stands in for it.
    sheet->shareImageView()->setImage(Image::named(QStringLiteral("icon_bg")));
});

const bool g_sheetWithoutDownload = ScreenRegistry::add(QStringLiteral("share-sheet-no-download"), [](Window *window) {
    openSheet(window, true);
});

} // namespace
