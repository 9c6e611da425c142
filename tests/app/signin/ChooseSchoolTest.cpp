// The school list screen against a portal on 127.0.0.1: the loading overlay, the stored
// content-delivery roots, the grouped table with its index, typing a search, and the picked
// school handed back once.
#include "SigninPortal.h"

#include "app/session/LoginModel.h"
#include "app/signin/ChooseSchoolViewController.h"
#include "app/signin/SchoolList.h"
#include "app/signin/ThemeNavigationController.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/GlobalQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"

#include <QLineEdit>
#include <QPointer>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <memory>

using testsupport::CannedReply;
using testsupport::waitUntil;

namespace {

// The canned list mixes value types on purpose. is_local comes as the number 0, as the strings "1"
// and "0", or not at all. site_id comes as a string or as the number 13. base_cdn is a JSON null
// and no register root is sent. Grouped by initial, the five names make four sections: "#" for
// 101中学, B for the two Beijing schools, C for Changsha and X for Xiamen. That is why the tests
// wait for 4 sections.
const QByteArray kSchools = R"({"code":200,"data":{
    "terminal_cdn":"https://t.cdn/", "cz_cdn":"https://cz.cdn/", "base_cdn":null, "kp_cdn":"https://kp.cdn/",
    "list":[
      {"full_name":"北京第一中学","site_code":"bj01","is_local":0,"site_id":"11"},
      {"full_name":"长沙实验小学","site_code":"cs01","is_local":"1","url":"http://own/cs","url_kp":"http://own/cskp","site_id":"12"},
      {"full_name":"厦门外国语学校","site_code":"xm01","is_local":"0","site_id":13},
      {"full_name":"北京第二中学","site_code":"bj02","is_local":0,"site_id":"14"},
      {"full_name":"101中学","site_code":"n101","site_id":"15"}
    ]}})";

// Holds one call of the selection block as it was received. The mark stays a QVariant so a test
// can see its reply type unchanged, e.g. the string "1" rather than a number or a bool.
struct Picked
{
    QString name, siteCode, url, urlKp, siteId;
    QVariant isLocal;
};

// Each test gets a 375 by 812 window with a bare root controller made key and visible. open()
// presents the list on top of it, and picks collects whatever the block receives during the test.
class ChooseSchoolTest : public SigninPortal
{
protected:
    void SetUp() override
    {
        SigninPortal::SetUp();
        window = std::make_unique<platform::Window>(QRectF(0, 0, 375, 812));
        root = new platform::ViewController(window.get());
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }

    // With withBlock false, no selection block is set on the list. The navigation controller is
    // presented without animation, so it is in place when open() returns and the overlay check can
    // run at once.
    void open(bool withBlock = true)
    {
        list = new ChooseSchoolViewController;
        if (withBlock)
            list->setSelectedCellBlock([this](const QString &name, const QString &code, const QVariant &isLocal,
                                              const QString &url, const QString &urlKp, const QString &siteId) {
                // The block hands over the mark as its third argument, but Picked keeps it last,
                // so the values are reordered here to match the field order.
                picks.append({name, code, url, urlKp, siteId, isLocal});
            });
        root->present(new ThemeNavigationController(list), false);
    }
    bool overlayShown() const
    {
        // Only the window's direct subviews are scanned, matching on tag 888. An overlay placed
        // deeper in the view tree would not be found.
        for (platform::View *view : window->subviews())
            if (view->tag() == 888)
                return true;
        return false;
    }
    // The reply has arrived and the grouped list is in the table.
    bool waitForList(int sections)
    {
        // The table has no sections until the reply is parsed and grouped, so the section count
        // doubles as the signal that loading finished. Callers wrap the result in ASSERT, so a
        // false return ends the test.
        return waitUntil([&] { return list->tableView()->numberOfSections() == sections; });
    }
    // Typing as a keyboard (Latin) or an input method (Chinese) does.
    void type(const QString &text)
    {
        // Text goes in as a committed input-method string rather than key presses, so Latin
        // letters and Chinese words take the same path. A commit inserts at the cursor, so
        // successive calls add up: type("c") then type("x") leaves "cx" in the field.
        QLineEdit *field = list->searchBar()->field();
        field->setFocus();
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QCoreApplication::sendEvent(field, &commit);
    }
    void settleSearches()
    {
        // Drains the global queue first, then moves the clock by zero, so anything scheduled for
        // the current instant fires before the table is read.
        platform::GlobalQueue::waitForIdle();
        platform::Clock::advance(0);
    }
    // Rows are read through the data source's cellForRow rather than from visible cells, so rows
    // outside the visible area are counted too.
    QStringList rowsOf(int section) const
    {
        QStringList names;
        platform::TableView *table = list->tableView();
        for (int row = 0; row < table->numberOfRows(section); ++row)
            names << list->cellForRow(table, {section, row})->textLabel()->text();
        return names;
    }

