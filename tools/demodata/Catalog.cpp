#include "Catalog.h"

#include "Random.h"

#include <algorithm>
#include <cmath>

namespace krv::demo {
namespace {

QStringList words(const char *text) {
    return QString::fromUtf8(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Name pools, most common first. Each department's list is a sequence of tiers; a demo with
// few items takes from the first tiers only.
QList<QStringList> riceTiers() {
    const QStringList meats =
        words("排骨 雞腿 滷肉 控肉 牛肉 蝦仁 叉燒 鰻魚 豬排 咖哩雞 三杯雞 宮保雞丁 "
              "麻婆豆腐 糖醋里肌 蔥爆牛肉 京醬肉絲 魚香茄子 鹽酥雞 香腸 燒肉 雞肉 "
              "鮭魚 花枝 肉燥 蛋包 什錦 沙茶牛肉 黑胡椒豬柳 紅燒牛腩 蒜泥白肉");
    QList<QStringList> tiers;
    for (const char *form : {"飯", "便當", "燴飯", "炒飯"}) {
        QStringList tier;
        for (const QString &m : meats)
            tier << m + QString::fromUtf8(form);
        tiers << tier;
    }
    return tiers;
}

QList<QStringList> noodleTiers() {
    const QStringList bases =
        words("牛肉 排骨 榨菜肉絲 雪菜肉絲 餛飩 炸醬 麻醬 擔仔 大滷 酸辣 海鮮 蔥油 "
              "紅燒牛腩 番茄牛肉 麻辣 沙茶 鍋燒 什錦 蚵仔 肉羹");
    QList<QStringList> tiers;
    for (const char *form : {"麵", "乾麵", "湯麵", "炒麵", "米粉", "冬粉", "粄條"}) {
        QStringList tier;
        for (const QString &b : bases)
            tier << b + QString::fromUtf8(form);
        tiers << tier;
    }
    return tiers;
}

QList<QStringList> drinkTiers() {
    const QStringList drinks =
        words("紅茶 綠茶 奶茶 烏龍茶 冬瓜茶 青草茶 檸檬紅茶 百香綠茶 珍珠奶茶 豆漿 米漿 "
              "柳橙汁 西瓜汁 木瓜牛奶 可樂 雪碧 咖啡 拿鐵 梅子綠茶 蜂蜜檸檬");
    QStringList large;
    for (const QString &d : drinks)
        large << QStringLiteral("大杯") + d;
    return {drinks, large};
}

QList<QStringList> snackTiers() {
    return {words("蘿蔔糕 小籠包 煎餃 水餃 鍋貼 蔥油餅 春捲 燒賣 芋頭糕 肉圓 蚵仔煎 臭豆腐 炸豆腐 "
                  "滷蛋 燙青菜"),
            words("涼拌小黃瓜 皮蛋豆腐 地瓜球 雞捲 豆花 芋圓 仙草凍 愛玉 粉粿 碗粿 筒仔米糕 肉粽 "
                  "割包 蛋餅 飯糰")};
}

QList<QStringList> soupTiers() {
    return {
        words("貢丸湯 魚丸湯 蛤蜊湯 餛飩湯 味噌湯 蛋花湯 酸辣湯 玉米濃湯 排骨酥湯 竹筍湯"),
        words(
            "苦瓜排骨湯 金針湯 豬血湯 下水湯 四神湯 紫菜蛋花湯 蘿蔔排骨湯 香菇雞湯 魷魚羹 花枝羹")};
}

QList<QStringList> extraTiers() {
    return {words("加麵 加蛋 餐盒費 加購小菜")};
}

struct DepartmentPlan {
    const char *code;
    const char *name;
    bool listed;
    int typeNo;
    const char *typeName;
    double share;
    int lowPrice;
    int highPrice;
    double popularity;
    QStringList always; // items every demo has, whatever its size
    QList<QStringList> tiers;
};

// The departments and what makes each of them an interesting demo: an item whose name holds
// an apostrophe, a name that two departments share (one item per department in ordersum), an
// item on the menu that never sells, and a department code that no 'KPTYPE' row names.
std::vector<DepartmentPlan> departmentPlans() {
    return {
        {"01", "飯類", true, 1, "飯食", 0.30, 75, 160, 1.0, {}, riceTiers()},
        {"02", "麵類", true, 2, "麵食", 0.25, 65, 150, 1.0, {}, noodleTiers()},
        {"03",
         "飲料",
         true,
         3,
         "飲品",
         0.20,
         25,
         70,
         1.3,
         {QStringLiteral("阿嬤's古早味紅茶")},
         drinkTiers()},
        {"04",
         "點心",
         true,
         4,
         "小吃點心",
         0.13,
         30,
         80,
         0.9,
         {QStringLiteral("紅豆湯")},
         snackTiers()},
        {"05",
         "湯品",
         true,
         5,
         "湯品",
         0.09,
         30,
         70,
         0.8,
         {QStringLiteral("紅豆湯"), QStringLiteral("冬季限定薑母鴨湯")},
         soupTiers()},
        {"09", "加點", false, 6, "加點", 0.03, 5, 20, 0.5, {QStringLiteral("加飯")}, extraTiers()},
    };
}

const QString kNeverSold = QStringLiteral("冬季限定薑母鴨湯");

// How many items each department gets: by share, at least its fixed items, the rest to rice.
std::vector<int> quotas(const std::vector<DepartmentPlan> &plans, int itemCount) {
    std::vector<int> q;
    int used = 0;
    for (const DepartmentPlan &p : plans) {
        const int n = std::max(static_cast<int>(std::floor(p.share * itemCount)),
                               std::max<int>(1, static_cast<int>(p.always.size())));
        q.push_back(n);
        used += n;
    }
    q[0] = std::max(1, q[0] + itemCount - used);
    return q;
}

// The first `count` names of a department: its fixed items, then tier after tier (each tier
// in a seed-given order), then prefixed variants when the pool runs out.
QStringList namesFor(const DepartmentPlan &plan, int count, Rng &rng) {
    QStringList names = plan.always;
    QStringList pool;
    for (const QStringList &tier : plan.tiers) {
        std::vector<QString> shuffled(tier.cbegin(), tier.cend());
        rng.shuffle(shuffled);
        for (const QString &n : shuffled)
            pool << n;
    }
    const QStringList prefixes = words("招牌 特製 經典 加量 精選 升級");
    for (int round = 0; names.size() < count; ++round) {
        for (const QString &base : std::as_const(pool)) {
            if (names.size() >= count)
                break;
            QString name = base;
            if (round > 0)
                name = round <= prefixes.size() ? prefixes.at(round - 1) + base
                                                : base + QString::number(round);
            if (!names.contains(name))
                names << name;
        }
    }
    return names.mid(0, count);
}

int roundedPrice(Rng &rng, int low, int high) {
    return rng.between(low / 5, high / 5) * 5;
}

void addMenu(Catalog &catalog, std::uint64_t seed, int itemCount) {
    const std::vector<DepartmentPlan> plans = departmentPlans();
    const std::vector<int> counts = quotas(plans, itemCount);
    Rng rng = Rng::stream(seed, {1});
    for (std::size_t d = 0; d < plans.size(); ++d) {
        const DepartmentPlan &plan = plans[d];
        catalog.departments.push_back(
            {QLatin1String(plan.code), QString::fromUtf8(plan.name), plan.listed});
        catalog.menuTypes.push_back({plan.typeNo, QString::fromUtf8(plan.typeName)});
        const QStringList names = namesFor(plan, counts[d], rng);
        for (int i = 0; i < names.size(); ++i) {
            Item item;
            item.name = names.at(i);
            item.code =
                QLatin1String(plan.code) + QStringLiteral("%1").arg(i + 1, 3, 10, QLatin1Char('0'));
            item.kpType = QLatin1String(plan.code);
            item.typeNo = plan.typeNo;
            item.itemNo = i + 1;
            item.price = roundedPrice(rng, plan.lowPrice, plan.highPrice);
            if (item.name.startsWith(QStringLiteral("大杯")))
                item.price += 15;
            const double u = rng.uniform();
            item.weight = plan.popularity * (0.5 + 2.0 * u * u); // a few favourites, a long tail
            if (item.name == kNeverSold)
                item.weight = 0;
            catalog.items.push_back(item);
        }
    }
}

QStringList cities() {
    return words("台北 新北 桃園 新竹 台中 彰化 嘉義 台南 高雄 屏東 宜蘭 花蓮 台東 基隆 苗栗 雲林 "
                 "南投 澎湖 金門 馬祖");
}

QStringList roads() {
    return words("中山 中正 民生 民權 忠孝 仁愛 信義 和平 復興 敦化 光復 建國 南京 長安 成功 自由 "
                 "三民 博愛 公園 站前");
}

QString storeName(const QString &city, const QStringList &zoneRoads, int index) {
    QString name = city + zoneRoads.at(index % zoneRoads.size());
    if (index >= zoneRoads.size())
        name += QString::number(index / zoneRoads.size() + 1);
    return name + QStringLiteral("店");
}

void addStores(Catalog &catalog, std::uint64_t seed, int openStores, const QDate &first,
               const QDate &last) {
    Rng rng = Rng::stream(seed, {2});
    const int zoneCount =
        std::clamp(std::max(std::min(3, openStores), (openStores + 7) / 8), 1, 26);
    const QStringList cityNames = cities();
    const QStringList roadNames = roads();
    int compNo = 0;
    auto nextCompNo = [&] { return QStringLiteral("%1").arg(++compNo, 3, 10, QLatin1Char('0')); };
    const qint64 days = first.daysTo(last) + 1;

    for (int z = 0; z < zoneCount; ++z) {
        const QString zone = QStringLiteral("%1").arg(z + 1, 2, 10, QLatin1Char('0'));
        catalog.zones << zone;
        const int inZone = openStores / zoneCount + (z < openStores % zoneCount ? 1 : 0);
        std::vector<QString> zoneRoads(roadNames.cbegin(), roadNames.cend());
        rng.shuffle(zoneRoads);
        std::vector<int> order(static_cast<std::size_t>(inZone));
        for (int j = 0; j < inZone; ++j)
            order[static_cast<std::size_t>(j)] = j + 1;
        rng.shuffle(order);
        const QString city =
            cityNames.at(z % cityNames.size()) +
            (z < cityNames.size() ? QString() : QString::number(z / cityNames.size() + 1));
        for (int j = 0; j < inZone; ++j) {
            Store s;
            s.id = QChar(u'A' + z) + QStringLiteral("%1").arg(j + 1, 2, 10, QLatin1Char('0'));
            s.zone = zone;
            // Two stores of the first zone share a list position: the store ID decides.
            s.listNo = (z == 0 && j == 1) ? order[0] * 10 : order[static_cast<std::size_t>(j)] * 10;
            s.compNo = nextCompNo();
            s.name = storeName(city, QStringList(zoneRoads.cbegin(), zoneRoads.cend()), j);
            s.size = rng.uniform(0.6, 1.5);
            s.openedOn = first;
            catalog.stores.push_back(s);
        }
    }
    // The newest store opened two thirds into the range: no sales before that day.
    if (openStores >= 4)
        catalog.stores.back().openedOn = first.addDays(days * 2 / 3);

    // Closed stores keep their history but sit in zone "XXX", which no list shows.
    const int closed = openStores >= 4 ? 1 + openStores / 25 : 0;
    for (int j = 0; j < closed; ++j) {
        Store s;
        s.id = QStringLiteral("X%1").arg(j + 1, 2, 10, QLatin1Char('0'));
        s.zone = QStringLiteral("XXX");
        s.listNo = j + 1;
        s.compNo = nextCompNo();
        s.name =
            storeName(cityNames.at(j % cityNames.size()), QStringList{QStringLiteral("舊站")}, j) +
            QStringLiteral("(已歇業)");
        s.size = rng.uniform(0.5, 1.0);
        s.openedOn = first;
        s.closedOn = first.addDays(days / 2);
        catalog.stores.push_back(s);
    }
}

// Store visibility: for the demo group some stores are hidden (CFlag "Y"), some rows say "N"
// or nothing, and rows of another group and another application hide nothing from the demo.
void addStoreRights(Catalog &catalog, std::uint64_t seed) {
    Rng rng = Rng::stream(seed, {3});
    std::vector<const Store *> candidates; // open stores that are not the first of their zone
    for (std::size_t i = 1; i < catalog.stores.size(); ++i) {
        const Store &s = catalog.stores[i];
        if (s.zone != QLatin1String("XXX") && s.zone == catalog.stores[i - 1].zone)
            candidates.push_back(&s);
    }
    rng.shuffle(candidates);
    const QString app = QLatin1String(Identity::kApplicationId);
    const QString group = QLatin1String(Identity::kGroupId);
    const char *flags[] = {"Y", "N", "Y", "N", ""};
    const std::size_t rows =
        std::min<std::size_t>(candidates.size(), candidates.size() >= 5 ? 5 : 2);
    std::vector<StoreRightRow> visible;
    for (std::size_t i = 0; i < rows; ++i)
        visible.push_back({candidates[i]->id, app, group, QLatin1String(flags[i])});
    std::sort(visible.begin(), visible.end(),
              [](const StoreRightRow &a, const StoreRightRow &b) { return a.storeId < b.storeId; });
    catalog.storeRights = visible;
    const QString firstStore = catalog.stores.front().id;
    catalog.storeRights.push_back({firstStore, app, QStringLiteral("STAFF"), QStringLiteral("Y")});
    catalog.storeRights.push_back({firstStore, QStringLiteral("YG02"), group, QStringLiteral("Y")});
}

} // namespace

Catalog buildCatalog(std::uint64_t seed, int openStores, int itemCount, const QDate &first,
                     const QDate &last) {
    Catalog catalog;
    addMenu(catalog, seed, itemCount);
    addStores(catalog, seed, openStores, first, last);
    addStoreRights(catalog, seed);
    return catalog;
}

} // namespace krv::demo
