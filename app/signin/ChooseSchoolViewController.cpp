/*
 * Fetches the school list under a loading overlay when the view loads, stores the reply's content
 * roots in LoginModel and passes the records to SchoolGrouping. The grouped titles, sections and
 * search keys go into a SchoolList; the table reloads on each of its changes, and typing in the
 * search bar feeds its filter. The table callbacks read the shown sections and titles from that
 * list. The first row picked goes out through the result block, then the screen dismisses itself.
 */
#include "app/signin/ChooseSchoolViewController.h"

#include "app/session/LoginModel.h"
#include "app/ui/QXToast.h"
#include "app/portal/RequestInterface.h"
#include "app/ui/UIColorExtension.h"
#include "app/ui/UIViewControllerBarItem.h"
#include "app/signin/SchoolGrouping.h"
#include "app/signin/SchoolList.h"
#include "app/signin/SchoolSearch.h"
#include "app/ui/ScreenScale.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ValueHelpers.h"
#include "platform/kits/pinyin/IndexedCollation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"

#include <QPointer>

namespace {

const QString kCellIdentifier = QStringLiteral("CELL");

// A missing key, or a value that is not a string, gives an empty QString, so an empty root is
// stored.
QString rootOf(const QVariantMap &data, const char *key)
{
    const QVariant value = data.value(QLatin1String(key));
    return platform::isString(value) ? value.toString() : QString();
}

} // namespace

ChooseSchoolViewController::ChooseSchoolViewController(QObject *parent)
    : ViewController(parent)
    , m_list(new SchoolList(this))
{
    // The list can change before the table exists; the null check skips reloads until
    // createTableView has run.
    connect(m_list, &SchoolList::changed, this, [this] {
        if (m_tableView)
            m_tableView->reloadData();
    });
}

ChooseSchoolViewController::~ChooseSchoolViewController() = default;

QString ChooseSchoolViewController::transformToPinyin(const QString &name, bool isQuanPin)
{
    return SchoolSearch::transformToPinyin(name, isQuanPin);
}

void ChooseSchoolViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    const double s = screenScale();
    setStatusBarColor(colorWithHexString(QStringLiteral("#3dd187")));
    auto *title = new platform::Label(QRectF(0, 0, 200 * s, 44));
    title->setText(QStringLiteral("选择学校"));
    title->setFont(platform::Font::systemFont(20));
    title->setTextColor(Qt::white);
    title->setTextAlignment(platform::TextAlignment::Center);
    navigationItem()->setTitleView(title);
    QPointer<ChooseSchoolViewController> self(this);
    setLeftItemWithImage(this, QStringLiteral("icon_back_btn_normal"), [self] {
        if (self)
            self->back();
    });

    QXToast::loading(QStringLiteral("请稍后"));
    // The callback holds only a guarded pointer. The error info is unused, and any status other
    // than 200 leaves the list as it was.
    RequestInterface::requestSchoolInfo([self](qint32 status, const QVariant &data, std::shared_ptr<ResponseErrorInfo>) {
        // The overlay blocks the whole window: it goes whatever became of the screen.
        QXToast::dismiss();
        if (self)
            self->handleSchoolList(status, data);
    });
    createTableView();
}

void ChooseSchoolViewController::createTableView()
{
    const QRectF screen = platform::Screen::mainScreen().bounds();
    m_tableView = new platform::TableView(QRectF(0, 0, screen.width(), screen.height() - 64 * screenScale()),
                                          platform::TableView::Style::Plain);
    m_tableView->setSeparatorStyle(platform::TableView::SeparatorStyle::None);
    m_tableView->setSectionHeaderTopPadding(0);
    // Cells are registered under the same identifier that cellForRow dequeues with.
    m_tableView->registerCell(kCellIdentifier, [] { return new platform::TableViewCell(kCellIdentifier); });
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);

    m_searchBar = new platform::SearchBar(QRectF(0, 0, screen.width(), 0));
    m_searchBar->sizeToFit();
    m_searchBar->setPlaceholder(QStringLiteral("请输入学校首字母或名称"));
    m_searchBar->setAutocapitalizationType(platform::SearchBar::AutocapitalizationType::None);
    m_searchBar->setDelegate(this);
    m_tableView->setTableHeaderView(m_searchBar);
    view()->addSubview(m_tableView);
}

void ChooseSchoolViewController::handleSchoolList(qint32 status, const QVariant &data)
{
    if (status != 200)
        return;
    // A 200 reply whose payload is not a dictionary is logged and dropped, leaving the roots and
    // the list untouched.
    if (!platform::isDictionary(data)) {
        platform::log(QStringLiteral("ChooseSchoolViewController: a school list that is no dictionary was refused"));
        return;
    }
    const QVariantMap reply = data.toMap();
    // The roots are stored before grouping starts, so they are kept even if grouping fails or the
    // screen is gone before it finishes.
    storeContentRoots(reply);
    QPointer<ChooseSchoolViewController> self(this);
    SchoolGrouping::group(DataModel::recordsFromList(reply.value(QStringLiteral("list"))), this,
                          [self](bool ok, const QStringList &titles, const SchoolGrouping::Sections &sections,
                                 const SchoolSearch::Keys &keys) {
                              // The result is applied only when grouping succeeded and the screen
                              // still exists; titles, sections and keys replace the full list
                              // together.
                              if (self && ok)
                                  self->m_list->setFullList(titles, sections, keys);
                          });
}

