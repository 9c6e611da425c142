// School records, grouping by initial and the per-keystroke search of the school list.
#include "QStringPrinter.h"
#include "app/signin/DataModel.h"
#include "app/signin/SchoolGrouping.h"
#include "app/signin/SchoolList.h"
#include "app/signin/SchoolModel.h"
#include "app/signin/SchoolSearch.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/GlobalQueue.h"
#include "platform/foundation/ValueHelpers.h"
#include "platform/kits/pinyin/PinyinSorter.h"

#include <QThread>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace {

DataModel school(const QString &name)
{
    DataModel record;
    record.aName = name;
    record.aSiteCode = QStringLiteral("code-") + name;
    return record;
}

QStringList namesOf(const QList<DataModel> &records)
{
    QStringList names;
    for (const DataModel &record : records)
        names.append(record.aName);
    return names;
}

struct NameCase
{
    const char *name;
    const char *key;     // search key
    const char *section; // title of its section in the grouped list
};

// The names a parent meets: the corrected place names, toned vowels, Latin, digits, empty.
const NameCase kNames[] = {
    {"北京一中", "#b,#北京一中", "B"},
    {"长沙一中", "#c,#长沙一中", "C"},        // the transform reads zhang
    {"长春二中", "#c,#长春二中", "C"},
    {"厦门大学附中", "#x,#厦门大学附中", "X"}, // the transform reads sha
    {"重庆八中", "#c,#重庆八中", "C"},        // grouped as CQ; the transform reads chong
    {"沈阳二中", "#s,#沈阳二中", "S"},
    {"安徽中学", "#a,#安徽中学", "A"},        // toned vowels lose their marks
    {"鄂州一中", "#e,#鄂州一中", "E"},
    {"欧阳小学", "#o,#欧阳小学", "O"},
    {"ABC国际学校", "#A,#ABC国际学校", "A"},
    {"101中学", "#1,#101中学", "#"},
    {"", "#,#", "#"},
};

class SchoolSearchTest : public ::testing::Test
{
protected:
    QList<DataModel> records() const
    {
        QList<DataModel> list;
        for (const NameCase &c : kNames)
            list.append(school(QString::fromUtf8(c.name)));
        return list;
    }
};

} // namespace

TEST_F(SchoolSearchTest, KeysAndSectionsOverATableOfNames)
{
    QStringList titles;
    SchoolGrouping::Sections sections;
    ASSERT_TRUE(SchoolGrouping::groupNow(records(), &titles, &sections));
    EXPECT_EQ(titles, QStringList({"#", "A", "B", "C", "E", "O", "S", "X"}));
    ASSERT_EQ(sections.size(), titles.size());
    for (const NameCase &c : kNames) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(SchoolSearch::transformToPinyin(name), QString::fromUtf8(c.key)) << c.name;
        int found = -1;
        for (int s = 0; s < sections.size(); ++s)
            if (namesOf(sections.at(s)).contains(name))
                found = s;
        ASSERT_GE(found, 0) << c.name;
        EXPECT_EQ(titles.at(found), QString::fromUtf8(c.section)) << c.name;
    }
    // Ordered by key inside a section: CQBZ, CCEZ, CSYZ.
    EXPECT_EQ(namesOf(sections.at(3)), QStringList({"长春二中", "重庆八中", "长沙一中"}));
}

// Place names with more than one reading are grouped as the transform reads them, corrected
// only for the names the sorter replaces. Pinned so that a change of either shows.
TEST_F(SchoolSearchTest, PolyphonicPlaceNamesKeepTodaysGrouping)
{
    const struct { const char *name; const char *section; } cases[] = {
        {"番禺中学", "F"}, {"铅山一中", "Q"}, {"枞阳中学", "C"}, {"乐清中学", "L"}, {"单县一中", "D"},
        {"长沙一中", "C"}, {"重庆八中", "C"}, {"厦门一中", "X"},
        {"厦大附中", "S"}, // grouped under S although typing "x" finds it
    };
    for (const auto &c : cases) {
        QStringList titles;
        SchoolGrouping::Sections sections;
        ASSERT_TRUE(SchoolGrouping::groupNow({school(QString::fromUtf8(c.name))}, &titles, &sections));
        EXPECT_EQ(titles, QStringList{QString::fromUtf8(c.section)}) << c.name;
    }
    EXPECT_TRUE(SchoolSearch::transformToPinyin(QStringLiteral("厦大附中")).startsWith(QStringLiteral("#x,")));
}

