#pragma once

#include "platform/ui/View.h"

class QLineEdit;

namespace platform {

class SearchBarDelegate;

// A search field in a pale bar: a rounded field with a magnifier and a placeholder. Every edit
// by the user reaches the delegate (and textChanged()); setting the text in code does not.
class SearchBar : public View
{
    Q_OBJECT
public:
    enum class AutocapitalizationType { None = 0, Words = 1, Sentences = 2, AllCharacters = 3 };

    explicit SearchBar(const QRectF &frame = QRectF());

    QString text() const;
    void setText(const QString &text);
    QString placeholder() const;
    void setPlaceholder(const QString &placeholder);
    // Kept for the screens that set it; desktop keyboards do not capitalise on their own.
    AutocapitalizationType autocapitalizationType() const { return m_autocapitalization; }
    void setAutocapitalizationType(AutocapitalizationType type) { m_autocapitalization = type; }

    SearchBarDelegate *delegate() const { return m_delegate; }
    void setDelegate(SearchBarDelegate *delegate) { m_delegate = delegate; }

    // The editable field (keyboard input goes here).
    QLineEdit *field() const { return m_field; }
    bool isEditing() const;
    void becomeFirstResponder();

    // The bar's standard height, whatever the width.
    static constexpr double kHeight = 56;
    QSizeF sizeThatFits(const QSizeF &size) const override;
    QSizeF intrinsicContentSize() const override;
    void layoutSubviews() override;

signals:
    void textChanged(const QString &text);

protected:
    void drawContent(QPainter &painter) override;

private:
    QRectF fieldRect() const;

    QLineEdit *m_field;
    SearchBarDelegate *m_delegate = nullptr;
    AutocapitalizationType m_autocapitalization = AutocapitalizationType::Sentences;
};

} // namespace platform
