#pragma once

#include "platform/ui/IndexPath.h"

#include <QString>
#include <QStringList>

namespace platform {

class TableView;
class TableViewCell;

// Where a table takes its sections, rows and cells from.
class TableViewDataSource
{
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSections(TableView *tableView) { (void)tableView; return 1; }
    virtual int numberOfRows(TableView *tableView, int section) = 0;
    // The table takes the cell (a dequeued one or a new one).
    virtual TableViewCell *cellForRow(TableView *tableView, const IndexPath &indexPath) = 0;
    virtual QString titleForHeaderInSection(TableView *tableView, int section)
    {
        (void)tableView;
        (void)section;
        return {};
    }
    // The titles of the index along the right edge (none: no index).
    virtual QStringList sectionIndexTitles(TableView *tableView) { (void)tableView; return {}; }
    // The section a tap on an index title goes to.
    virtual int sectionForSectionIndexTitle(TableView *tableView, const QString &title, int index)
    {
        (void)tableView;
        (void)title;
        return index;
    }
};

} // namespace platform
