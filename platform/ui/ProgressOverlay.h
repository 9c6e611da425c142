#pragma once

#include "platform/foundation/MainQueue.h"
#include "platform/ui/View.h"

#include <QPointer>

namespace platform {

class ActivityIndicatorView;
class Label;

// A progress overlay over a view: a dark rounded box in the middle with a spinner or a custom
// view above a text. It covers the whole view and takes every touch, so nothing under it can
// be used while it shows. Hiding can wait a delay of Clock time; an animated show or hide
// fades over 0.3 s.
class ProgressOverlay : public View
{
    Q_OBJECT
public:
    enum class Mode { Indeterminate = 0, CustomView = 4, Text = 5 };

    // Adds a new overlay on top of the view and shows it.
    static ProgressOverlay *showOn(View *view, bool animated);
    // The top-most overlay on the view, or null.
    static ProgressOverlay *overlayFor(View *view);
    // Hides the top-most overlay on the view; false when there is none.
    static bool hideFor(View *view, bool animated);

    explicit ProgressOverlay(View *view);

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    Label *label() const { return m_label; }
    void setLabelText(const QString &text);
    QString labelText() const;
    // The overlay takes the view.
    View *customView() const { return m_customView; }
    void setCustomView(View *view);
    bool dimsBackground() const { return m_dimBackground; }
    void setDimBackground(bool dim);
    bool removesFromSuperviewOnHide() const { return m_removeOnHide; }
    void setRemoveFromSuperviewOnHide(bool remove) { m_removeOnHide = remove; }

    void show(bool animated);
    void hide(bool animated);
    void hide(bool animated, double afterDelay);
    bool isShowing() const { return m_showing; }
    // The dark box.
    QRectF boxFrame() const;

    void layoutSubviews() override;

signals:
    void wasHidden();

private:
    void finishHiding();

    Mode m_mode = Mode::Indeterminate;
    View *m_box;
    ActivityIndicatorView *m_spinner;
    Label *m_label;
    QPointer<View> m_customView;
    bool m_dimBackground = false;
    bool m_removeOnHide = false;
    bool m_showing = false;
    MainQueue::Token m_delayedHide = 0;
};

} // namespace platform
