/*
 * Hosts a web view as a child widget kept at this view's full size, with native input turned on so
 * the web view gets real mouse and keyboard events.
 */
#include "platform/web/WebContentView.h"

#include "platform/web/WebView.h"

#include <QResizeEvent>

namespace platform {

WebContentView::WebContentView(WebView *webView, const QRectF &frame)
    : View(frame)
    , m_webView(webView)
{
    setAcceptsNativeInput(true);
    if (!m_webView)
        return;
    // Reparenting makes this view the web view's owner; its geometry starts at the current bounds.
    m_webView->setParent(this);
    m_webView->setGeometry(rect());
    m_webView->show();
}

void WebContentView::resizeEvent(QResizeEvent *event)
{
    View::resizeEvent(event);
    // Follows every resize so the web view keeps covering the whole view.
    if (m_webView)
        m_webView->setGeometry(QRect(QPoint(0, 0), event->size()));
}

} // namespace platform