TEST_F(SchoolSearchTest, FullReadingVariantOfTheKey)
{
    EXPECT_EQ(SchoolSearch::transformToPinyin("北京", true), "#beijing,bei#jing,#b,#北京");
}

TEST_F(SchoolSearchTest, FilterMatchesInitialOrPartOfTheName)
{
    QStringList titles;
    SchoolGrouping::Sections sections;
    ASSERT_TRUE(SchoolGrouping::groupNow(records(), &titles, &sections));
    struct Case
    {
        const char *text;
        QStringList titles;
        QStringList names;
    };
    const Case cases[] = {
        {"b", {"A", "B"}, {"ABC国际学校", "北京一中"}}, // the initial, or a b in the name
        {"B", {"A", "B"}, {"ABC国际学校", "北京一中"}}, // letter case ignored
        {"c", {"A", "C"}, {"ABC国际学校", "长春二中", "重庆八中", "长沙一中"}},
        {"x", {"X"}, {"厦门大学附中"}},
        {"bj", {}, {}},                                  // only the first letter is in the key
        {"北京", {"B"}, {"北京一中"}},
        {"一中", {"B", "C", "E"}, {"北京一中", "长沙一中", "鄂州一中"}},
        {"q", {}, {}},
    };
    for (const Case &c : cases) {
        const SchoolSearch::Result result = SchoolSearch::filter(sections, titles, QString::fromUtf8(c.text));
        EXPECT_EQ(result.titles, c.titles) << c.text;
        ASSERT_EQ(result.sections.size(), result.titles.size()) << c.text;
        QStringList names;
        for (const QList<DataModel> &section : result.sections) {
            EXPECT_FALSE(section.isEmpty()) << c.text;
            names += namesOf(section);
        }
        EXPECT_EQ(names, c.names) << c.text;
    }
    // "#" and "," are in every key: the whole list.
    for (const char *every : {"#", ","}) {
        const SchoolSearch::Result result = SchoolSearch::filter(sections, titles, every);
        EXPECT_EQ(result.titles, titles);
        EXPECT_EQ(result.sections.size(), sections.size());
    }
    // Keys computed once per list give the same results as keys computed on every run.
    const SchoolSearch::Keys keys = SchoolSearch::keysOf(sections);
    for (const Case &c : cases) {
        const SchoolSearch::Result cached = SchoolSearch::filter(sections, titles, c.text, &keys);
        EXPECT_EQ(cached.titles, c.titles) << c.text;
        QStringList names;
        for (const QList<DataModel> &section : cached.sections)
            names += namesOf(section);
        EXPECT_EQ(names, c.names) << c.text;
    }
}

