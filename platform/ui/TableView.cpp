/*
 * Lays out and shows a sectioned, scrolling list of rows. computeLayout asks the data source and
 * delegate for counts, titles and heights and records each header's and row's top in content
 * coordinates. updateVisible then creates cells and headers only for what intersects the visible
 * rect; cells that leave it go to reuse pools keyed by identifier, and headers that leave it are
 * deleted. reloadData runs both, and layout and scrolling run updateVisible again. Touches map to
 * rows through the recorded tops, and an index view on the right edge jumps to section headers.
 */
#include "platform/ui/TableView.h"

#include "platform/foundation/Log.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <QPainter>
#include <QPointer>
#include <cmath>

namespace platform {

namespace {

// Used when a section has a title, and when a delegate's header view reports no height of its own.
constexpr double kDefaultHeaderHeight = 28;
constexpr double kIndexWidth = 16;
// Each index title gets a fixed band of this height, and the bands are centred vertically in the
// index view.
constexpr double kIndexLineHeight = 15;

// The index of section titles along the right edge. A finger put on a title reports its
// position, and a finger drawn along the index reports each title it passes, so the table jumps
// section by section; the moving finger never scrolls the table.
class SectionIndexView : public View
{
public:
    std::function<void(int)> onTap;
    QStringList titles;
    QColor color;

    // Top of the first band. With a 300-point-high view and 10 titles it is (300 - 150) / 2 = 75;
    // it goes negative when the titles do not fit.
    double top() const { return (frame().height() - titles.size() * kIndexLineHeight) / 2; }
    bool handlesTouches() const override { return true; }
    bool keepsMovingTouches() const override { return true; }
    void touchesBegan(const QPointF &point) override
    {
        // Cleared so the title under the finger is reported even if it matches the last one
        // reported in an earlier touch.
        m_current = -1;
        const int index = titleAt(point);
        if (index >= 0 && index < titles.size())
            choose(index);
    }
    void touchesMoved(const QPointF &point) override
    {
        // Above the first title or below the last, the finger stays on the nearest one.
        if (!titles.isEmpty())
            choose(qBound(0, titleAt(point), int(titles.size()) - 1));
    }
    void touchesEnded(const QPointF &point) override
    {
        // The lift reports a title only if it differs from the last one reported; the memory is
        // then cleared for the next touch.
        const int index = titleAt(point);
        if (index >= 0 && index < titles.size())
            choose(index);
        m_current = -1;
    }
    void touchesCancelled() override { m_current = -1; }

protected:
    void drawContent(QPainter &painter) override
    {
        painter.setFont(Font::systemFont(11, QFont::DemiBold));
        painter.setPen(color);
        for (int i = 0; i < titles.size(); ++i)
            painter.drawText(QRectF(0, top() + i * kIndexLineHeight, frame().width(), kIndexLineHeight),
                             Qt::AlignCenter, titles[i]);
    }

private:
    // floor rather than truncation, so points just above the first band give -1 instead of 0: y =
    // top - 5 gives floor(-0.33) = -1.
    int titleAt(const QPointF &point) const { return int(std::floor((point.y() - top()) / kIndexLineHeight)); }
    // Each title is reported once while the finger stays on it.
    void choose(int index)
    {
        if (index == m_current)
            return;
        m_current = index;
        if (onTap)
            onTap(index);
    }

