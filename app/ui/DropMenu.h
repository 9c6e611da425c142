#pragma once

#include "app/ui/DropMenuDelegate.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextAlignment.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QVariantList>

// A text field with a list of named rows that opens below (or above) it. Setting the rows opens
// the list; choosing a row writes its "full_name" into the field, optionally sets the menu's tag
// to the row's identifier, closes the list and tells the delegate. The list lies in the menu's
// superview, next to the menu, so it can reach beyond the menu's bounds.
class DropMenu : public platform::View, public platform::TableViewDataSource, public platform::TableViewDelegate
{
    Q_OBJECT
public:
    static constexpr qint64 kBackdropTag = 99121;
    static constexpr int kMaxVisibleRows = 5;

    explicit DropMenu(const QRectF &frame = QRectF());
    ~DropMenu() override;

    // Not owned; must outlive the menu or be cleared.
    DropMenuDelegate *delegate() const { return m_delegate; }
    void setDelegate(DropMenuDelegate *delegate) { m_delegate = delegate; }
    QString placeholder() const { return m_placeholder; }
    void setPlaceholder(const QString &placeholder);
    double itemHeight() const { return m_itemHeight; }
    void setItemHeight(double height);                 // 0 is ignored
    QColor itemBackground() const { return m_itemBackground; }
    void setItemBackground(const QColor &color);       // invalid is ignored
    QColor itemTextColor() const { return m_itemTextColor; }
    void setItemTextColor(const QColor &color);        // invalid is ignored
    double itemFontSize() const { return m_itemFontSize; }
    void setItemFontSize(double size);                 // 0 is ignored
    QFont itemsFont() const { return m_itemsFont; }
    void setItemsFont(const QFont &font);
    bool DirectionDown() const { return m_directionDown; }
    void setDirectionDown(bool down) { m_directionDown = down; }
    platform::TextAlignment titleTextAlignment() const { return m_titleTextAlignment; }
    void setTitleTextAlignment(platform::TextAlignment alignment) { m_titleTextAlignment = alignment; }
    platform::TextAlignment itemTextAlignment() const { return m_itemTextAlignment; }
    void setItemTextAlignment(platform::TextAlignment alignment) { m_itemTextAlignment = alignment; }
    // The rows (dictionaries shown by their "full_name"); at least one row opens the list,
    // none closes it.
    QVariantList items() const { return m_items; }
    void setItems(const QVariantList &items);
    // Optional identifiers, one per row: choosing a row makes its identifier the menu's tag.
    QVariantList itemsIDs() const { return m_itemsIDs; }
    void setItemsIDs(const QVariantList &ids) { m_itemsIDs = ids; }
    platform::TextField *textField() const { return m_textField; }

    int selectedIndex() const { return m_selectedIndex; }
    // The list (made on first use).
    platform::TableView *tblView();

    bool becomeFirstResponder();
    void showTableView();
    void collapseTableView();

    void layoutSubviews() override;

    // The list's data source and delegate.
    int numberOfRows(platform::TableView *tableView, int section) override;
    platform::TableViewCell *cellForRow(platform::TableView *tableView, const platform::IndexPath &indexPath) override;
    double heightForRow(platform::TableView *tableView, const platform::IndexPath &indexPath) override;
    void didSelectRow(platform::TableView *tableView, const platform::IndexPath &indexPath) override;

private:
    void initLayer();
    void styleList();
    QString rowName(int row) const;

    DropMenuDelegate *m_delegate = nullptr;
    QString m_placeholder;
    double m_itemHeight = 44;
    QColor m_itemBackground = Qt::white;
    QColor m_itemTextColor = Qt::black;
    double m_itemFontSize = 14;
    QFont m_itemsFont;
    bool m_directionDown = true;
    platform::TextAlignment m_titleTextAlignment = platform::TextAlignment::Left;
    platform::TextAlignment m_itemTextAlignment = platform::TextAlignment::Left;
    QVariantList m_items;
    QVariantList m_itemsIDs;
    QPointer<platform::TextField> m_textField;
    QPointer<platform::TableView> m_tblView;
    int m_selectedIndex = -1;
};
