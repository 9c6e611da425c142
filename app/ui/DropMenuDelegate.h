#pragma once

#include <QtGlobal>

class DropMenu;

// Told when a drop-down list opens, closes and when a row is chosen. Every method is optional.
class DropMenuDelegate
{
public:
    virtual ~DropMenuDelegate() = default;
    virtual void didShow(DropMenu *menu) { Q_UNUSED(menu); }
    virtual void didHide(DropMenu *menu) { Q_UNUSED(menu); }
    virtual void didSelectItem(DropMenu *menu, qint64 index) { Q_UNUSED(menu); Q_UNUSED(index); }
};
