/*
 * Checks that IndexedCollation gives the section titles A to Z plus "#" for both Chinese and
 * English locales. Under the Chinese locale, Han text goes to the letter of its reading and Latin
 * text to its first letter, while digits, punctuation and empty text go to "#". The English and C
 * locales send Han text to "#". sortedList keeps equal texts in their input order.
 */
#include "platform/kits/pinyin/IndexedCollation.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

QStringList letters()
{
    QStringList titles;
    for (char c = 'A'; c <= 'Z'; ++c)
        titles << QString(QChar(c));
    return titles;
}

// value() turns an out-of-range section index into an empty title, so a bad index fails the
// comparison instead of crashing.
QString sectionTitle(const IndexedCollation &collation, const QString &text)
{
    return collation.sectionTitles().value(collation.sectionForText(text));
}

} // namespace

TEST(IndexedCollation, ChineseIndexTakesHanByReadingAndLatinByLetter)
{
    const IndexedCollation collation(QLocale(QLocale::Chinese, QLocale::China));
    EXPECT_EQ(collation.sectionTitles(), letters() << "#");
    EXPECT_EQ(collation.sectionIndexTitles(), collation.sectionTitles());
    const struct
    {
        const char *text;
        const char *title;
    } cases[] = {
        {"北京一中", "B"}, {"安徽中学", "A"}, {"成都七中", "C"}, {"鄂州一中", "E"}, {"欧阳小学", "O"},
        {"apple", "A"},   {"Beacon", "B"},   {"zebra", "Z"},   {"101中学", "#"},  {"·中学", "#"},
        {"", "#"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sectionTitle(collation, QString::fromUtf8(c.text)), c.title) << c.text;
    // Because the index titles equal the section titles, index 3 ("D") maps to section 3.
    EXPECT_EQ(collation.sectionForSectionIndexTitleAtIndex(3), 3);
}

TEST(IndexedCollation, EnglishIndexLeavesHanToTheLastSection)
{
    for (const QLocale &locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale::c()}) {
        SCOPED_TRACE(locale.name().toStdString());
        const IndexedCollation collation(locale);
        EXPECT_EQ(collation.sectionTitles(), letters() << "#");
        EXPECT_EQ(sectionTitle(collation, "apple"), "A");
        EXPECT_EQ(sectionTitle(collation, "Émile"), "E") << "accents go with their letter";
        EXPECT_EQ(sectionTitle(collation, "北京一中"), "#");
    }
}

TEST(IndexedCollation, SortsInTheLocaleOrderKeepingEqualTextsInPlace)
{
    struct Item
    {
        QString text;
        int tag;
    };
    const IndexedCollation chinese(QLocale(QLocale::Chinese, QLocale::China));
    // The two equal 安徽中学 items carry tags 2 and 5, so the expected "2 before 5" shows that the
    // sort is stable.
    const QList<Item> items{{"北京一中", 1}, {"安徽中学", 2}, {"Beacon", 3}, {"apple", 4}, {"安徽中学", 5}, {"成都七中", 6}};
    QStringList order;
    for (const Item &item : chinese.sortedList(items, [](const Item &item) { return item.text; }))
        order << QStringLiteral("%1%2").arg(item.text).arg(item.tag);
    // Chinese order puts Han, by reading, before Latin.
    EXPECT_EQ(order, QStringList({"安徽中学2", "安徽中学5", "北京一中1", "成都七中6", "apple4", "Beacon3"}));
}
