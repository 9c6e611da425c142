/*
 * Shows HTML text with a title in a scrollable in-app page, wrapped in a new navigation controller
 * and presented with animation from the given screen; a null screen shows nothing.
 */
#include "app/signin/AgreementPage.h"

#include "app/web/QXOutLinkViewController.h"
#include "platform/foundation/Configuration.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"

void AgreementPage::present(platform::ViewController *from, const QString &html, const QString &title)
{
    if (!from)
        return;
    auto *page = new QXOutLinkViewController;
    page->setScrollEnabled(true);
    page->setHtmlStr(html);
    page->setTitleStr(title);
    auto *navigation = new platform::NavigationController(page);
    // From system version 15 on, the standard and the scroll-edge bar states both get the black
    // appearance.
    if (platform::Configuration::instance().systemMajorVersion() >= 15) {
        platform::NavigationBarAppearance appearance;
        appearance.titleTextAttributes.foregroundColor = Qt::white;
        appearance.backgroundColor = Qt::black;
        navigation->navigationBar()->setStandardAppearance(appearance);
        navigation->navigationBar()->setScrollEdgeAppearance(appearance);
    }
    from->present(navigation, true);
}
