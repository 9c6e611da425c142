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
    // Every record's search key, computed once per list in the background; searches that start
    // before the keys are ready compute what they need themselves.
    m_keys.reset();
    const quint64 list = ++m_listGeneration;
    QPointer<SchoolList> self(this);
    platform::GlobalQueue::async([self, sections, list] {
        auto keys = std::make_shared<const QList<QStringList>>(SchoolSearch::keysOf(sections));
        platform::MainQueue::async([self, keys, list] {
            if (self && self->m_listGeneration == list)
                self->m_keys = keys;
        });
    });
    emit changed();
}

void SchoolList::searchTextDidChange(const QString &text)
{
    m_searchText = text;
    const quint64 search = ++*m_searchGeneration;
    if (text.isEmpty()) {
        m_searchActive = false;
        emit changed();
        return;
    }
    const Sections sections = m_sortedModelArr;
    const QStringList titles = m_firstLetterArray;
    const std::shared_ptr<const QList<QStringList>> keys = m_keys;
    const std::shared_ptr<std::atomic<quint64>> current = m_searchGeneration;
    QPointer<SchoolList> self(this);
    platform::GlobalQueue::async([self, sections, titles, text, keys, current, search] {
        // A newer keystroke came while this run waited for a thread: its result would be dropped.
        if (current->load() != search)
            return;
        const SchoolSearch::Result result = SchoolSearch::filter(sections, titles, text, keys.get());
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
