#pragma once

#include "platform/ui/View.h"

namespace platform {

class Label;
class ImageView;

// A row of a table: a content view with a text label (and an image view) in the default
// style. Cells of the same reuse identifier are recycled by the table.
class TableViewCell : public View
{
    Q_OBJECT
public:
    enum class SelectionStyle { None = 0, Blue = 1, Gray = 2, Default = 3 };

    explicit TableViewCell(const QString &reuseIdentifier = QString());

    QString reuseIdentifier() const { return m_reuseIdentifier; }
    void setReuseIdentifier(const QString &identifier) { m_reuseIdentifier = identifier; }
    View *contentView() const { return m_contentView; }
    Label *textLabel() const { return m_textLabel; }
    ImageView *imageView() const { return m_imageView; }
    SelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(SelectionStyle style) { m_selectionStyle = style; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);

    // The line under the cell (invalid: none) and its left and right insets; set by the table.
    void setSeparatorColor(const QColor &color);
    EdgeInsets separatorInset() const { return m_separatorInset; }
    void setSeparatorInset(const EdgeInsets &inset);

    // Called before the table hands the cell out again.
    virtual void prepareForReuse() {}
    void layoutSubviews() override;

protected:
    void drawContent(QPainter &painter) override;

private:
    QString m_reuseIdentifier;
    View *m_contentView;
    Label *m_textLabel;
    ImageView *m_imageView;
    SelectionStyle m_selectionStyle = SelectionStyle::Default;
    bool m_selected = false;
    bool m_highlighted = false;
    QColor m_separatorColor;
    EdgeInsets m_separatorInset{0, 16, 0, 0};
};

} // namespace platform