    // -1 means no title has been reported during the current touch.
    int m_current = -1;
};

} // namespace

TableView::TableView(const QRectF &frame, Style style)
    : ScrollView(frame)
    , m_style(style)
{
    // Grouped tables get a light grey background, plain ones white.
    setBackgroundColor(style == Style::Grouped ? QColor(242, 242, 247) : QColor(Qt::white));
    setShowsHorizontalScrollIndicator(false);
    // The index view is created once and stays hidden until reloadData finds titles. Later casts
    // of m_indexView rely on it being this type.
    auto *index = new SectionIndexView;
    index->color = m_indexColor;
    index->onTap = [this](int i) { tapSectionIndexTitle(i); };
    index->setHidden(true);
    m_indexView = index;
    addSubview(index);
    // The delegate is looked up each time, so it can be set after construction.
    connect(this, &ScrollView::willBeginDragging, this, [this] {
        if (m_delegate)
            m_delegate->willBeginDragging(this);
    });
}

TableView::~TableView()
{
    // Pooled cells were removed from the view in recycle, so they are deleted here.
    for (const auto &pool : std::as_const(m_reusable))
        qDeleteAll(pool);
}

void TableView::setSeparatorStyle(SeparatorStyle style)
{
    m_separatorStyle = style;
    for (TableViewCell *cell : std::as_const(m_visibleCells))
        styleSeparator(cell);
}

// Reapplying the style restyles every visible cell with the new inset; cells added later get it in
// updateVisible.
void TableView::setSeparatorInset(const EdgeInsets &inset)
{
    m_separatorInset = inset;
    setSeparatorStyle(m_separatorStyle);
}

void TableView::styleSeparator(TableViewCell *cell) const
{
    // An invalid QColor is what a cell gets when the style is None.
    cell->setSeparatorColor(m_separatorStyle == SeparatorStyle::SingleLine ? m_separatorColor : QColor());
    cell->setSeparatorInset(m_separatorInset);
}

void TableView::setSeparatorColor(const QColor &color)
{
    m_separatorColor = color;
    setSeparatorStyle(m_separatorStyle);
}

void TableView::setSectionIndexColor(const QColor &color)
{
    m_indexColor = color;
    static_cast<SectionIndexView *>(m_indexView)->color = color;
    m_indexView->update();
}

void TableView::setTableHeaderView(View *view)
{
    // Returning early on the same view keeps it from being deleted just before it would be kept.
    if (m_headerView == view)
        return;
    // Through the QPointer, a view already destroyed elsewhere reads as null here. A new view is
    // inserted at index 0, under the cells.
    delete m_headerView.data();
    m_headerView = view;
    if (view)
        insertSubview(view, 0);
    // The header's height shifts every section, so the whole layout is rebuilt.
    reloadData();
}

void TableView::setTableFooterView(View *view)
{
    if (m_footerView == view)
        return;
    delete m_footerView.data();
    m_footerView = view;
    if (view)
        insertSubview(view, 0);
    reloadData();
}

void TableView::registerCell(const QString &identifier, std::function<TableViewCell *()> factory)
{
    // A second registration under the same identifier replaces the first factory.
    m_factories.insert(identifier, std::move(factory));
}

TableViewCell *TableView::dequeueReusableCell(const QString &identifier)
{
    // operator[] creates an empty pool for an unknown identifier.
    QList<TableViewCell *> &pool = m_reusable[identifier];
    if (!pool.isEmpty()) {
        TableViewCell *cell = pool.takeLast();
        cell->prepareForReuse();
        return cell;
    }
    // A made cell is stamped with the identifier so that recycle pools it instead of deleting it.
    // The result is null when the pool is empty and no factory is registered.
    if (const auto factory = m_factories.value(identifier)) {
        TableViewCell *cell = factory();
        if (cell)
            cell->setReuseIdentifier(identifier);
        return cell;
    }
    return nullptr;
}

int TableView::numberOfRows(int section) const
{
    return section >= 0 && section < m_sections.size() ? m_sections[section].rowTops.size() : 0;
}

void TableView::computeLayout()
{
    m_sections.clear();
    // y runs down the content, starting below the table header view.
    double y = m_headerView ? m_headerView->frame().height() : 0;
    const int sections = m_dataSource ? qMax(0, m_dataSource->numberOfSections(this)) : 0;
    for (int s = 0; s < sections; ++s) {
        Section section;
        section.title = m_dataSource->titleForHeaderInSection(this, s);
        // Header height: the delegate's value if not negative, else sectionHeaderHeight if not
        // negative, else 28 for a titled section, else the delegate's header view height (28 if
        // that is zero), else 0. With no delegate, the default -1 and an empty title, a section
        // has no header.
        double header = m_delegate ? m_delegate->heightForHeaderInSection(this, s) : -1;
        if (header < 0)
            header = m_sectionHeaderHeight;
        if (header < 0) {
            header = 0;
            if (!section.title.isEmpty()) {
                header = kDefaultHeaderHeight;
            } else if (m_delegate) {
                // A header view without a given height: its own height, else the default.
                if (View *view = m_delegate->viewForHeaderInSection(this, s)) {
                    header = view->frame().height() > 0 ? view->frame().height() : kDefaultHeaderHeight;
                    // This view was only asked for its height. It is deleted, and a new one is
                    // requested when the header comes into sight.
                    delete view;
                }
            }
        }
        // The padding only sits above sections that have a header.
        if (header > 0)
            y += m_sectionHeaderTopPadding;
        section.headerTop = y;
        section.headerHeight = header;
        y += header;
        // Negative counts count as zero. Three 44-point rows under a 28-point header starting at y
        // = 0 get tops 28, 72 and 116, and the next section starts at 160.
        const int rows = qMax(0, m_dataSource->numberOfRows(this, s));
        for (int r = 0; r < rows; ++r) {
            double h = m_delegate ? m_delegate->heightForRow(this, {s, r}) : -1;
            if (h < 0)
                h = m_rowHeight;
            section.rowTops.append(y);
            section.rowHeights.append(h);
            y += h;
        }
        m_sections.append(section);
    }
    // The footer follows the last row, and its height is included in the content height.
    if (m_footerView) {
        m_footerView->setFrame(QRectF(0, y, frame().width(), m_footerView->frame().height()));
        y += m_footerView->frame().height();
    }
    if (m_headerView)
        m_headerView->setFrame(QRectF(0, 0, frame().width(), m_headerView->frame().height()));
    setContentSize(QSizeF(frame().width(), y));
}

void TableView::reloadData()
{
    // Every visible cell is pooled and every header deleted. The selection is dropped because its
    // index path may no longer exist.
    for (TableViewCell *cell : std::as_const(m_visibleCells))
        recycle(cell);
    m_visibleCells.clear();
    qDeleteAll(m_visibleHeaders);
    m_visibleHeaders.clear();
    m_selected.reset();
    computeLayout();
    m_indexTitles = m_dataSource ? m_dataSource->sectionIndexTitles(this) : QStringList();
    auto *index = static_cast<SectionIndexView *>(m_indexView);
    index->titles = m_indexTitles;
    index->setHidden(m_indexTitles.isEmpty());
    // The sections are rebuilt before updateVisible, which reads them.
    updateVisible();
}

void TableView::recycle(TableViewCell *cell)
{
    cell->removeFromSuperview();
    // Selection and highlight are cleared so a reused cell does not carry the old row's state.
    // Cells without an identifier are deleted.
    cell->setSelected(false);
    cell->setHighlighted(false);
    if (cell->reuseIdentifier().isEmpty())
        delete cell;
    else
        m_reusable[cell->reuseIdentifier()].append(cell);
}

QRectF TableView::rectForRow(const IndexPath &p) const
{
    if (p.section < 0 || p.section >= m_sections.size() || p.row < 0
        || p.row >= m_sections[p.section].rowTops.size())
        return {};
    const Section &s = m_sections[p.section];
    return QRectF(0, s.rowTops[p.row], frame().width(), s.rowHeights[p.row]);
}

QRectF TableView::rectForHeaderInSection(int section) const
{
    if (section < 0 || section >= m_sections.size())
        return {};
    const Section &s = m_sections[section];
    return QRectF(0, s.headerTop, frame().width(), s.headerHeight);
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(const QPointF &point) const
{
    for (int s = 0; s < m_sections.size(); ++s) {
        const Section &section = m_sections[s];
        for (int r = 0; r < section.rowTops.size(); ++r) {
            if (point.y() >= section.rowTops[r] && point.y() < section.rowTops[r] + section.rowHeights[r])
                return IndexPath{s, r};
        }
    }
    return std::nullopt;
}

TableViewCell *TableView::cellForRow(const IndexPath &indexPath) const
{
    return m_visibleCells.value(key(indexPath));
}

QList<TableViewCell *> TableView::visibleCells() const
{
    // QHash order is arbitrary, so cells are sorted top to bottom.
    QList<TableViewCell *> cells = m_visibleCells.values();
    std::sort(cells.begin(), cells.end(), [](TableViewCell *a, TableViewCell *b) {
        return a->frame().y() < b->frame().y();
    });
    return cells;
}

View *TableView::headerViewForSection(int section) const { return m_visibleHeaders.value(section); }

void TableView::updateVisible()
{
    // m_updating stops calls that arrive while an update is running from rebuilding the same
    // cells.
    if (m_updating || !m_dataSource)
        return;
    m_updating = true;
    // The visible region in content coordinates.
    const QRectF sight(contentOffset(), frame().size());
    const double width = frame().width();
    // Cells that left the sight go to the reuse pools.
    for (auto it = m_visibleCells.begin(); it != m_visibleCells.end();) {
        if (!it.value()->frame().intersects(sight)) {
            recycle(it.value());
            it = m_visibleCells.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = m_visibleHeaders.begin(); it != m_visibleHeaders.end();) {
        if (!rectForHeaderInSection(it.key()).intersects(sight)) {
            delete it.value();
            it = m_visibleHeaders.erase(it);
        } else {
            ++it;
        }
    }
    for (int s = 0; s < m_sections.size(); ++s) {
        const Section &section = m_sections[s];
        const QRectF headerRect = rectForHeaderInSection(s);
        // A header is made only once while it stays in sight, and never for a zero-height section.
        if (section.headerHeight > 0 && headerRect.intersects(sight) && !m_visibleHeaders.contains(s)) {
            View *header = m_delegate ? m_delegate->viewForHeaderInSection(this, s) : nullptr;
            if (!header && !section.title.isEmpty()) {
                auto *label = new Label;
                // The leading spaces indent the title from the left edge.
                label->setText(QStringLiteral("  ") + section.title);
                label->setFont(Font::systemFont(15, QFont::DemiBold));
                label->setBackgroundColor(QColor(247, 247, 247));
                header = label;
            }
            if (header) {
                header->setFrame(headerRect);
                addSubview(header);
                m_visibleHeaders.insert(s, header);
            }
        }
        for (int r = 0; r < section.rowTops.size(); ++r) {
            const IndexPath p{s, r};
            const QRectF rect(0, section.rowTops[r], width, section.rowHeights[r]);
            if (!rect.intersects(sight) || m_visibleCells.contains(key(p)))
                continue;
            TableViewCell *cell = m_dataSource->cellForRow(this, p);
            // A missing cell is logged and replaced by a blank one so the row still has a view.
            if (!cell) {
                log(QStringLiteral("TableView: the data source gave no cell for row %1 of section %2")
                        .arg(r).arg(s));
                cell = new TableViewCell;
            }
            cell->setFrame(rect);
            styleSeparator(cell);
            // Selection comes from m_selected, so a selected row scrolled back into sight shows as
            // selected.
            cell->setSelected(m_selected && *m_selected == p);
            // Cells go below the index view so the index stays on top.
            insertSubviewBelow(cell, m_indexView);
            m_visibleCells.insert(key(p), cell);
        }
    }
    // The index frame follows the offset's y, which keeps it fixed over the visible area while the
    // content scrolls.
    m_indexView->setFrame(QRectF(width - kIndexWidth, contentOffset().y(), kIndexWidth, frame().height()));
    bringSubviewToFront(m_indexView);
    m_updating = false;
}

void TableView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    // Visible cells take the new width; rows that come into sight get it in updateVisible.
    if (m_dataSource && !m_sections.isEmpty()) {
        for (auto it = m_visibleCells.cbegin(); it != m_visibleCells.cend(); ++it) {
            QRectF rect = it.value()->frame();
            rect.setWidth(frame().width());
            it.value()->setFrame(rect);
        }
    }
    updateVisible();
}

void TableView::offsetDidChange() { updateVisible(); }

void TableView::scrollToRow(const IndexPath &indexPath, ScrollPosition position, bool animated)
{
    const QRectF rect = rectForRow(indexPath);
    if (rect.isNull())
        return;
    QPointF offset = contentOffset();
    switch (position) {
    case ScrollPosition::Top: offset.setY(rect.top()); break;
    // A row at 440, 44 high, in a 300-point table gives 462 - 150 = 312, before clamping to the
    // scroll range.
    case ScrollPosition::Middle: offset.setY(rect.center().y() - frame().height() / 2); break;
    case ScrollPosition::Bottom: offset.setY(rect.bottom() - frame().height()); break;
    // None scrolls only as far as needed and skips the clamp below.
    case ScrollPosition::None: scrollRectToVisible(rect, animated); return;
    }
    const QPointF min = minimumOffset(), max = maximumOffset();
    offset.setY(qBound(min.y(), offset.y(), max.y()));
    setContentOffset(offset, animated);
}

void TableView::selectRow(const IndexPath &indexPath, bool animated, ScrollPosition position)
{
    // Any earlier selection is cleared first, so an invalid path leaves no row selected.
    if (m_selected)
        deselectRow(*m_selected, false);
    if (rectForRow(indexPath).isNull())
        return;
    m_selected = indexPath;
    if (TableViewCell *cell = cellForRow(indexPath))
        cell->setSelected(true);
    if (position != ScrollPosition::None)
        scrollToRow(indexPath, position, animated);
}

void TableView::deselectRow(const IndexPath &indexPath, bool)
{
    if (m_selected && *m_selected == indexPath)
        m_selected.reset();
    if (TableViewCell *cell = cellForRow(indexPath))
        cell->setSelected(false);
}

void TableView::tapRow(const IndexPath &indexPath)
{
    if (rectForRow(indexPath).isNull())
        return;
    // The row is selected before the delegate is told, so the delegate sees it as the selected
    // row.
    selectRow(indexPath, false, ScrollPosition::None);
    if (m_delegate)
        m_delegate->didSelectRow(this, indexPath);
}

void TableView::tapSectionIndexTitle(int index)
{
    if (index < 0 || index >= m_indexTitles.size() || !m_dataSource)
        return;
    // The data source maps the title to a section; a result outside the sections is ignored.
    const int section = m_dataSource->sectionForSectionIndexTitle(this, m_indexTitles[index], index);
    if (section < 0 || section >= m_sections.size())
        return;
    const QPointF min = minimumOffset(), max = maximumOffset();
    // Jumps without animation to the section's header top, clamped to the scroll range.
    const double y = qBound(min.y(), m_sections[section].headerTop, max.y());
    setContentOffset(QPointF(contentOffset().x(), y));
}

QRectF TableView::rectForSectionIndexTitle(int index) const
{
    const auto *view = static_cast<const SectionIndexView *>(m_indexView);
    // The index view's y equals the content offset, so this rect is in content coordinates.
    return QRectF(view->frame().x(), view->frame().y() + view->top() + index * kIndexLineHeight,
                  kIndexWidth, kIndexLineHeight);
}

void TableView::touchesBegan(const QPointF &point)
{
    // The pressed row is highlighted only if its cell is in sight.
    m_pressed = indexPathForRowAtPoint(point);
    if (m_pressed) {
        if (TableViewCell *cell = cellForRow(*m_pressed))
            cell->setHighlighted(true);
    }
}

void TableView::touchesEnded(const QPointF &point)
{
    // The press is copied before touchesCancelled clears it. A tap counts only when the finger
    // lifts on the row it pressed.
    const auto pressed = m_pressed;
    touchesCancelled();
    const auto released = indexPathForRowAtPoint(point);
    if (pressed && released && *pressed == *released)
        tapRow(*released);
}

void TableView::touchesCancelled()
{
    if (m_pressed) {
        if (TableViewCell *cell = cellForRow(*m_pressed))
            cell->setHighlighted(false);
    }
    m_pressed.reset();
}

} // namespace platform
