/*
 * A drop-down built from a text field, inset 20 points on each side, and a list made on first use.
 * The list lives in the menu's superview beside the menu, and the menu itself is its data source
 * and delegate. Setting rows opens or closes the list. Opening sizes it to at most kMaxVisibleRows
 * rows above or below the menu. Choosing a row fills the field, may set the tag, closes the list
 * and tells the delegate. styleList needs the list to exist, so every path gets it through
 * tblView().
 */
#include "app/ui/DropMenu.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/ValueHelpers.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

using platform::IndexPath;
using platform::TableView;
using platform::TableViewCell;

namespace {

const QString kCellIdentifier = QStringLiteral("cell");

} // namespace

DropMenu::DropMenu(const QRectF &frame)
    : View(frame)
{
    initLayer();
}

DropMenu::~DropMenu()
{
    // The list asks the menu for its rows, so it cannot outlive it, wherever it lies.
    delete m_tblView.data();
}

// Runs once, from the constructor: it restores the default look and makes the text field from the
// starting frame, which layoutSubviews later refits to the bounds.
void DropMenu::initLayer()
{
    m_itemHeight = 44;
    m_itemBackground = Qt::white;
    m_itemTextColor = Qt::black;
    m_itemFontSize = 14;
    m_itemsFont = platform::Font::systemFont(14);
    m_directionDown = true;
    m_titleTextAlignment = platform::TextAlignment::Left;
    m_itemTextAlignment = platform::TextAlignment::Left;
    if (!m_textField) {
        const QRectF area = frame();
        m_textField = new platform::TextField(QRectF(20, 0, area.width() - 40, area.height()));
        addSubview(m_textField);
    }
}

void DropMenu::setPlaceholder(const QString &placeholder)
{
    m_placeholder = placeholder;
    setNeedsLayout();
}

void DropMenu::setItemHeight(double height)
{
    // A zero height would leave every row and the opened list with no height, so it is ignored.
    if (height != 0)
        m_itemHeight = height;
}

void DropMenu::setItemBackground(const QColor &color)
{
    if (color.isValid())
        m_itemBackground = color;
}

void DropMenu::setItemTextColor(const QColor &color)
{
    if (color.isValid())
        m_itemTextColor = color;
}

void DropMenu::setItemFontSize(double size)
{
    if (size != 0)
        m_itemFontSize = size;
}

void DropMenu::setItemsFont(const QFont &font)
{
    m_itemsFont = font;
}

void DropMenu::setItems(const QVariantList &items)
{
    m_items = items;
    // The reload after either branch also covers closing, so an emptied list shows no stale rows.
    if (!m_items.isEmpty())
        showTableView();
    else
        collapseTableView();
    tblView()->reloadData();
}

bool DropMenu::becomeFirstResponder()
{
    return m_textField && m_textField->becomeFirstResponder();
}

TableView *DropMenu::tblView()
{
    // Made on the first call, with the menu's frame. Setting this menu as delegate and data source
    // makes the menu answer every row query, which is why the destructor deletes the list.
    // styleList runs here because it assumes the list exists.
    if (!m_tblView) {
        m_tblView = new TableView(frame());
        m_tblView->registerCell(kCellIdentifier, [] { return new TableViewCell(kCellIdentifier); });
        m_tblView->setDelegate(this);
        m_tblView->setDataSource(this);
        styleList();
    }
    return m_tblView;
}

void DropMenu::styleList()
{
    m_tblView->setBackgroundColor(m_itemBackground);
    m_tblView->setZPosition(1);
    m_tblView->setBorderColor(QColor(221, 221, 221));
    m_tblView->setBorderWidth(0.5);
    m_tblView->setCornerRadius(3);
    m_tblView->setSeparatorInset({});
}

void DropMenu::layoutSubviews()
{
    View::layoutSubviews();
    const QRectF area = bounds();
    if (m_textField) {
        m_textField->setFrame(QRectF(20, 0, area.width() - 40, area.height()));
        m_textField->setPlaceholder(m_placeholder);
        m_textField->setFont(platform::Font::systemFont(13));
    }
    // The list is made once and restyled here; a list made anew at each layout would leave the
    // shown one behind, impossible to close.
    tblView();
    styleList();
}

