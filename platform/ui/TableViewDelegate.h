#pragma once

#include "platform/ui/IndexPath.h"

namespace platform {

class TableView;
class View;

// What a table asks about sizes and header views, and tells about selection and dragging.
// A negative height means "the table's default".
class TableViewDelegate
{
public:
    virtual ~TableViewDelegate() = default;
    virtual double heightForRow(TableView *tableView, const IndexPath &indexPath)
    {
        (void)tableView;
        (void)indexPath;
        return -1;
    }
    // The table takes the view.
    virtual View *viewForHeaderInSection(TableView *tableView, int section)
    {
        (void)tableView;
        (void)section;
        return nullptr;
    }
    virtual double heightForHeaderInSection(TableView *tableView, int section)
    {
        (void)tableView;
        (void)section;
        return -1;
    }
    virtual void didSelectRow(TableView *tableView, const IndexPath &indexPath)
    {
        (void)tableView;
        (void)indexPath;
    }
    virtual void willBeginDragging(TableView *tableView) { (void)tableView; }
};

} // namespace platform