void ChooseSchoolViewController::storeContentRoots(const QVariantMap &data)
{
    LoginModel *login = LoginModel::sharedInstance();
    login->setTerminalCDN(rootOf(data, "terminal_cdn"));
    login->setCzCDN(rootOf(data, "cz_cdn"));
    login->setBaseCDN(rootOf(data, "base_cdn"));
    login->setRegisterCDN(rootOf(data, "register_cdn"));
    login->setZzczCDN(rootOf(data, "zzcz_cdn"));
    login->setKpCDN(rootOf(data, "kp_cdn"));
}

void ChooseSchoolViewController::back()
{
    dismiss(false);
}

int ChooseSchoolViewController::numberOfSections(platform::TableView *)
{
    return int(m_list->shownSections().size());
}

int ChooseSchoolViewController::numberOfRows(platform::TableView *, int section)
{
    // value() gives an empty list for a section the list no longer has, so an out-of-range index
    // counts zero rows.
    return int(m_list->shownSections().value(section).size());
}

platform::TableViewCell *ChooseSchoolViewController::cellForRow(platform::TableView *tableView,
                                                                const platform::IndexPath &indexPath)
{
    platform::TableViewCell *cell = tableView->dequeueReusableCell(kCellIdentifier);
    DataModel record;
    // When recordAt finds no record at that position, the reused cell is returned with its earlier
    // text.
    if (m_list->recordAt(indexPath.section, indexPath.row, &record))
        cell->textLabel()->setText(record.aName);
    return cell;
}

QString ChooseSchoolViewController::titleForHeaderInSection(platform::TableView *, int section)
{
    return m_list->firstLetterArray().value(section);
}

platform::View *ChooseSchoolViewController::viewForHeaderInSection(platform::TableView *, int section)
{
    auto *header = new platform::Label(QRectF(0, 0, view()->frame().width(), 20));
    header->setText(m_list->shownTitles().value(section));
    header->setBackgroundColor(QColor(243, 243, 243));
    return header;
}

QStringList ChooseSchoolViewController::sectionIndexTitles(platform::TableView *)
{
    return m_list->shownTitles();
}

ChooseSchoolViewController::SectionComposition ChooseSchoolViewController::sringSectioncompositor(
    const QList<DataModel> &array, const std::function<QString(const DataModel &)> &selector, bool isDeleEmptyArray) const
{
    const platform::IndexedCollation collation = platform::IndexedCollation::currentCollation();
    QStringList titles = collation.sectionTitles();
    QList<QList<DataModel>> sections(titles.size());
    // Each record goes into the collation section chosen by its selector text, and each section is
    // then sorted by that same text.
    for (const DataModel &record : array)
        sections[collation.sectionForText(selector(record))].append(record);
    for (QList<DataModel> &section : sections)
        section = collation.sortedList(std::move(section), selector);
    if (isDeleEmptyArray) {
        // Empty sections are removed from the back, so a removal never shifts the indices still to
        // be checked, and each title stays paired with its section. For example, if the collation
        // gives 27 titles and the records fall only into the second and fourth, 2 sections with
        // those 2 titles remain.
        for (qsizetype i = sections.size() - 1; i >= 0; --i) {
            if (sections[i].isEmpty()) {
                sections.removeAt(i);
                titles.removeAt(i);
            }
        }
    }
    return {sections, titles};
}

int ChooseSchoolViewController::sectionForSectionIndexTitle(platform::TableView *, const QString &, int index)
{
    // The index titles are the shown titles one for one, so the tapped index is the section
    // itself.
    return index;
}

void ChooseSchoolViewController::didSelectRow(platform::TableView *, const platform::IndexPath &indexPath)
{
    DataModel record;
    // m_picked lets only the first pick count: a later tap is ignored, as is a tap when no result
    // block is set or the position holds no record.
    if (m_picked || !m_selectedCellBlock || !m_list->recordAt(indexPath.section, indexPath.row, &record))
        return;
    m_picked = true;
    m_selectedCellBlock(record.aName, record.aSiteCode, record.isLocal, record.url, record.url_kp, record.site_id);
    dismiss(false);
}

void ChooseSchoolViewController::willBeginDragging(platform::TableView *)
{
    // Dragging the table closes the keyboard by ending editing in the key window, if there is one.
    if (platform::Window *window = platform::Application::shared()->keyWindow())
        window->endEditing();
}

void ChooseSchoolViewController::textDidChange(platform::SearchBar *, const QString &text)
{
    // Each edit goes to the list's filter; the table reloads whenever the list emits changed.
    m_list->searchTextDidChange(text);
}