// Before a list's keys are made, each keystroke matches the keys without making them; whatever
// the names and the text, it finds what the keys themselves would find.
TEST_F(SchoolSearchTest, MatchingWithoutKeysFindsWhatTheKeysFind)
{
    QList<DataModel> list = records();
    for (const char *name : {"北京第一中学（分校）", "北京，中学", "〇中", "École 北京", "ＡＢ中学", "K\u212A中学",
                             "ſ中学", "Straße小学", "𠀀中", "12北京", "a 中", "北京#,中学", "#,北京", "c,#中"})
        list.append(school(QString::fromUtf8(name)));
    QStringList titles;
    SchoolGrouping::Sections sections;
    ASSERT_TRUE(SchoolGrouping::groupNow(list, &titles, &sections));
    const SchoolSearch::Keys keys = SchoolSearch::keysOf(sections);
    // The key as defined: "#", the first letter of the whole transform's reading (c for 长, x for
    // 厦), ",#" and the name.
    const auto definedKey = [](const QString &name) {
        const QString reading = platform::PinyinSorter::transliterateWhole(name);
        QString initial = reading.left(1);
        if (!reading.isEmpty() && name.startsWith(QStringLiteral("长")))
            initial = QStringLiteral("c");
        else if (!reading.isEmpty() && name.startsWith(QStringLiteral("厦")))
            initial = QStringLiteral("x");
        return QStringLiteral("#") + initial + QStringLiteral(",#") + name;
    };
    const char *texts[] = {"b", "B", "c", "C", "x", "k", "K", "s", "S", "ss", "é", "É", "bj", "北京", "一中", "中学",
                           "#", ",", "#,", "#b", "#B", "#b,", "#b,#", "#b,#北", "b,", "b,#北京", "b,#北京一中x",
                           // texts that run from one key into the next one of the same section
                           "中#", "中#b", "一中#b,#", "学#", "学#a,#",
                           ",#", ",#北", "#北", "#,#", "#c,#中", ",#c", "q", "（", "12", "2北", " ", "ab", "a 中", "e"};
    for (const char *text : texts) {
        const QString typed = QString::fromUtf8(text);
        // Every record whose whole key contains the text.
        QStringList expected;
        for (const QList<DataModel> &section : sections)
            for (const DataModel &record : section)
                if (definedKey(record.aName).contains(typed, Qt::CaseInsensitive))
                    expected.append(record.aName);
        for (const bool withKeys : {false, true}) {
            const SchoolSearch::Result result = SchoolSearch::filter(sections, titles, typed, withKeys ? &keys : nullptr);
            QStringList found;
            for (const QList<DataModel> &section : result.sections)
                found += namesOf(section);
            EXPECT_EQ(found, expected) << text << (withKeys ? " with keys" : " without keys");
        }
    }
}

TEST_F(SchoolSearchTest, EmptyListGroupsToNothing)
{
    QStringList titles{"stale"};
    SchoolGrouping::Sections sections{{school("x")}};
    ASSERT_TRUE(SchoolGrouping::groupNow({}, &titles, &sections));
    EXPECT_TRUE(titles.isEmpty());
    EXPECT_TRUE(sections.isEmpty());
    EXPECT_TRUE(SchoolSearch::filter({}, {}, "b").sections.isEmpty());
}

// The list arrives with its search keys made, so that no keystroke has to match without them.
TEST_F(SchoolSearchTest, GroupingInTheBackgroundReportsOnTheMainThreadWithTheKeys)
{
    QObject context;
    bool done = false;
    QStringList titles;
    SchoolGrouping::Sections sections;
    SchoolSearch::Keys keys;
    SchoolGrouping::group(records(), &context,
                          [&](bool ok, const QStringList &t, const SchoolGrouping::Sections &s, const SchoolSearch::Keys &k) {
                              EXPECT_TRUE(ok);
                              EXPECT_EQ(QThread::currentThread(), context.thread());
                              titles = t;
                              sections = s;
                              keys = k;
                              done = true;
                          });
    platform::GlobalQueue::waitForIdle();
    platform::Clock::advance(0);
    ASSERT_TRUE(done);
    EXPECT_EQ(titles.first(), "#");
    ASSERT_EQ(keys.ends.size(), sections.size());
    for (int s = 0; s < sections.size(); ++s) {
        ASSERT_EQ(keys.ends.at(s).size(), sections.at(s).size());
        for (int row = 0; row < sections.at(s).size(); ++row)
            EXPECT_EQ(keys.key(s, row).toString(), SchoolSearch::transformToPinyin(sections.at(s).at(row).aName).toCaseFolded());
    }
}

TEST_F(SchoolSearchTest, GroupingForAContextThatIsGoneReportsNothing)
{
    bool done = false;
    {
        QObject context;
        SchoolGrouping::group(records(), &context, [&](bool, const QStringList &, const SchoolGrouping::Sections &,
                                                       const SchoolSearch::Keys &) { done = true; });
    }
    platform::GlobalQueue::waitForIdle();
    platform::Clock::advance(0);
    EXPECT_FALSE(done);
}

