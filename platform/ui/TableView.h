#pragma once

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"

#include <QHash>
#include <QPointer>
#include <functional>
#include <optional>

namespace platform {

class TableViewCell;
class TableViewDataSource;
class TableViewDelegate;

// A scrolling list of sections of rows, with an optional header view above the rows, section
// headers (a view from the delegate, or the data source's title) and an index of section
// titles along the right edge. Only the cells in sight exist; cells that scroll away are kept
// for reuse by their reuse identifier. A tap on a row selects it and tells the delegate.
class TableView : public ScrollView
{
    Q_OBJECT
public:
    enum class Style { Plain = 0, Grouped = 1 };
    enum class ScrollPosition { None = 0, Top = 1, Middle = 2, Bottom = 3 };
    enum class SeparatorStyle { None = 0, SingleLine = 1 };

    explicit TableView(const QRectF &frame = QRectF(), Style style = Style::Plain);
    ~TableView() override;

    Style style() const { return m_style; }
    TableViewDataSource *dataSource() const { return m_dataSource; }
    void setDataSource(TableViewDataSource *dataSource) { m_dataSource = dataSource; }
    TableViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(TableViewDelegate *delegate) { m_delegate = delegate; }

    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double height) { m_rowHeight = height; }
    // Negative: 28 points for a section with a title or a header view, else none.
    double sectionHeaderHeight() const { return m_sectionHeaderHeight; }
    void setSectionHeaderHeight(double height) { m_sectionHeaderHeight = height; }
    double sectionHeaderTopPadding() const { return m_sectionHeaderTopPadding; }
    void setSectionHeaderTopPadding(double padding) { m_sectionHeaderTopPadding = padding; }
    SeparatorStyle separatorStyle() const { return m_separatorStyle; }
    void setSeparatorStyle(SeparatorStyle style);
    QColor separatorColor() const { return m_separatorColor; }
    void setSeparatorColor(const QColor &color);
    // Left and right insets of the separators (16 points on the left by default).
    EdgeInsets separatorInset() const { return m_separatorInset; }
    void setSeparatorInset(const EdgeInsets &inset);
    QColor sectionIndexColor() const { return m_indexColor; }
    void setSectionIndexColor(const QColor &color);

    // The view above the first section (the table owns it); its height is kept.
    View *tableHeaderView() const { return m_headerView; }
    void setTableHeaderView(View *view);
    View *tableFooterView() const { return m_footerView; }
    void setTableFooterView(View *view);

    // Cells: a factory makes cells of an identifier when none is left to reuse.
    void registerCell(const QString &identifier, std::function<TableViewCell *()> factory);
    TableViewCell *dequeueReusableCell(const QString &identifier);

    void reloadData();
    int numberOfSections() const { return m_sections.size(); }
    int numberOfRows(int section) const;
    QRectF rectForRow(const IndexPath &indexPath) const;
    QRectF rectForHeaderInSection(int section) const;
    std::optional<IndexPath> indexPathForRowAtPoint(const QPointF &point) const;
    // The cell shown for a row (null when the row is out of sight).
    TableViewCell *cellForRow(const IndexPath &indexPath) const;
    QList<TableViewCell *> visibleCells() const;
    View *headerViewForSection(int section) const;

    void scrollToRow(const IndexPath &indexPath, ScrollPosition position, bool animated);
    std::optional<IndexPath> indexPathForSelectedRow() const { return m_selected; }
    void selectRow(const IndexPath &indexPath, bool animated, ScrollPosition position);
    void deselectRow(const IndexPath &indexPath, bool animated);
    // A user's tap on a row: selects it and tells the delegate.
    void tapRow(const IndexPath &indexPath);

    QStringList sectionIndexTitles() const { return m_indexTitles; }
    // A user's tap on the index title at a position: scrolls to the data source's section.
    void tapSectionIndexTitle(int index);
    // Where the index title of a position lies, in the table's coordinates.
    QRectF rectForSectionIndexTitle(int index) const;

    void layoutSubviews() override;
    void touchesBegan(const QPointF &point) override;
    void touchesEnded(const QPointF &point) override;
    void touchesCancelled() override;

protected:
    void offsetDidChange() override;

private:
    void styleSeparator(TableViewCell *cell) const;
    struct Section
    {
        double headerTop = 0;
        double headerHeight = 0;
        QList<double> rowTops;
        QList<double> rowHeights;
        QString title;
    };
    void computeLayout();
    void updateVisible();
    void recycle(TableViewCell *cell);
    static quint64 key(const IndexPath &p) { return (quint64(quint32(p.section)) << 32) | quint32(p.row); }

    Style m_style;
    TableViewDataSource *m_dataSource = nullptr;
    TableViewDelegate *m_delegate = nullptr;
    double m_rowHeight = 44;
    double m_sectionHeaderHeight = -1;
    double m_sectionHeaderTopPadding = 0;
    SeparatorStyle m_separatorStyle = SeparatorStyle::SingleLine;
    QColor m_separatorColor = QColor(200, 199, 204);
    EdgeInsets m_separatorInset{0, 16, 0, 0};
    QColor m_indexColor = QColor(0, 122, 255);
    QPointer<View> m_headerView;
    QPointer<View> m_footerView;
    QList<Section> m_sections;
    QHash<quint64, TableViewCell *> m_visibleCells;
    QHash<int, View *> m_visibleHeaders;
    QHash<QString, QList<TableViewCell *>> m_reusable;
    QHash<QString, std::function<TableViewCell *()>> m_factories;
    std::optional<IndexPath> m_selected;
    std::optional<IndexPath> m_pressed;
    QStringList m_indexTitles;
    View *m_indexView = nullptr;
    bool m_updating = false;
};

} // namespace platform
