/*
 * Tests DropMenu, a field that opens a table of rows when it is given items. The list is added to
 * the menu's superview 5 points below the field, or above it, at 44 points a row and at most five
 * rows tall. An empty list, a chosen row or collapseTableView closes it to zero height. A Recorder
 * delegate logs show, hide and select events in order, so each case checks when the delegate hears
 * of opening, closing and choosing.
 */
#include "app/ui/DropMenu.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>
#include <memory>

using platform::View;

namespace {

struct Recorder : DropMenuDelegate
{
    QStringList events;
    void didShow(DropMenu *) override { events << QStringLiteral("show"); }
    void didHide(DropMenu *) override { events << QStringLiteral("hide"); }
    void didSelectItem(DropMenu *, qint64 index) override { events << QStringLiteral("select %1").arg(index); }
};

QVariantList rows(int count)
{
    QVariantList list;
    // Each row is a map with a full_name entry, whose text the menu shows and copies into the
    // field.
    for (int i = 0; i < count; ++i)
        list << QVariantMap{{QStringLiteral("full_name"), QStringLiteral("学校%1").arg(i)}};
    return list;
}

class UtilsDropMenu : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<platform::Window>();
        window->makeKeyAndVisible();
        container = new View(QRectF(0, 0, 375, 812));
        window->addSubview(container);
        // The field's bottom is at 340, so a list opened below starts at y 345 after the 5-point
        // gap.
        menu = new DropMenu(QRectF(20, 300, 300, 40));
        menu->setDelegate(&recorder);
        container->addSubview(menu);
        window->layoutIfNeeded();
    }
    void TearDown() override
    {
        window.reset();
    }

    std::unique_ptr<platform::Window> window;
    View *container = nullptr;
    DropMenu *menu = nullptr;
    Recorder recorder;
};

TEST_F(UtilsDropMenu, SettingRowsOpensAListBelowCappedAtFiveRows)
{
    // At 44 points a row, 3 rows give 132; 8 rows are capped at five, giving 220; and 0 rows close
    // the list to 0.
    const struct { int count; double height; } cases[] = {{3, 132}, {8, 220}, {0, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.count);
        menu->setItems(rows(c.count));
        platform::TableView *list = menu->tblView();
        EXPECT_EQ(list->superview(), container);
        EXPECT_EQ(list->frame(), QRectF(20, 345, 300, c.height));
    }
    // Two openings, then one hide: setting rows while the list is already open still reports show.
    EXPECT_EQ(recorder.events, (QStringList{"show", "show", "hide"}));
    menu->setItems({});
    EXPECT_EQ(menu->tblView()->frame().height(), 0);
}

TEST_F(UtilsDropMenu, OpensAboveWhenNotDirectedDown)
{
    menu->setDirectionDown(false);
    menu->setItems(rows(2));
    // Two rows, 88 points high, end 5 points above the field's top: y = 300 - 5 - 88 = 207.
    EXPECT_EQ(menu->tblView()->frame(), QRectF(20, 300 - 5 - 88, 300, 88));
    EXPECT_EQ(menu->tblView()->frame().bottom(), menu->frame().top() - 5);
    menu->collapseTableView();
    // Collapsed upward, the list sits at the field's top with zero height.
    EXPECT_EQ(menu->tblView()->frame(), QRectF(20, 300, 300, 0));
}

TEST_F(UtilsDropMenu, ChoosingARowFillsTheFieldSetsTheTagAndCloses)
{
    auto *backdrop = new View(QRectF(0, 0, 375, 812));
    // A view carrying kBackdropTag in the container is detached when a row is chosen; the test
    // deletes it after checking it has no superview.
    backdrop->setTag(DropMenu::kBackdropTag);
    container->addSubview(backdrop);
    menu->setItemsIDs({7, 9});
    menu->setItems(rows(2));
    window->layoutIfNeeded();
    // Tapping row 1 takes identifier 9 from {7, 9} as the menu's tag.
    menu->tblView()->tapRow(platform::IndexPath{0, 1});
    EXPECT_EQ(menu->textField()->text(), QStringLiteral("学校1"));
    EXPECT_EQ(menu->tag(), 9);
    EXPECT_EQ(menu->selectedIndex(), 1);
    EXPECT_EQ(menu->tblView()->frame().height(), 0);
    EXPECT_EQ(backdrop->superview(), nullptr);
    delete backdrop;
    // Hide is reported before select.
    EXPECT_EQ(recorder.events, (QStringList{"show", "hide", "select 1"}));
}

