/*
 * Tests PinyinSorter, whose sort mode and replacements are global state; SetUp resets them to
 * Initials mode with the school replacements before each test. The tests cover sort keys, grouping
 * into titled sections of input indices, and the lowercase search forms. They also check that
 * background grouping reports on the main thread and does not report once its context object is
 * destroyed. A last test checks that readings built from single characters match the transform run
 * over the whole text.
 */
#include "platform/kits/KitsTestSupport.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/GlobalQueue.h"
#include "platform/kits/pinyin/PinyinSorter.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// The replacements an application uses where the transform's reading of a place name is wrong.
const QList<PinyinSorter::Replacement> kSchoolReplacements = {
    {"重庆", "CQ"}, {"厦门", "XM"}, {"长", "C"}, {"沈", "S"}};

struct KeyCase
{
    const char *name;
    const char *initialsKey;  // sort key in Initials mode with the replacements
    const char *title;        // its section
};

// The grouping test refers to entries by position (1, 3, 5, 6, 9, 10, 11, 12), so reordering or
// inserting entries breaks its expected index lists.
const KeyCase kKeyCases[] = {
    {"北京一中", "BJYZ", "B"},
    {"长沙一中", "CSYZ", "C"},     // 长 would read zhang
    {"厦门大学", "XMDX", "X"},     // 厦 would read sha
    {"重庆八中", "CQBZ", "C"},     // 重 would read zhong
    {"沈阳二中", "SYEZ", "S"},
    {"安徽中学", "AHZX", "A"},     // toned vowels: the marks go before the initial is taken
    {"爱心学校", "AXXX", "A"},
    {"鄂州一中", "EZYZ", "E"},
    {"欧阳小学", "OYXX", "O"},
    {"abc school", "ABCSCHOOL", "A"}, // Latin words are taken whole
    {"101中学", "101ZHONGX", "#"},  // no letter first: "#"
    {"·中学", "·ZHONGX", "#"},
    {"", "", "#"},
};

class PinyinSorterTest : public ::testing::Test
{
protected:
    // Both settings are static; another test here changes them, so without this reset the test
    // order would change results.
    void SetUp() override
    {
        PinyinSorter::setSortMode(PinyinSorter::Initials);
        PinyinSorter::setReplacements(kSchoolReplacements);
    }
};

} // namespace

TEST_F(PinyinSorterTest, InitialsKeysAndSections)
{
    QStringList names;
    for (const KeyCase &c : kKeyCases) {
        EXPECT_EQ(PinyinSorter::sortKey(QString::fromUtf8(c.name)), QString::fromUtf8(c.initialsKey)) << c.name;
        names << QString::fromUtf8(c.name);
    }
    // group() returns the titles in order, together with one list of input indices per title, plus
    // an ok flag.
    const PinyinSorter::Grouping grouping = PinyinSorter::group(names);
    ASSERT_TRUE(grouping.ok);
    EXPECT_EQ(grouping.titles, QStringList({"#", "A", "B", "C", "E", "O", "S", "X"}));
    // Every index in a section must belong to the entry whose expected title is that section's.
    for (int s = 0; s < grouping.titles.size(); ++s)
        for (int index : grouping.sections.at(s))
            EXPECT_EQ(grouping.titles.at(s), QString::fromUtf8(kKeyCases[index].title)) << kKeyCases[index].name;
    // Within a section: by key (ABCSCHOOL < AHZX < AXXX), ties in input order ("#").
    const QList<int> a = grouping.sections.at(1);
    // Index 9 (ABCSCHOOL), then 5 (AHZX), then 6 (AXXX), in key order.
    EXPECT_EQ(a, QList<int>({9, 5, 6}));
    // The "#" section is expected in input order 10, 11, 12, even though the empty key would come
    // first in a plain string comparison.
    EXPECT_EQ(grouping.sections.at(0), QList<int>({10, 11, 12}));
    const QList<int> c = grouping.sections.at(3);
    // Q sorts before S, so 重庆 (index 3, CQBZ) comes before 长沙 (index 1, CSYZ).
    EXPECT_EQ(c, QList<int>({3, 1})) << "CQBZ before CSYZ";
}

TEST_F(PinyinSorterTest, WithoutReplacementsTheTransformReadingDecides)
{
    // With no replacements, 长 reads zhang and 厦 reads sha, giving Z and S as initials.
    PinyinSorter::setReplacements({});
    EXPECT_EQ(PinyinSorter::sortKey("长沙一中"), "ZSYZ");
    EXPECT_EQ(PinyinSorter::sortKey("厦门大学"), "SMDX");
    // FullPinyin mode keys are whole uppercase readings with no separators.
    PinyinSorter::setSortMode(PinyinSorter::FullPinyin);
    EXPECT_EQ(PinyinSorter::sortKey("北京一中"), "BEIJINGYIZHONG");
}

TEST_F(PinyinSorterTest, SearchKeys)
{
    // transliterate separates syllables with spaces; fullPinyin joins them; initials takes the
    // first letter of each. All three are lowercase, and 绿 comes out as plain "lu".
    EXPECT_EQ(PinyinSorter::transliterate("北京一中"), "bei jing yi zhong");
    EXPECT_EQ(PinyinSorter::fullPinyin("北京一中"), "beijingyizhong");
    EXPECT_EQ(PinyinSorter::initials("北京一中"), "bjyz");
    EXPECT_EQ(PinyinSorter::initials("安徽"), "ah");
    EXPECT_EQ(PinyinSorter::fullPinyin("绿"), "lu");
    EXPECT_EQ(PinyinSorter::initials(""), "");
    // Empty input gives an empty string, not a null one.
    EXPECT_FALSE(PinyinSorter::transliterate("").isNull());
}