void DropMenu::showTableView()
{
    TableView *list = tblView();
    // At most kMaxVisibleRows rows show: 8 items of 44 points give a list 5 × 44 = 220 points
    // tall.
    const int rows = qMin(int(m_items.size()), kMaxVisibleRows);
    // Detaching first moves the list to the menu's current superview and adds it there again.
    // Without a superview it stays detached and only the log records it.
    list->removeFromSuperview();
    if (View *container = superview())
        container->addSubview(list);
    else
        platform::log(QStringLiteral("DropMenu: no superview to open the list in"));
    list->reloadData();
    const QRectF menu = frame();
    const double height = m_itemHeight * rows;
    // Downward, the list starts 5 points below the menu's bottom edge. Upward, its bottom edge
    // ends 5 points above the menu's top. For a menu at y 100 that is 40 tall, with a 220-point
    // list, that gives 145 down or 100 - 5 - 220 = -125 up.
    const double y = m_directionDown ? menu.y() + menu.height() + 5 : menu.y() - 5 - height;
    list->setFrame(QRectF(menu.x(), y, menu.width(), height));
    if (m_delegate)
        m_delegate->didShow(this);
}

void DropMenu::collapseTableView()
{
    const QRectF menu = frame();
    const double y = m_directionDown ? menu.y() + menu.height() + 5 : menu.y();
    tblView()->setFrame(QRectF(menu.x(), y, menu.width(), 0));
    if (View *container = superview()) {
        // The lookup may return the container itself; the check keeps the container from being
        // removed in place of a backdrop.
        View *backdrop = container->viewWithTag(kBackdropTag);
        if (backdrop && backdrop != container)
            backdrop->removeFromSuperview();
    }
    if (m_delegate)
        m_delegate->didHide(this);
}

QString DropMenu::rowName(int row) const
{
    // A row out of range, or one without a map holding "full_name", gives an empty name.
    return m_items.value(row).toMap().value(QStringLiteral("full_name")).toString();
}

int DropMenu::numberOfRows(TableView *tableView, int section)
{
    Q_UNUSED(tableView);
    Q_UNUSED(section);
    return int(m_items.size());
}

TableViewCell *DropMenu::cellForRow(TableView *tableView, const IndexPath &indexPath)
{
    // Cells from the registered factory are reused, and the fallback makes one if none comes back.
    // Every style is set on each use, so a reused cell carries nothing over from its last row.
    TableViewCell *cell = tableView->dequeueReusableCell(kCellIdentifier);
    if (!cell)
        cell = new TableViewCell(kCellIdentifier);
    platform::Label *label = cell->textLabel();
    label->setText(rowName(indexPath.row));
    label->setTextAlignment(m_itemTextAlignment);
    label->setFont(m_itemsFont);
    label->setTextColor(m_itemTextColor);
    cell->setBackgroundColor(m_itemBackground);
    cell->setTintColor(tintColor());
    return cell;
}

double DropMenu::heightForRow(TableView *tableView, const IndexPath &indexPath)
{
    Q_UNUSED(tableView);
    Q_UNUSED(indexPath);
    return m_itemHeight;
}

void DropMenu::didSelectRow(TableView *tableView, const IndexPath &indexPath)
{
    Q_UNUSED(tableView);
    const int row = indexPath.row;
    // The field and tag change before the list closes, so the delegate hears didHide before
    // didSelectItem.
    m_selectedIndex = row;
    if (m_textField)
        m_textField->setText(rowName(row));
    // An empty identifier list leaves the tag alone. A non-empty list shorter than the rows only
    // logs for the rows it lacks.
    if (!m_itemsIDs.isEmpty()) {
        if (row < m_itemsIDs.size())
            setTag(platform::integerValue(m_itemsIDs.at(row)));
        else
            platform::log(QStringLiteral("DropMenu: no identifier for row %1, tag kept").arg(row));
    }
    collapseTableView();
    if (m_delegate)
        m_delegate->didSelectItem(this, row);
}