    std::unique_ptr<platform::Window> window;
    platform::ViewController *root = nullptr;
    // A QPointer becomes null once the controller it watches is deleted, instead of dangling after
    // dismissal.
    QPointer<ChooseSchoolViewController> list;
    QList<Picked> picks;
};

} // namespace

TEST_F(ChooseSchoolTest, ListArrivesUnderTheOverlayGroupedByInitial)
{
    // Old roots are stored first so the checks at the end can tell the reply removed them, rather
    // than that they were never set.
    LoginModel::sharedInstance()->setBaseCDN("https://old.base/");
    LoginModel::sharedInstance()->setRegisterCDN("https://old.register/");
    replies["cndSite"] = CannedReply::json(kSchools);
    open();
    // The overlay must already be up when open() returns, before any reply has been handled.
    EXPECT_TRUE(overlayShown());
    EXPECT_FALSE(window->isUserInteractionEnabled()) << "the window is blocked while loading";
    ASSERT_TRUE(waitForList(4));
    // The overlay is checked again only after a simulated second has passed since the list
    // arrived.
    platform::Clock::advance(1);
    EXPECT_FALSE(overlayShown());
    EXPECT_TRUE(window->isUserInteractionEnabled());

    // On this screen "#" comes first, before the letters.
    EXPECT_EQ(list->tableView()->sectionIndexTitles(), QStringList({"#", "B", "C", "X"}));
    // Inside a section, names sort by their initials key, not by code points. Code-point order
    // would put 一 (U+4E00) before 二 (U+4E8C), but the two keys differ at their fourth letter, and
    // E sorts before Y.
    EXPECT_EQ(rowsOf(1), QStringList({"北京第二中学", "北京第一中学"})) << "BJDEZX before BJDYZX";
    // Section 2 is C, counting "#" as 0 and B as 1. The header is asked of the data source
    // directly, so it sits in no view and the test deletes it itself.
    auto *header = dynamic_cast<platform::Label *>(list->viewForHeaderInSection(list->tableView(), 2));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->text(), "C");
    EXPECT_EQ(header->backgroundColor(), QColor(243, 243, 243));
    delete header;

    LoginModel *login = LoginModel::sharedInstance();
    EXPECT_EQ(login->terminalCDN(), "https://t.cdn/");
    EXPECT_EQ(login->czCDN(), "https://cz.cdn/");
    EXPECT_EQ(login->kpCDN(), "https://kp.cdn/");
    EXPECT_TRUE(login->baseCDN().isNull()) << "a JSON null removes the stored root";
    EXPECT_TRUE(login->registerCDN().isNull()) << "a missing member removes the stored root";
    EXPECT_EQ(list->searchBar()->placeholder(), "请输入学校首字母或名称");
}

TEST_F(ChooseSchoolTest, TypingFiltersAndClearingShowsTheFullList)
{
    replies["cndSite"] = CannedReply::json(kSchools);
    open();
    ASSERT_TRUE(waitForList(4));
    // Only the Changsha school matches "c". The result regroups into a single section, so its one
    // row lands in section 0.
    type("c");
    settleSearches();
    EXPECT_EQ(list->tableView()->sectionIndexTitles(), QStringList({"C"}));
    EXPECT_EQ(rowsOf(0), QStringList({"长沙实验小学"}));
    // Typing on: "cx" is in no key.
    type("x");
    settleSearches();
    EXPECT_EQ(list->tableView()->numberOfSections(), 0);
    // Clearing the text brings the whole list back at once.
    list->searchBar()->field()->clear();
    // Clearing the field in code is not reported to the controller, so the change is passed on by
    // hand. The four sections are back without settleSearches, so empty text restores the list on
    // the spot.
    list->textDidChange(list->searchBar(), QString());
    EXPECT_EQ(list->tableView()->numberOfSections(), 4);
    // The field was emptied just before, so the whole text is now "北京", which matches only the two
    // Beijing names.
    type("北京");
    settleSearches();
    EXPECT_EQ(list->tableView()->sectionIndexTitles(), QStringList({"B"}));
}