TEST_F(PinyinSorterTest, RecordsGroupedInTheBackgroundReportOnTheMainThread)
{
    struct School { QString name; int id; };
    const QList<School> records = {{"厦门大学", 1}, {"安徽中学", 2}, {"北京一中", 3}};
    QObject context;
    bool called = false;
    QStringList titles;
    QList<QList<School>> sections;
    bool onMain = false;
    PinyinSorter::sortAndGroup(records, [](const School &r) { return r.name; }, &context,
                               [&](bool ok, const QStringList &t, const QList<QList<School>> &s) {
                                   // `called` takes the ok flag, so a failed grouping makes the
                                   // wait below time out instead of passing.
                                   called = ok;
                                   titles = t;
                                   sections = s;
                                   onMain = QThread::currentThread() == qApp->thread();
                               });
    ASSERT_TRUE(kitstest::waitUntil([&] { return called; }));
    EXPECT_TRUE(onMain);
    EXPECT_EQ(titles, QStringList({"A", "B", "X"}));
    ASSERT_EQ(sections.size(), 3);
    // Records are reported whole within their sections: section 2 ("X") holds 厦门大学, whose id is 1.
    EXPECT_EQ(sections.at(2).at(0).id, 1);

    bool emptyDone = false;
    // Empty input still reports, with ok set and no titles.
    PinyinSorter::groupInBackground({}, &context, [&](const PinyinSorter::Grouping &g) {
        emptyDone = g.ok && g.titles.isEmpty();
    });
    ASSERT_TRUE(kitstest::waitUntil([&] { return emptyDone; }));
}

TEST_F(PinyinSorterTest, NoReportAfterTheContextIsGone)
{
    auto context = std::make_unique<QObject>();
    bool called = false;
    PinyinSorter::groupInBackground({"北京"}, context.get(), [&](const PinyinSorter::Grouping &) { called = true; });
    // The context is destroyed before the background run can report.
    context.reset();
    // Draining the queue, posted events and zero-time timers gives any pending report every chance
    // to run, so `called` staying false shows it was dropped.
    GlobalQueue::waitForIdle(); // the run has finished and handed over its report
    QCoreApplication::processEvents();
    Clock::advance(0);
    EXPECT_FALSE(called);
}

// Readings are put together from remembered single-character readings; they, and their first
// characters read alone, must equal the transform run over the whole text, whatever it holds.
TEST(PinyinSorterReading, EqualsTheWholeTransform)
{
    // Gives the first character of the whole-text reading, or a null QChar when the reading is
    // empty, matching what readingInitial must return.
    const auto initialOfWhole = [](const QString &text) {
        const QString whole = PinyinSorter::transliterateWhole(text);
        return whole.isEmpty() ? QChar() : whole.at(0);
    };
    // The names cover characters with several readings, repeated and inner spaces, mixed Latin,
    // digits and Han, full-width and CJK punctuation, characters beyond the basic plane, empty
    // text and a trailing newline.
    const QStringList names = {
        "重 庆", "重  庆", "重庆重庆", "藏文", "藏 文", "沈阳", "秘鲁", "北京一中", "北京2中", "北京A中", "A北", "ab北cd", "北 京", "  北京  ", "长沙", "厦门", "重庆", "重庆一中",
        "重要", "藏文学校", "西藏", "沈阳", "秘鲁", "银行", "番禺", "铅山", "枞阳", "乐清", "单县", "绿地小学",
        "北京(一)中", "北京，中学", "北京第一中学（分校）", "〇中", "北京—中", "ＡＢ中学", "École 北京", "北京12",
        "12北京", "", "abc", "中2a", "a2中", "a 中", "中 a", "㐀中", "𠀀中", "北京一中\n",
    };
    for (const QString &name : names) {
        EXPECT_EQ(PinyinSorter::transliterate(name), PinyinSorter::transliterateWhole(name)) << name.toStdString();
        EXPECT_EQ(PinyinSorter::readingInitial(name), initialOfWhole(name)) << name.toStdString();
    }

    // Many names of the common shape: city, two characters, kind and a number.
    const QString pool = QStringLiteral("北京上海天津重庆广州深圳杭州南京苏州成都长沙厦门沈阳安博城德恩方光海华嘉江金景"
                                        "康蓝林龙明宁平启青荣瑞山胜泰文西祥新兴阳益英永育元泽振正智中学校第一二实验小外国语高级心附属职业");
    // A xorshift32 generator with a fixed nonzero seed makes the 3000 names the same on every run;
    // a zero seed would stay zero.
    quint32 seed = 2463534242u;
    auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return seed;
    };
    for (int i = 0; i < 3000; ++i) {
        QString name;
        // Each name has 2 to 10 characters from the pool.
        for (int length = 2 + int(next() % 9); length > 0; --length)
            name += pool.at(next() % pool.size());
        // One name in three gets a number from 0 to 99 inserted at a random position, and one in
        // seven gets "Ab".
        if (next() % 3 == 0)
            name.insert(int(next() % name.size()), QString::number(next() % 100));
        if (next() % 7 == 0)
            name.insert(int(next() % name.size()), QStringLiteral("Ab"));
        // ASSERT stops at the first mismatch and prints that name, instead of failing thousands of
        // times.
        ASSERT_EQ(PinyinSorter::transliterate(name), PinyinSorter::transliterateWhole(name)) << name.toStdString();
        ASSERT_EQ(PinyinSorter::readingInitial(name), initialOfWhole(name)) << name.toStdString();
    }
}
