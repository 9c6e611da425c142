/*
 * Shows the result of a scan. forScannedText builds the page with either an address or a bar code
 * and records the screen it came from. viewDidLoad sets up the navigation buttons and, when a bar
 * code is stored, adds two centred labels that show it. The back button returns one screen or to
 * the root, depending on the recorded origin.
 */
#include "app/web/ScanSuccessJumpVC.h"

#include "app/web/ScanScreenParts.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

ScanSuccessJumpVC::ScanSuccessJumpVC(QObject *parent)
    : ViewController(parent)
{
}

ScanSuccessJumpVC *ScanSuccessJumpVC::forScannedText(const QString &text, quint64 comeFrom)
{
    auto *page = new ScanSuccessJumpVC;
    page->setComeFromVC(comeFrom);
    // Text starting with "http" is stored as the address and anything else as the bar code, so
    // only one of the two is set.
    if (ScanScreenParts::isAddress(text))
        page->setJump_URL(text);
    else
        page->setJump_bar_code(text);
    return page;
}

void ScanSuccessJumpVC::viewDidLoad()
{
    ViewController::viewDidLoad();
    view()->setBackgroundColor(Qt::white);
    setupNavigationItem();
    // When the bar code is null the labels are skipped, leaving only the navigation buttons.
    if (!m_jumpBarCode.isNull())
        setupLabel();
}

void ScanSuccessJumpVC::setupNavigationItem()
{
    auto *back = new platform::Button(platform::Button::Type::Custom);
    back->setTitle(QStringLiteral("back"));
    back->setTitleColor(QColor(21, 126, 251));
    back->sizeToFit();
    back->addAction([this] { left_BarButtonItemAction(); });
    navigationItem()->setLeftBarButtonItem(new platform::BarButtonItem(back));

    auto *refresh = new platform::BarButtonItem(QStringLiteral("⟳"), platform::BarButtonItem::Style::Plain);
    refresh->setAction([this] { right_BarButtonItemAction(); });
    navigationItem()->setRightBarButtonItem(refresh);
}

void ScanSuccessJumpVC::left_BarButtonItemAction()
{
    platform::NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    // An origin of 0 goes back one screen and 1 goes back to the root; any other value makes the
    // back button do nothing.
    if (m_comeFromVC == 0)
        navigation->popViewController(true);
    else if (m_comeFromVC == 1)
        navigation->popToRootViewController(true);
}

void ScanSuccessJumpVC::right_BarButtonItemAction()
{
}

void ScanSuccessJumpVC::setupLabel()
{
    const double width = view()->bounds().width();
    // The heading sits 200 points down with the code directly beneath it at 230; both span the
    // full width and are 30 points tall.
    auto *heading = new platform::Label(QRectF(0, 200, width, 30));
    heading->setText(QStringLiteral("您扫描的条形码结果如下： "));
    heading->setTextColor(Qt::red);
    heading->setTextAlignment(platform::TextAlignment::Center);
    view()->addSubview(heading);

    auto *code = new platform::Label(QRectF(0, 230, width, 30));
    code->setText(m_jumpBarCode);
    code->setTextAlignment(platform::TextAlignment::Center);
    view()->addSubview(code);
}