TEST_F(ChooseSchoolTest, AnIndexTitleLeadsToTheSectionAtItsPosition)
{
    replies["cndSite"] = CannedReply::json(kSchools);
    open();
    ASSERT_TRUE(waitForList(4));
    platform::TableView *table = list->tableView();
    const QStringList titles = table->sectionIndexTitles();
    // The controller maps each index title to its own position, one for one, across all four
    // titles.
    for (int i = 0; i < titles.size(); ++i)
        EXPECT_EQ(list->sectionForSectionIndexTitle(table, titles.at(i), i), i) << titles.at(i).toStdString();
    // With little room most sections lie below the fold; a title brings its section's header to
    // the top of the table, whichever section was shown before.
    table->setFrame(QRectF(table->frame().topLeft(), QSizeF(table->frame().width(), 60)));
    table->layoutIfNeeded();
    // The order 3, 1, 2 jumps down to the last section, back up, then down by one, so both scroll
    // directions are covered.
    for (const int index : {3, 1, 2}) {
        SCOPED_TRACE(titles.at(index).toStdString());
        table->tapSectionIndexTitle(index);
        table->layoutIfNeeded();
        // The tapped section's header top must equal the scroll offset, i.e. sit exactly at the
        // table's top edge.
        EXPECT_DOUBLE_EQ(table->rectForHeaderInSection(index).top(), table->contentOffset().y());
        auto *header = dynamic_cast<platform::Label *>(table->headerViewForSection(index));
        ASSERT_NE(header, nullptr) << "the header is shown";
        EXPECT_EQ(header->text(), titles.at(index));
        EXPECT_DOUBLE_EQ(header->frame().top(), table->contentOffset().y());
    }
}

TEST_F(ChooseSchoolTest, PickingASchoolHandsItBackOnceAndDismisses)
{
    replies["cndSite"] = CannedReply::json(kSchools);
    open();
    ASSERT_TRUE(waitForList(4));
    // Section 2 row 0 is the Changsha school, the only entry under C. The second tap comes after
    // the first has dismissed the list and must not record another pick.
    list->tableView()->tapRow({2, 0});
    list->tableView()->tapRow({2, 0});
    ASSERT_EQ(picks.size(), 1);
    EXPECT_EQ(picks[0].name, "长沙实验小学");
    EXPECT_EQ(picks[0].siteCode, "cs01");
    // The mark arrives as the string "1" exactly as the reply sent it, not converted to a number
    // or a bool.
    EXPECT_EQ(picks[0].isLocal, QVariant("1"));
    EXPECT_EQ(picks[0].url, "http://own/cs");
    EXPECT_EQ(picks[0].urlKp, "http://own/cskp");
    EXPECT_EQ(picks[0].siteId, "12");
    EXPECT_EQ(root->presentedViewController(), nullptr) << "dismissed at once, without animation";
}

