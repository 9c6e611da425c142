#pragma once

#include <QString>

// Transient views put straight onto the key window: a blocking loading overlay (a dimmed layer
// with a dark box holding a spinner and a text) and a self-removing text toast. They are found
// again among the key window's subviews by their exact class and tag.
class QXToast
{
public:
    static constexpr qint64 kLoadingTag = 888;
    static constexpr qint64 kToastTag = 232;

    // Shows the loading overlay; the key window refuses touches until dismiss().
    static void loading(const QString &text);
    // On the main queue: lets the key window take touches again and fades every loading
    // overlay out over 0.2 s.
    static void dismiss();
    // Shows the text in the middle of the key window for about 0.2 s + the delay, then fades it
    // out over 0.4 s.
    static void toast(const QString &text, double delay);
    static void toast(const QString &text);
    // On the main queue: fades every toast out over 0.2 s.
    static void dismissToast();

    QXToast() = delete;
};
