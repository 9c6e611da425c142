#include "app/signin/SchoolList.h"

#include "app/signin/SchoolSearch.h"
#include "platform/foundation/GlobalQueue.h"
#include "platform/foundation/MainQueue.h"

#include <QPointer>

SchoolList::SchoolList(QObject *parent)
    : QObject(parent)
{
}

void SchoolList::setFullList(const QStringList &titles, const Sections &sections)
{
    m_firstLetterArray = titles;
    m_sortedModelArr = sections;
    emit changed();
}

void SchoolList::searchTextDidChange(const QString &text)
{
    m_searchText = text;
    if (text.isEmpty()) {
        m_searchActive = false;
        emit changed();
        return;
    }
    const Sections sections = m_sortedModelArr;
    const QStringList titles = m_firstLetterArray;
    QPointer<SchoolList> self(this);
    platform::GlobalQueue::async([self, sections, titles, text] {
        const SchoolSearch::Result result = SchoolSearch::filter(sections, titles, text);
        platform::MainQueue::async([self, result, text] {
            if (!self || self->m_searchText != text)
                return;
            self->m_resultData = result.sections;
            self->m_resultIndexData = result.titles;
            self->m_searchActive = true;
            emit self->changed();
        });
    });
}

bool SchoolList::recordAt(int section, int row, DataModel *record) const
{
    const Sections &shown = m_searchActive ? m_resultData : m_sortedModelArr;
    if (section < 0 || section >= shown.size() || row < 0 || row >= shown.at(section).size())
        return false;
    *record = shown.at(section).at(row);
    return true;
}
