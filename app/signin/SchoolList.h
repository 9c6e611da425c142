#pragma once

#include "app/signin/DataModel.h"
#include "app/signin/SchoolSearch.h"

#include <QObject>
#include <QStringList>
#include <atomic>
#include <memory>

// What the school list shows: the full list grouped by initial, and the search result for the
// current search text. Every non-empty text starts one filter run in the background over the
// full list as it is at that moment; a run's result is installed on the main thread only when
// its text is still the current one, so a slower run for an older text can never replace a
// newer result or bring a cleared search back. The records' search keys are made once per full
// list: they come with the list from its grouping, or are made in the background as soon as a
// list without them arrives (runs before that match without them).
class SchoolList : public QObject
{
    Q_OBJECT
public:
    using Sections = QList<QList<DataModel>>;

    explicit SchoolList(QObject *parent = nullptr);

    // The full list, replaced together with its titles and, when made already, its search keys.
    void setFullList(const QStringList &titles, const Sections &sections);
    void setFullList(const QStringList &titles, const Sections &sections, const SchoolSearch::Keys &keys);
    QStringList firstLetterArray() const { return m_firstLetterArray; }
    Sections sortedModelArr() const { return m_sortedModelArr; }

    void searchTextDidChange(const QString &text);
    QString searchText() const { return m_searchText; }

    bool searchActive() const { return m_searchActive; }
    Sections resultData() const { return m_resultData; }
    QStringList resultIndexData() const { return m_resultIndexData; }

    // What the table shows now: the search result while searching, else the full list.
    Sections shownSections() const { return m_searchActive ? m_resultData : m_sortedModelArr; }
    QStringList shownTitles() const { return m_searchActive ? m_resultIndexData : m_firstLetterArray; }
    // The record at a position of what is shown; false when there is none.
    bool recordAt(int section, int row, DataModel *record) const;

signals:
    // The shown content changed: the table reloads.
    void changed();

private:
    struct Keys; // the full list's search keys, made once

    QStringList m_firstLetterArray;
    Sections m_sortedModelArr;
    QString m_searchText;
    bool m_searchActive = false;
    Sections m_resultData;
    QStringList m_resultIndexData;
    std::shared_ptr<Keys> m_keys;
    std::shared_ptr<std::atomic<quint64>> m_searchGeneration = std::make_shared<std::atomic<quint64>>(0);
};