TEST_F(UtilsDropMenu, RowsShowTheirNamesInTheMenuStyle)
{
    menu->setItemTextColor(Qt::blue);
    // An invalid colour and a zero height leave the earlier settings in place, so three 30-point
    // rows give 90.
    menu->setItemTextColor(QColor());        // ignored
    menu->setItemHeight(30);
    menu->setItemHeight(0);                  // ignored
    menu->setItems(rows(3));
    window->layoutIfNeeded();
    EXPECT_EQ(menu->tblView()->frame().height(), 90);
    platform::TableViewCell *cell = menu->tblView()->cellForRow(platform::IndexPath{0, 2});
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->textLabel()->text(), QStringLiteral("学校2"));
    EXPECT_EQ(cell->textLabel()->textColor(), QColor(Qt::blue));
}

TEST_F(UtilsDropMenu, TheOpenListLiesAboveLaterSiblingsWithItsBorderOverTheRows)
{
    menu->setPlaceholder(QStringLiteral("请选择"));
    menu->setItems(rows(3));
    window->layoutIfNeeded();
    EXPECT_EQ(platform::Font::pointSize(menu->textField()->placeholderFont()), 13);

    // A view added after the list neither covers its rows nor takes their taps.
    auto *later = new View(QRectF(0, 0, 375, 812));
    later->setBackgroundColor(Qt::red);
    container->addSubview(later);
    window->layoutIfNeeded();
    // The point 345 + 44 + 22 is the middle of the second row, under the later full-screen red
    // view, and the tap must still reach the row.
    window->tapAt(QPointF(100, 345 + 44 + 22));
    EXPECT_EQ(menu->selectedIndex(), 1);
    // Reopens the list, which the tap closed, for the render check below.
    menu->setItems(rows(3));
    window->layoutIfNeeded();

    platform::TableView *list = menu->tblView();
    platform::TableViewCell *cell = list->cellForRow(platform::IndexPath{0, 0});
    ASSERT_NE(cell, nullptr);
    // Zero separator insets run the row lines from edge to edge.
    EXPECT_EQ(cell->separatorInset(), platform::EdgeInsets{});
    // Rendered at scale 3, so the pixel lambda multiplies each point by 3.
    const QImage shown = window->renderImage(3);
    const auto pixel = [&](QPointF point) { return QColor(shown.pixel((point * 3).toPoint())); };
    EXPECT_EQ(pixel(QPointF(100, 345 + 22)), QColor(Qt::white)) << "the row, not the later view";
    // The grey hairline border shows over the white rows at the list's left edge.
    const QColor edge = pixel(QPointF(20.1, 345 + 22));
    EXPECT_LT(edge.red(), 250);
    // Equal red and green mark a grey, not the red of the later view.
    EXPECT_EQ(edge.red(), edge.green());
}

TEST_F(UtilsDropMenu, RelayoutKeepsOneListThatStillCloses)
{
    menu->setItems(rows(3));
    menu->setNeedsLayout();
    menu->layoutIfNeeded();
    container->layoutIfNeeded();
    int lists = 0;
    for (View *subview : container->subviews())
        lists += qobject_cast<platform::TableView *>(subview) ? 1 : 0;
    EXPECT_EQ(lists, 1);
    menu->setItems({});
    EXPECT_EQ(menu->tblView()->frame().height(), 0);
}

TEST_F(UtilsDropMenu, ShortIdentifierListKeepsTheTag)
{
    menu->setTag(3);
    // With one identifier for two rows, choosing row 1 finds no identifier, so the tag set earlier
    // stays.
    menu->setItemsIDs({7});
    menu->setItems(rows(2));
    menu->tblView()->tapRow(platform::IndexPath{0, 1});
    EXPECT_EQ(menu->tag(), 3);
    EXPECT_EQ(menu->textField()->text(), QStringLiteral("学校1"));
}

} // namespace