// Search runs finish in the background in any order; only the current text's result may show.
class SchoolListSearchTest : public SchoolSearchTest
{
protected:
    void SetUp() override
    {
        QStringList titles;
        SchoolGrouping::Sections sections;
        ASSERT_TRUE(SchoolGrouping::groupNow(records(), &titles, &sections));
        list.setFullList(titles, sections);
        QObject::connect(&list, &SchoolList::changed, [this] { ++reloads; });
        reloads = 0;
    }
    // Lets every filter run finish, without delivering its result yet.
    void finishRuns() { platform::GlobalQueue::waitForIdle(); }
    // Delivers the finished results, in the order they finished.
    void deliver() { platform::Clock::advance(0); }

    SchoolList list;
    int reloads = 0;
};

TEST_F(SchoolListSearchTest, OnlyTheLatestTextsResultIsInstalled)
{
    list.searchTextDidChange("c");
    finishRuns();
    list.searchTextDidChange("x");
    finishRuns();
    deliver(); // the result for "c" arrives first and is dropped
    EXPECT_TRUE(list.searchActive());
    EXPECT_EQ(list.resultIndexData(), QStringList({"X"}));
    EXPECT_EQ(list.shownTitles(), QStringList({"X"}));
    EXPECT_EQ(reloads, 1);

    DataModel picked;
    ASSERT_TRUE(list.recordAt(0, 0, &picked));
    EXPECT_EQ(picked.aName, "厦门大学附中");
    EXPECT_FALSE(list.recordAt(1, 0, &picked));
}

TEST_F(SchoolListSearchTest, ClearingTheTextShowsTheFullListAndALateRunCannotUndoIt)
{
    list.searchTextDidChange("b");
    finishRuns();
    list.searchTextDidChange("");
    EXPECT_FALSE(list.searchActive());
    EXPECT_EQ(reloads, 1);
    deliver();
    EXPECT_FALSE(list.searchActive());
    EXPECT_EQ(list.shownTitles(), list.firstLetterArray());
    EXPECT_EQ(reloads, 1);
}

TEST_F(SchoolListSearchTest, TypingBeforeTheListArrivedFindsNothing)
{
    SchoolList empty;
    empty.searchTextDidChange("b");
    finishRuns();
    deliver();
    EXPECT_TRUE(empty.searchActive());
    EXPECT_TRUE(empty.shownSections().isEmpty());
}

TEST(SchoolRecordsTest, RecordsFromAPortalList)
{
    bool ok = false;
    const QVariant list = platform::jsonToVariant(R"([
        {"full_name": "北京一中", "site_code": "bj01", "site_id": 17, "is_local": 0,
         "url": "http://a/", "url_kp": "http://b/", "ver": "3", "regions_id": "9"},
        "not an entry",
        {"full_name": "厦门一中", "site_code": "xm01", "is_local": "1"}
    ])", &ok);
    ASSERT_TRUE(ok);
    const QList<DataModel> records = DataModel::recordsFromList(list);
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].aName, "北京一中");
    EXPECT_EQ(records[0].aSiteCode, "bj01");
    EXPECT_EQ(records[0].site_id, "17");
    EXPECT_EQ(records[0].url, "http://a/");
    EXPECT_EQ(records[0].url_kp, "http://b/");
    EXPECT_EQ(records[0].isLocal.typeId(), QMetaType::LongLong) << "the mark passes unchanged";
    EXPECT_TRUE(records[1].url.isNull());
    EXPECT_TRUE(DataModel::recordsFromList(QVariant()).isEmpty());

    const SchoolModel full = SchoolModel::initWithDictionary(list.toList().at(0));
    EXPECT_EQ(full.ver.toString(), "3");
    EXPECT_EQ(full.regions_id.toString(), "9");
    const SchoolModel partial = SchoolModel::initWithDictionary(list.toList().at(2));
    EXPECT_FALSE(partial.ver.isValid());
    EXPECT_FALSE(SchoolModel::initWithDictionary(QVariant()).full_name.isValid());
    EXPECT_FALSE(SchoolModel::initWithDictionary("text").full_name.isValid());
}
