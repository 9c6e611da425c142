/*
 * Opens the agreement texts for the login screens. openLink maps a tapped link's address to a
 * view-model command and a page title, runs the command and hands the fetched HTML to present.
 * present and presentAddress each fill a new in-app page and pass it to presentPage, which wraps
 * it in a navigation controller and presents that. linkLabel marks its link words with the same
 * two addresses that openLink compares against.
 */
#include "app/web/AgreementPage.h"

#include "app/ui/UIColorExtension.h"
#include "app/account/LoginViewModel.h"
#include "app/web/QXOutLinkViewController.h"
#include "platform/foundation/Log.h"
#include "platform/kits/reactive/Command.h"
#include "platform/kits/views/LinkLabel.h"
#include "platform/ui/Font.h"

#include <QPointer>
#include "platform/foundation/Configuration.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"

void AgreementPage::present(platform::ViewController *from, const QString &html, const QString &title)
{
    // A null presenter makes the call a no-op; no page is created.
    if (!from)
        return;
    auto *page = new QXOutLinkViewController;
    page->setScrollEnabled(true);
    page->setHtmlStr(html);
    page->setTitleStr(title);
    presentPage(from, page);
}

void AgreementPage::presentAddress(platform::ViewController *from, const QString &address, const QString &title)
{
    if (!from)
        return;
    auto *page = new QXOutLinkViewController;
    page->setScrollEnabled(true);
    page->setTitleStr(title);
    page->setUrlStr(address);
    presentPage(from, page);
}

void AgreementPage::presentPage(platform::ViewController *from, QXOutLinkViewController *page)
{
    auto *navigation = new platform::NavigationController(page);
    // The white-on-black bar is set only on system major version 15 and later; on older systems
    // the bar keeps its default look.
    if (platform::Configuration::instance().systemMajorVersion() >= 15) {
        platform::NavigationBarAppearance appearance;
        appearance.titleTextAttributes.foregroundColor = Qt::white;
        appearance.backgroundColor = Qt::black;
        navigation->navigationBar()->setStandardAppearance(appearance);
        navigation->navigationBar()->setScrollEdgeAppearance(appearance);
    }
    from->present(navigation, true);
}

void AgreementPage::openLink(platform::ViewController *from, LoginViewModel *viewModel, const QString &address)
{
    platform::Command *command = nullptr;
    QString title;
    // Only the two known addresses are handled; any other address returns before a command runs.
    if (address == privacyAddress()) {
        command = viewModel->requestAgreementPrivacy();
        title = QStringLiteral("隐私政策");
    } else if (address == protocolAddress()) {
        command = viewModel->requestAgreementUser();
        title = QStringLiteral("用户协议");
    } else {
        return;
    }
    // The answer arrives later, so the presenter is held as a QPointer; if the screen is gone by
    // then, nothing is presented.
    QPointer<platform::ViewController> presenter(from);
    command->execute().subscribe(from, [presenter, title](const QVariant &html) {
        // An answer that is not text is logged with the page title and dropped.
        if (html.typeId() != QMetaType::QString) {
            platform::log(QStringLiteral("AgreementPage: the portal's %1 is no text; nothing is shown").arg(title));
            return;
        }
        if (presenter)
            present(presenter, html.toString(), title);
    });
}

platform::LinkLabel *AgreementPage::linkLabel(const QString &text, platform::LinkLabelDelegate *delegate,
                                              double fontSize)
{
    auto *label = new platform::LinkLabel;
    label->setFont(platform::Font::systemFont(fontSize));
    label->setTextColor(colorWithHexString(QStringLiteral("#000000")));
    label->setNumberOfLines(0);
    label->setLineBreakMode(platform::LineBreakMode::WordWrapping);
    label->setDelegate(delegate);
    label->setText(text);
    // Each marked word links to the text protocolAddress() or privacyAddress() answers, which is
    // what openLink later matches.
    label->addLinkToWord(protocolAddress(), QStringLiteral("《用户协议》"));
    label->addLinkToWord(privacyAddress(), QStringLiteral("《隐私政策》"));
    label->setLinkAttributes({colorWithHexString(QStringLiteral("#278BEA")), false, std::nullopt});
    label->setActiveLinkAttributes({colorWithHexString(QStringLiteral("#000000")), false, std::nullopt});
    return label;
}
