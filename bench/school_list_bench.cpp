// The school list's figures, each against its floor in the same run:
//   grouping N names: the program's grouping with the list's search keys (what the list runs when
//     the portal's list arrives) against ICU's Han-Latin run once per distinct character, one
//     collation key per name and a stable sort, plus copying every name once into one text;
//   one keystroke over N names: the program's filter run with the list's keys, against a plain
//     scan of precomputed lower-case keys that builds the same result (the matching records in
//     one list per section, and the sections' titles);
//   search keys of N names, for a list given without them (in the list's order) against copying
//     the names once;
//   one keystroke before the keys exist: the filter run over a list given without its keys,
//     against the same scan;
//   a keystroke right after the list arrives: the list screen's own road, from the keystroke to
//     the result shown (a filter run on a worker, its result handed to the main thread), against
//     the same scan.
// Several runs of each, alternating; prints minimum and median and the ratio program / floor.
// Names after RUNS pick figures by a part of their name ("as list arrives").
#include "app/signin/DataModel.h"
#include "app/signin/SchoolGrouping.h"
#include "app/signin/SchoolList.h"
#include "app/signin/SchoolSearch.h"
#include "platform/foundation/GlobalQueue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>

#include <unicode/coll.h>
#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Deterministic school names: a city, a two-character name, a kind and sometimes a number.
QList<DataModel> schoolNames(int count)
{
    static const QStringList cities = QStringLiteral(
        "北京 上海 天津 重庆 广州 深圳 杭州 南京 苏州 成都 武汉 西安 长沙 厦门 沈阳 青岛 大连 宁波 "
        "郑州 济南 合肥 福州 昆明 南宁 贵阳 兰州 太原 石家庄 哈尔滨 长春 南昌 海口 乌鲁木齐 呼和浩特 "
        "银川 西宁 拉萨 无锡 佛山 东莞 安庆 鄂州 欧阳").split(' ');
    static const QString pool = QStringLiteral(
        "安博城德恩方光海华嘉江金京景康蓝林龙明南宁平启青庆荣瑞山胜泰天文西祥新兴阳益英永育元泽振正智中");
    static const QStringList kinds = QStringLiteral(
        "第一中学 第二中学 实验小学 外国语学校 高级中学 中心小学 附属中学 职业学校").split(' ');
    QList<DataModel> records;
    records.reserve(count);
    quint32 seed = 2463534242u;
    auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return seed;
    };
    for (int i = 0; i < count; ++i) {
        DataModel record;
        record.aName = cities.at(next() % cities.size()) + pool.at(next() % pool.size()) + pool.at(next() % pool.size())
                       + kinds.at(next() % kinds.size());
        if (next() % 4 == 0)
            record.aName += QString::number(next() % 100);
        record.aSiteCode = QStringLiteral("s%1").arg(i);
        records.append(record);
    }
    return records;
}

icu::UnicodeString toIcu(const QString &text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

// The floor of grouping: initials from a per-character reading table, one collation key per
// name, a stable sort and the cut into letter sections.
int floorGrouping(const QStringList &names)
{
    UErrorCode status = U_ZERO_ERROR;
    static std::unique_ptr<icu::Transliterator> reading(icu::Transliterator::createInstance(
        "Han-Latin; NFD; [:Nonspacing Mark:] Remove; NFC", UTRANS_FORWARD, status));
    static std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    QHash<QChar, QChar> initialOf;
    struct Entry
    {
        int index;
        std::string key;
    };
    std::vector<Entry> entries;
    entries.reserve(names.size());
    for (int i = 0; i < names.size(); ++i) {
        QString initials;
        for (const QChar c : names.at(i)) {
            auto found = initialOf.find(c);
            if (found == initialOf.end()) {
                icu::UnicodeString text(c.unicode());
                reading->transliterate(text);
                found = initialOf.insert(c, text.length() ? QChar(text.charAt(0)).toUpper() : c);
            }
            initials += *found;
        }
        uint8_t buffer[256];
        const int32_t length = collator->getSortKey(toIcu(initials), buffer, sizeof buffer);
        entries.push_back({i, std::string(reinterpret_cast<const char *>(buffer), size_t(std::min<int32_t>(length, 256)))});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.key < b.key; });
    int sections = 0;
    char last = 0;
    for (const Entry &entry : entries) {
        if (!entry.key.empty() && entry.key.front() != last) {
            last = entry.key.front();
            ++sections;
        }
    }
    return sections;
}

qsizetype floorKeys(const SchoolGrouping::Sections &sections)
{
    qsizetype size = 0;
    for (const QList<DataModel> &section : sections) {
        QString text;
        for (const DataModel &record : section)
            text += record.aName;
        size += text.size();
    }
    return size;
}

// The floor of a keystroke: a plain scan of precomputed lower-case keys, one text per record,
// that builds the result as the list shows it (the matching records, copied, in one list per
// section with matches, and those sections' titles).
SchoolSearch::Result floorKeystroke(const std::vector<std::vector<QString>> &keys, const SchoolGrouping::Sections &sections,
                                    const QStringList &titles, const QString &text)
{
    SchoolSearch::Result result;
    for (size_t s = 0; s < keys.size(); ++s) {
        QList<DataModel> found;
        for (size_t row = 0; row < keys[s].size(); ++row) {
            if (keys[s][row].contains(text))
                found.append(sections.at(int(s)).at(int(row)));
        }
        if (found.isEmpty())
            continue;
        result.sections.append(std::move(found));
        result.titles.append(titles.at(int(s)));
    }
    return result;
}

