#pragma once

#include <QStringList>

namespace krv {

// The tables the program reads and writes, as the demo data and the tests create them. The
// program itself owns no database: the suite's databases hold these tables already.
enum class SchemaDialect { SQLite, PostgreSQL };

// The indexes of ordersum: the demo's own, made for the reports, or only what a database of the
// suite plausibly has (the daily summary by date and by store).
enum class SummaryIndexes { Demo, Plain };

// Head-office sales database: ordersum, menuitem, menutype, xxCode, store, StoreRight,
// xxPARAM, xxNO, xxAPLOG, yg_apsys (and, on PostgreSQL, the function getnonext).
QStringList headOfficeSchema(SchemaDialect dialect, SummaryIndexes indexes = SummaryIndexes::Demo);
// One store's own database: ocheck, orderi.
QStringList storeSchema(SchemaDialect dialect);
// The main-menu database: YG_User, YG_Right.
QStringList menuSchema(SchemaDialect dialect);
// The message catalogue: Msg.
QStringList catalogueSchema();

} // namespace krv
