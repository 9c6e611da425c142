#pragma once

#include <QList>
#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <memory>

namespace platform {

// The section index of a locale, as an indexed list shows it: the labels of ICU's alphabetic
// index for the locale (for Chinese the letters A to Z, Han characters going by their reading)
// and "#" last, for every text that no label takes. Texts are ordered by the locale's collator.
// An instance does not change once made and may be used from any thread.
class IndexedCollation
{
public:
    // The collation of the program's current locale (QLocale's default one).
    static IndexedCollation currentCollation();
    explicit IndexedCollation(const QLocale &locale);

    QStringList sectionTitles() const;
    QStringList sectionIndexTitles() const { return sectionTitles(); }
    // The section a tap on the index title at `index` goes to: the same position, as every
    // section has its index title.
    int sectionForSectionIndexTitleAtIndex(int index) const;
    // The section a text belongs to, by its first characters.
    int sectionForText(const QString &text) const;
    // Whether `a` comes before `b` in the locale's order.
    bool lessThan(const QString &a, const QString &b) const;

    // The items in the locale's order of their texts; items of equal texts keep their order.
    template <typename Item, typename TextOf>
    QList<Item> sortedList(QList<Item> items, TextOf textOf) const
    {
        std::stable_sort(items.begin(), items.end(),
                         [&](const Item &a, const Item &b) { return lessThan(textOf(a), textOf(b)); });
        return items;
    }

private:
    struct Data;
    std::shared_ptr<const Data> m_data;
};

} // namespace platform