double millisecondsOf(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

struct Figure
{
    double minimum;
    double median;
};

Figure figureOf(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return {times.front(), times.at(times.size() / 2)};
}

// The program's runs measure themselves (milliseconds), so that they can leave their set-up out.
// The figures named on the command line (a part of their name each), or all of them.
QStringList g_chosen;

bool chosen(const char *name)
{
    return g_chosen.isEmpty() || std::any_of(g_chosen.begin(), g_chosen.end(), [name](const QString &part) {
               return QString::fromUtf8(name).contains(part);
           });
}

void reportMeasured(const char *name, int runs, const std::function<double()> &program,
                    const std::function<void()> &floor)
{
    if (!chosen(name))
        return;
    std::vector<double> programTimes;
    std::vector<double> floorTimes;
    for (int run = 0; run < runs; ++run) {
        programTimes.push_back(program());
        floorTimes.push_back(millisecondsOf(floor));
    }
    const Figure p = figureOf(programTimes);
    const Figure f = figureOf(floorTimes);
    std::printf("%-34s program min %9.3f ms median %9.3f ms | floor min %9.3f ms median %9.3f ms | ratio min %5.2f median %5.2f\n",
                name, p.minimum, p.median, f.minimum, f.median, p.minimum / f.minimum, p.median / f.median);
    std::fflush(stdout);
}

void report(const char *name, int runs, const std::function<void()> &program, const std::function<void()> &floor)
{
    reportMeasured(name, runs, [&] { return millisecondsOf(program); }, floor);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    g_chosen = QCoreApplication::arguments().mid(2);
    for (int count : {2000, 20000, 100000}) {
        const QByteArray name = QStringLiteral("grouping %1 names").arg(count).toUtf8();
        if (!chosen(name.constData()))
            continue;
        const QList<DataModel> records = schoolNames(count);
        // The floor's keys are made of the records in the list's order too.
        QStringList floorTitles;
        SchoolGrouping::Sections floorSections;
        SchoolGrouping::groupNow(records, &floorTitles, &floorSections);
        QStringList names;
        for (const DataModel &record : records)
            names.append(record.aName);
        // The list hands its records over to the grouping (nothing else keeps them): each run gets
        // a list of its own, made before the clock starts.
        std::vector<QList<DataModel>> owned;
        for (int run = 0; run < runs; ++run) {
            QList<DataModel> copy = records;
            copy.detach();
            owned.push_back(std::move(copy));
        }
        report(name.constData(), runs,
               [&] {
                   QStringList titles;
                   SchoolGrouping::Sections sections;
                   SchoolSearch::Keys keys;
                   SchoolGrouping::groupNow(std::move(owned.back()), &titles, &sections, &keys);
                   owned.pop_back();
               },
               [&] {
                   floorGrouping(names);
                   floorKeys(floorSections);
               });
    }
    for (int count : {2000, 100000}) {
        QStringList titles;
        SchoolGrouping::Sections sections;
        SchoolGrouping::groupNow(schoolNames(count), &titles, &sections);
        const SchoolSearch::Keys keys = SchoolSearch::keysOf(sections);
        // The floor's keys: one lower-case text per name, in the list's order.
        std::vector<std::vector<QString>> flat(size_t(sections.size()));
        for (int s = 0; s < sections.size(); ++s)
            for (int row = 0; row < sections.at(s).size(); ++row)
                flat[size_t(s)].push_back(keys.key(s, row).toString());
        const auto floor = [&] { floorKeystroke(flat, sections, titles, QStringLiteral("c")); };
        // The keys of a list given without them, made once per list in its order; the floor copies
        // every name once into one text.
        const QByteArray making = QStringLiteral("search keys of %1 names").arg(count).toUtf8();
        report(making.constData(), runs,
               [&] { SchoolSearch::keysOf(sections); },
               [&] { floorKeys(sections); });
        const QByteArray name = QStringLiteral("one keystroke over %1 names").arg(count).toUtf8();
        report(name.constData(), runs * 3,
               [&] { SchoolSearch::filter(sections, titles, QStringLiteral("c"), &keys); },
               floor);
        const QByteArray before = QStringLiteral("keystroke before keys, %1 names").arg(count).toUtf8();
        report(before.constData(), runs * 3,
               [&] { SchoolSearch::filter(sections, titles, QStringLiteral("c"), nullptr); },
               floor);
        // The list arrives (with its keys, made by its grouping, as the list screen gets it), and
        // at once a keystroke: the time until its result is shown. The list is handed over before
        // the clock starts.
        const QByteArray arrival = QStringLiteral("keystroke as list arrives, %1").arg(count).toUtf8();
        reportMeasured(arrival.constData(), runs * 3,
                       [&] {
                           platform::GlobalQueue::waitForIdle();
                           SchoolList list;
                           list.setFullList(titles, sections, keys);
                           QElapsedTimer shown;
                           shown.start();
                           list.searchTextDidChange(QStringLiteral("c"));
                           while (!list.searchActive())
                               QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                           return double(shown.nsecsElapsed()) / 1e6;
                       },
                       floor);
    }
    return 0;
}
