// Scroll views, tables and text fields.
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TouchRouter.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Sections A..Z-like: three sections of 30 rows.
class Schools : public TableViewDataSource, public TableViewDelegate
{
public:
    // The titles give both the section count and the index titles, so replacing them before
    // reloadData changes both together.
    QStringList titles{"#", "B", "C"};
    QList<IndexPath> selected;
    // Counts only the cells built new, not the ones taken back from the reuse queue, so the tests
    // can tell how many cells scrolling created.
    int made = 0;
    int numberOfSections(TableView *) override { return titles.size(); }
    int numberOfRows(TableView *, int) override { return 30; }
    TableViewCell *cellForRow(TableView *table, const IndexPath &p) override
    {
        // A cell is built only when the queue for the "CELL" identifier has none to give back.
        TableViewCell *cell = table->dequeueReusableCell("CELL");
        if (!cell) {
            cell = new TableViewCell("CELL");
            ++made;
        }
        // Each row reads "title-row": section 0, row 0 gives "#-0", the text the first visible
        // cell is expected to show.
        cell->textLabel()->setText(QStringLiteral("%1-%2").arg(titles[p.section]).arg(p.row));
        return cell;
    }
    // The header titles are the same strings as the index titles, so each index title matches its
    // section's header.
    QString titleForHeaderInSection(TableView *, int section) override { return titles[section]; }
    QStringList sectionIndexTitles(TableView *) override { return titles; }
    void didSelectRow(TableView *, const IndexPath &p) override { selected.append(p); }
};

TEST(TableViewTest, ShowsOnlyTheRowsInSightAndReusesCells)
{
    Window window;
    window.makeKeyAndVisible();
    auto *table = new TableView(QRectF(0, 0, 375, 440));
    window.addSubview(table);
    Schools schools;
    table->setDataSource(&schools);
    table->setDelegate(&schools);
    table->reloadData();
    // Three headers of 28 points plus 3 × 30 = 90 rows of 44 points: 84 + 3960 = 4044 points of
    // content.
    EXPECT_EQ(table->contentSize().height(), 3 * 28 + 90 * 44);
    // 440 points fit 10 rows of 44; one more row partly in sight makes 11 at most.
    EXPECT_LE(table->visibleCells().size(), 11);
    EXPECT_EQ(table->visibleCells().first()->textLabel()->text(), "#-0");
    // The count after the first layout is the baseline, so any later growth comes only from
    // scrolling.
    const int madeAtFirst = schools.made;

    // At offset 1000, section 0's first row (just under its 28-point header) is far above the
    // visible area.
    table->setContentOffset(QPointF(0, 1000));
    EXPECT_LE(schools.made, madeAtFirst + 1) << "cells that left are reused";
    // A row out of sight has no cell: cellForRow gives null rather than building one.
    EXPECT_EQ(table->cellForRow({0, 0}), nullptr);

    // The index goes to the section of the tapped title.
    table->tapSectionIndexTitle(2);
    // The offset lands exactly on the top of section 2's header.
    EXPECT_EQ(table->contentOffset().y(), table->rectForHeaderInSection(2).top());
    EXPECT_NE(table->cellForRow({2, 0}), nullptr);
    // ... also by a real tap on the index.
    table->setContentOffset(QPointF(0, 0));
    window.tapAt(table->rectForSectionIndexTitle(1).center());
    EXPECT_EQ(table->contentOffset().y(), table->rectForHeaderInSection(1).top());

    // A real tap on a row selects it.
    const QRectF row = table->rectForRow({1, 2});
    // The row rectangle is in table coordinates; it is converted before being passed to the
    // window's tap.
    window.tapAt(table->convertRectToView(row, nullptr).center());
    ASSERT_EQ(schools.selected.size(), 1);
    EXPECT_EQ(schools.selected.first(), (IndexPath{1, 2}));
    // The selection is reported to the delegate and also kept by the table.
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{1, 2}));

    // A drag scrolls instead of selecting.
    TouchRouter::pressAt(&window, {100, 300});
    TouchRouter::moveTo(&window, {100, 200});
    TouchRouter::releaseAt(&window, {100, 200});
    EXPECT_EQ(schools.selected.size(), 1);
    // The finger rises 100 points from 300 to 200, so the content moves up by 100 from section 1's
    // header top.
    EXPECT_EQ(table->contentOffset().y(), table->rectForHeaderInSection(1).top() + 100);

    // The last row's bottom is the end of the content, so aligning it to the bottom clamps the
    // offset to the largest allowed.
    table->scrollToRow({2, 29}, TableView::ScrollPosition::Bottom, false);
    EXPECT_EQ(table->contentOffset().y(), table->maximumOffset().y());
}

