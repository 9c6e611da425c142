#pragma once

#include "app/signin/DataModel.h"
#include "platform/ui/SearchBarDelegate.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <utility>

class SchoolList;
namespace platform {
class SearchBar;
class TableView;
}

// The school list a parent picks a school from: fetched once per showing under a loading
// overlay, grouped by the pinyin initial of the names with a section index, filtered as the
// user types, and handed back through the result block. The reply's content-delivery roots are
// stored in LoginModel.
class ChooseSchoolViewController : public platform::ViewController,
                                   public platform::TableViewDataSource,
                                   public platform::TableViewDelegate,
                                   public platform::SearchBarDelegate
{
    Q_OBJECT
public:
    using SelectedCellBlock = std::function<void(const QString &aName, const QString &aSiteCode, const QVariant &isLocal,
                                                 const QString &url, const QString &url_kp, const QString &site_id)>;

    explicit ChooseSchoolViewController(QObject *parent = nullptr);
    ~ChooseSchoolViewController() override;

    SelectedCellBlock selectedCellBlock() const { return m_selectedCellBlock; }
    void setSelectedCellBlock(SelectedCellBlock block) { m_selectedCellBlock = std::move(block); }

    platform::TableView *tableView() const { return m_tableView; }
    platform::SearchBar *searchBar() const { return m_searchBar; }
    SchoolList *schoolList() const { return m_list; }

    // The search key of a school name (see SchoolSearch).
    static QString transformToPinyin(const QString &name, bool isQuanPin);

    // The records grouped into the sections of the current locale's indexed collation by the
    // text `selector` gives for each, every section in the collation's order of those texts;
    // with `isDeleEmptyArray` the sections without records go, with their titles. Gives the
    // section lists, then their titles.
    using SectionComposition = std::pair<QList<QList<DataModel>>, QStringList>;
    SectionComposition sringSectioncompositor(const QList<DataModel> &array,
                                              const std::function<QString(const DataModel &)> &selector,
                                              bool isDeleEmptyArray) const;

    void viewDidLoad() override;

    // Table
    int numberOfSections(platform::TableView *tableView) override;
    int numberOfRows(platform::TableView *tableView, int section) override;
    platform::TableViewCell *cellForRow(platform::TableView *tableView, const platform::IndexPath &indexPath) override;
    QString titleForHeaderInSection(platform::TableView *tableView, int section) override;
    QStringList sectionIndexTitles(platform::TableView *tableView) override;
    int sectionForSectionIndexTitle(platform::TableView *tableView, const QString &title, int index) override;
    platform::View *viewForHeaderInSection(platform::TableView *tableView, int section) override;
    void didSelectRow(platform::TableView *tableView, const platform::IndexPath &indexPath) override;
    void willBeginDragging(platform::TableView *tableView) override;

    // Search bar
    void textDidChange(platform::SearchBar *searchBar, const QString &text) override;

private:
    void handleSchoolList(qint32 status, const QVariant &data);
    void storeContentRoots(const QVariantMap &data);
    void createTableView();
    void back();

    SelectedCellBlock m_selectedCellBlock;
    platform::TableView *m_tableView = nullptr;
    platform::SearchBar *m_searchBar = nullptr;
    SchoolList *m_list = nullptr;
    bool m_picked = false;
};
