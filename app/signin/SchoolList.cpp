#include "app/signin/SchoolList.h"

#include "app/signin/SchoolSearch.h"
#include "platform/foundation/GlobalQueue.h"
#include "platform/foundation/MainQueue.h"

#include <QPointer>

// The keys of one full list, given with it or made in the background as soon as it arrives. A
// search run uses them from the moment they are made; one that starts earlier does without them
// (which costs it less than waiting for them).
struct SchoolList::Keys
{
    void make(const Sections &sections) { set(SchoolSearch::keysOf(sections)); }
    void set(const SchoolSearch::Keys &made)
    {
        keys = made;
        ready.store(true, std::memory_order_release);
    }
    // Null while they are being made.
    const SchoolSearch::Keys *made() const { return ready.load(std::memory_order_acquire) ? &keys : nullptr; }

    SchoolSearch::Keys keys;
    std::atomic<bool> ready = false;
};

SchoolList::SchoolList(QObject *parent)
    : QObject(parent)
{
}

void SchoolList::setFullList(const QStringList &titles, const Sections &sections)
{
    m_firstLetterArray = titles;
    m_sortedModelArr = sections;
    m_keys = std::make_shared<Keys>();
    platform::GlobalQueue::async([keys = m_keys, sections] { keys->make(sections); });
    emit changed();
}

void SchoolList::setFullList(const QStringList &titles, const Sections &sections, const SchoolSearch::Keys &keys)
{
    m_firstLetterArray = titles;
    m_sortedModelArr = sections;
    m_keys = std::make_shared<Keys>();
    m_keys->set(keys);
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
    const std::shared_ptr<Keys> keys = m_keys;
    const std::shared_ptr<std::atomic<quint64>> current = m_searchGeneration;
    QPointer<SchoolList> self(this);
    platform::GlobalQueue::async([self, sections, titles, text, keys, current, search] {
        // A newer keystroke came while this run waited for a thread: its result would be dropped.
        if (current->load() != search)
            return;
        const SchoolSearch::Result result = SchoolSearch::filter(sections, titles, text, keys ? keys->made() : nullptr);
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