TEST(TableViewTest, DraggingAlongTheIndexJumpsSectionBySection)
{
    Window window;
    window.makeKeyAndVisible();
    auto *table = new TableView(QRectF(0, 0, 375, 440));
    window.addSubview(table);
    Schools schools;
    schools.titles = QStringList{"#", "A", "B", "C", "D", "E", "F", "G"};
    table->setDataSource(&schools);
    table->setDelegate(&schools);
    table->reloadData();
    // Counts only drags on the rows; scrolling through the index must not add to it.
    int drags = 0;
    QObject::connect(table, &ScrollView::willBeginDragging, [&] { ++drags; });
    const auto titleCentre = [&](int index) {
        return table->convertRectToView(table->rectForSectionIndexTitle(index), nullptr).center();
    };
    // Gives the section whose header top equals the offset exactly, or -1 when the offset lies
    // between headers.
    const auto shownSection = [&] {
        for (int s = 0; s < table->numberOfSections(); ++s) {
            if (table->contentOffset().y() == table->rectForHeaderInSection(s).top())
                return s;
        }
        return -1;
    };

    // The finger goes down on "A" and the list is there at once.
    TouchRouter::pressAt(&window, titleCentre(1));
    EXPECT_EQ(shownSection(), 1);
    // Drawn down the index, it brings up each section it passes, in steps smaller than a title.
    QList<int> passed;
    const QPointF from = titleCentre(1), to = titleCentre(5);
    // Steps of 4 points are smaller than one title's height, so no section can be skipped; only
    // changes are recorded.
    for (double y = from.y(); y <= to.y(); y += 4) {
        TouchRouter::moveTo(&window, QPointF(from.x(), y));
        if (passed.isEmpty() || passed.last() != shownSection())
            passed.append(shownSection());
    }
    EXPECT_EQ(passed, QList<int>({1, 2, 3, 4, 5}));
    // Off to the side and past the last title, it keeps to the index: the last section.
    TouchRouter::moveTo(&window, QPointF(from.x() - 60, titleCentre(7).y() + 40));
    EXPECT_EQ(shownSection(), 7);
    TouchRouter::moveTo(&window, titleCentre(6));
    TouchRouter::releaseAt(&window, titleCentre(6));
    EXPECT_EQ(shownSection(), 6);
    EXPECT_EQ(drags, 0) << "the list was scrolled by the finger";
    EXPECT_TRUE(schools.selected.isEmpty());

    // A drag on the rows still scrolls them.
    const double offset = table->contentOffset().y();
    TouchRouter::pressAt(&window, {100, 300});
    TouchRouter::moveTo(&window, {100, 360});
    TouchRouter::releaseAt(&window, {100, 360});
    EXPECT_EQ(drags, 1);
    // The finger moves down 60 points, from 300 to 360, so the offset goes back by 60.
    EXPECT_EQ(table->contentOffset().y(), offset - 60);
}

