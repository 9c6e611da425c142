#pragma once

#include "platform/ui/TextAttributes.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <functional>

namespace platform {

class View;

// An item of a navigation bar: a title, an image or a custom view. Taps on a title or image
// item run its action and emit triggered(); a custom view handles its own taps.
class BarButtonItem : public QObject
{
    Q_OBJECT
public:
    enum class Style { Plain = 0, Bordered = 1, Done = 2 };
    enum State { Normal = 0, Highlighted = 1 };

    explicit BarButtonItem(QObject *parent = nullptr);
    // The item takes the custom view (it is owned by the item until it is shown in a bar).
    explicit BarButtonItem(View *customView, QObject *parent = nullptr);
    BarButtonItem(const QString &title, Style style, QObject *parent = nullptr);
    ~BarButtonItem() override;

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QImage image() const { return m_image; }
    void setImage(const QImage &image);
    Style style() const { return m_style; }
    void setStyle(Style style) { m_style = style; }
    View *customView() const { return m_customView; }
    void setCustomView(View *view);
    TextAttributes titleTextAttributes(State state) const;
    void setTitleTextAttributes(const TextAttributes &attributes, State state);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

    void setAction(std::function<void()> action) { m_action = std::move(action); }
    // A tap on the item (the bar's own button for title and image items).
    void trigger();

signals:
    void triggered();
    void changed();

private:
    QString m_title;
    QImage m_image;
    Style m_style = Style::Plain;
    QPointer<View> m_customView;
    TextAttributes m_normalAttributes;
    TextAttributes m_highlightedAttributes;
    bool m_enabled = true;
    std::function<void()> m_action;
};

} // namespace platform
