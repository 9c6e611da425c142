#pragma once

#include "platform/ui/View.h"
#include "platform/web/WebView.h"

#include <QPointer>

namespace platform {

// Places a web view in a view hierarchy: the web view fills this view's bounds and gets the
// real mouse and keyboard input of the area it covers.
class WebContentView : public View
{
    Q_OBJECT
public:
    // Takes the web view over (it becomes a child of this view).
    explicit WebContentView(WebView *webView, const QRectF &frame = QRectF());

    WebView *webView() const { return m_webView; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<WebView> m_webView;
};

} // namespace platform