TEST(ScrollViewTest, PagingEndsOnAPage)
{
    Window window;
    window.makeKeyAndVisible();
    auto *pages = new ScrollView(QRectF(0, 0, 375, 812));
    pages->setContentSize(QSizeF(375 * 3, 812));
    pages->setPagingEnabled(true);
    window.addSubview(pages);
    TouchRouter::pressAt(&window, {300, 400});
    TouchRouter::moveTo(&window, {100, 400});
    TouchRouter::releaseAt(&window, {100, 400});
    // A 200-point drag to the left, more than half of the 375-point page, settles on the second
    // page at x 375.
    EXPECT_EQ(pages->contentOffset(), QPointF(375, 0));
    TouchRouter::pressAt(&window, {300, 400});
    TouchRouter::moveTo(&window, {250, 400});
    TouchRouter::releaseAt(&window, {250, 400});
    // A 50-point drag is too short to turn the page, so the offset goes back to the page it
    // started on.
    EXPECT_EQ(pages->contentOffset(), QPointF(375, 0)) << "a short drag falls back";
    pages->setContentOffset(QPointF(5000, 0));
    pages->setContentSize(QSizeF(375 * 3, 812));
    // Setting the content size again clamps the offset to the largest allowed: 3 × 375 − 375 =
    // 750.
    EXPECT_EQ(pages->contentOffset(), QPointF(750, 0));
}

TEST(TextFieldTest, EditsSignalAndKeepsThePlaceholderApart)
{
    Window window;
    window.makeKeyAndVisible();
    auto *field = new TextField(QRectF(20, 100, 278, 28));
    field->setPlaceholder(QStringLiteral("请输入密码"));
    field->setSecureTextEntry(true);
    window.addSubview(field);
    QStringList changes;
    QObject::connect(field, &TextField::editingChanged, [&](const QString &t) { changes << t; });
    // typeText acts as a user edit and emits editingChanged with the new text.
    field->typeText(QStringLiteral("secret"));
    EXPECT_EQ(field->text(), "secret");
    EXPECT_EQ(changes, QStringList{"secret"});
    field->setText(QStringLiteral("x"));
    EXPECT_EQ(changes.size(), 1) << "a change by the program is no edit";
    EXPECT_TRUE(field->isSecureTextEntry());
    EXPECT_EQ(field->placeholder(), QStringLiteral("请输入密码"));
    // The point (30, 110) lies inside the field's frame, which spans x 20 to 298 and y 100 to 128.
    EXPECT_EQ(window.hitTest({30, 110}), field);
}

TEST(TextFieldTest, ThePlaceholderFollowsTheFieldsFontUnlessGivenOne)
{
    TextField field(QRectF(0, 0, 200, 30));
    field.setFont(Font::systemFont(13));
    // With no placeholder font of its own, the placeholder takes the field's font size.
    EXPECT_EQ(Font::pointSize(field.placeholderFont()), 13);
    field.setPlaceholderFont(Font::systemFont(14));
    field.setFont(Font::systemFont(20));
    // Once a placeholder font is set, later changes to the field's font leave it alone.
    EXPECT_EQ(Font::pointSize(field.placeholderFont()), 14);
}

TEST(TextFieldTest, NothingIsFocusedUntilAFieldIsTapped)
{
    Window window;
    auto *field = new TextField(QRectF(20, 100, 278, 28));
    auto *search = new SearchBar(QRectF(0, 200, 375, 44));
    window.addSubview(search);
    window.addSubview(field);
    window.makeKeyAndVisible();
    // Activating the window and running the event loop first lets any automatic focus settle
    // before the checks.
    QApplication::setActiveWindow(&window);
    QCoreApplication::processEvents();
    const auto editing = [&](View *view) {
        QWidget *focused = QApplication::focusWidget();
        // A view counts as editing when the focused widget lies within it.
        return focused && view->isAncestorOf(focused);
    };
    EXPECT_FALSE(editing(field));
    EXPECT_FALSE(editing(search));
    // What a tap on the field does.
    EXPECT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(editing(field));
}

} // namespace
