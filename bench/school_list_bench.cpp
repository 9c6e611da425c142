// The school list's grouping and per-keystroke search over large lists of school names: keys
// computed on every keystroke (as the list does) against keys computed once at load.
#include "app/signin/DataModel.h"
#include "app/signin/SchoolGrouping.h"
#include "app/signin/SchoolSearch.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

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

struct GroupedList
{
    QStringList titles;
    SchoolGrouping::Sections sections;
};

const GroupedList &groupedList(int count)
{
    static QHash<int, GroupedList> lists;
    auto found = lists.find(count);
    if (found == lists.end()) {
        GroupedList list;
        SchoolGrouping::groupNow(schoolNames(count), &list.titles, &list.sections);
        found = lists.insert(count, list);
    }
    return *found;
}

void BM_Grouping(benchmark::State &state)
{
    const QList<DataModel> records = schoolNames(int(state.range(0)));
    for (auto _ : state) {
        QStringList titles;
        SchoolGrouping::Sections sections;
        benchmark::DoNotOptimize(SchoolGrouping::groupNow(records, &titles, &sections));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// One keystroke: the filter run for a one-letter text, every key computed again.
void BM_KeystrokeKeysPerRun(benchmark::State &state)
{
    const GroupedList &list = groupedList(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(SchoolSearch::filter(list.sections, list.titles, QStringLiteral("c")));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// One keystroke with the keys computed once when the list arrived.
void BM_KeystrokeKeysCached(benchmark::State &state)
{
    const GroupedList &list = groupedList(int(state.range(0)));
    const QList<QStringList> keys = SchoolSearch::keysOf(list.sections);
    for (auto _ : state)
        benchmark::DoNotOptimize(SchoolSearch::filter(list.sections, list.titles, QStringLiteral("c"), &keys));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// What caching costs once, at load.
void BM_KeysAtLoad(benchmark::State &state)
{
    const GroupedList &list = groupedList(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(SchoolSearch::keysOf(list.sections));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_Grouping)->Arg(2000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeKeysPerRun)->Arg(2000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeKeysCached)->Arg(2000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeysAtLoad)->Arg(2000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
