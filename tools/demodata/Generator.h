#pragma once

#include <QDate>
#include <QString>
#include <QTextStream>

#include <cstdint>

namespace krv::demo {

struct Options {
    QString site;
    std::uint64_t seed = 402;
    int stores = 12; // open stores; a few closed ones of zone "XXX" come on top
    int days = 92;   // business days, ending with `end`
    int items = 60;  // menu items
    int detailDays =
        -1;    // days with checks in the store databases, counted back from `end`; -1: all
    QDate end; // last business day; default yesterday
    bool force = false;
    bool handoffOnly = false;
    QString calendar; // YGPARAM.INI "Calendar"; empty: "YYYY/MM/DD" unless the file has one
    QString pg;       // PostgreSQL server ("Host=...;Port=...;Username=..."); empty: SQLite
    QString pgPrefix = QStringLiteral("krvdemo");
    bool pgOdbc = false;       // hand the PostgreSQL databases over as ODBC connection strings
    bool plainIndexes = false; // ordersum with only the indexes a suite database plausibly has
};

// Checks the options; the reason when they cannot be used, else "".
QString validate(const Options &options);

// Lays out the site, generates the data when needed and writes the hand-off. Progress and a
// summary go to `out`. Throws GenerationError on failure.
void generate(const Options &options, QTextStream &out);

} // namespace krv::demo