TEST_F(ChooseSchoolTest, BackButtonAndFailedListDoNotCallTheBlock)
{
    // The portal answers with code 500, so no list is ever built. A terminal root is stored first
    // to show that the failed reply leaves stored roots untouched.
    replies["cndSite"] = CannedReply::json(R"({"code":500,"msg":"坏了"})");
    LoginModel::sharedInstance()->setTerminalCDN("https://kept/");
    open();
    // With an empty table there is no section count to wait on, so the request count marks when
    // the reply has been handled.
    ASSERT_TRUE(waitUntil([&] { return requestsFor("cndSite").size() == 1; }));
    // Once the failed reply is in, the window takes touches again while the overlay fades.
    ASSERT_TRUE(waitUntil([&] { return window->isUserInteractionEnabled(); }));
    platform::Clock::advance(1);
    ASSERT_TRUE(waitUntil([&] { return !overlayShown(); }));
    EXPECT_EQ(list->tableView()->numberOfSections(), 0);
    EXPECT_EQ(LoginModel::sharedInstance()->terminalCDN(), "https://kept/");
    type("b");
    settleSearches();
    EXPECT_EQ(list->tableView()->numberOfSections(), 0) << "typing finds nothing without a list";
    ASSERT_TRUE(tapBackButton(window.get(), list));
    EXPECT_EQ(root->presentedViewController(), nullptr) << "dismissed at once, without animation";
    // No pick from either the failed load or the back button shows that neither path calls the
    // block.
    EXPECT_TRUE(picks.isEmpty());
}

// Grouping by the current locale's indexed collation, with and without the empty sections.
TEST(SchoolSectionCompositor, GroupsByTheCurrentLocalesIndex)
{
    struct Case
    {
        QLocale locale;
        bool removeEmpty;
        QStringList titles;                 // with removeEmpty: all of them; else the non-empty ones
        QList<QStringList> nonEmpty;        // the non-empty sections, in order
    };
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    // Under the Chinese collation, Han names are indexed by their pinyin initial and share
    // sections with Latin names, e.g. 安徽中学 with apple under A. The digit-led name falls into "#".
    // Under the C locale, Han characters get no letter, so all four non-Latin names end up in "#".
    const QList<Case> cases{
        {chinese, true, {"A", "B", "C", "#"},
         {{"安徽中学", "apple"}, {"北京一中", "Beacon School"}, {"成都七中"}, {"101中学"}}},
        {chinese, false, {"A", "B", "C", "#"},
         {{"安徽中学", "apple"}, {"北京一中", "Beacon School"}, {"成都七中"}, {"101中学"}}},
        {QLocale::c(), true, {"A", "B", "#"},
         {{"apple"}, {"Beacon School"}, {"101中学", "北京一中", "安徽中学", "成都七中"}}},
    };
    // The input is unsorted, so each expected order comes from the compositor's own sorting.
    const QStringList names{"北京一中", "Beacon School", "101中学", "成都七中", "安徽中学", "apple"};
    QList<DataModel> records;
    for (const QString &name : names) {
        DataModel record;
        record.aName = name;
        // Deriving the site code from the name lets the loop below check that each record moved as
        // a whole, not just its name.
        record.aSiteCode = "site-" + name;
        records.append(record);
    }
    // QLocale::setDefault is process-wide, so the starting default is kept and put back after the
    // cases.
    const QLocale before;
    ChooseSchoolViewController list;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString() + (c.removeEmpty ? ", empty sections removed" : ", all sections"));
        // One controller serves all cases and only the default locale changes between calls, so
        // the expected grouping depends on the locale in force at call time.
        QLocale::setDefault(c.locale);
        const auto [sections, titles] =
            list.sringSectioncompositor(records, [](const DataModel &record) { return record.aName; }, c.removeEmpty);
        ASSERT_EQ(sections.size(), titles.size());
        QStringList shownTitles;
        QList<QStringList> shown;
        // Empty sections are skipped so both modes can be compared against the same expected
        // lists.
        for (qsizetype i = 0; i < sections.size(); ++i) {
            if (sections[i].isEmpty())
                continue;
            shownTitles << titles[i];
            QStringList rows;
            for (const DataModel &record : sections[i]) {
                EXPECT_EQ(record.aSiteCode, "site-" + record.aName) << "records stay whole";
                rows << record.aName;
            }
            shown << rows;
        }
        EXPECT_EQ(shownTitles, c.titles);
        EXPECT_EQ(shown, c.nonEmpty);
        // With empty sections removed, the titles are exactly the non-empty ones. From the
        // compositor, "#" comes last, after the letters.
        if (c.removeEmpty)
            EXPECT_EQ(titles, c.titles);
        else
            EXPECT_EQ(titles.size(), 27) << "A to Z and #, empty ones included";
    }
    QLocale::setDefault(before);
}
