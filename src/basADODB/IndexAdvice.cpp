/*
 * Compares the indexes a table has with those the reports are advised to have, and sums the result
 * up in one line. indexColumnsSql builds a catalogue query for SQLite or PostgreSQL, and
 * tableIndexes groups its rows into one column list per index. isServedBy matches each advised
 * index against those lists, and indexAdvice joins the outcome with the statements from
 * createIndexSql.
 */
#include "basADODB/IndexAdvice.h"

#include "basADODB/Connection.h"
#include "basBase/Errors.h"

namespace krv {
namespace {
// Index name and column name of every column of every index of the table, by index and in key
// order. An expression column has no name: it stands as "" and so matches no advised column.
SqlText indexColumnsSql(const QString &dbType, const QString &table) {
    if (dbType == u"SQLITE")
        return SqlText() << "SELECT il.name , ii.name FROM pragma_index_list(" << quoted(table)
                         << ") il , pragma_index_info(il.name) ii ORDER BY il.name , ii.seqno";
    // WITH ORDINALITY keeps each key column's position, and lower() matches the table name without
    // regard to case.
    if (dbType == u"PG_SQL")
        return SqlText()
               << "SELECT i.relname , coalesce(a.attname, '') FROM pg_index x "
                  "JOIN pg_class t ON t.oid = x.indrelid JOIN pg_class i ON i.oid = x.indexrelid "
                  "CROSS JOIN LATERAL unnest(x.indkey::int2[]) WITH ORDINALITY AS k(attnum, pos) "
                  "LEFT JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum = k.attnum "
                  "WHERE lower(t.relname) = lower("
               << quoted(table) << ") AND pg_table_is_visible(t.oid) ORDER BY i.relname , k.pos";
    // Any other dialect gets an empty statement, which tableIndexes reads as a catalogue it cannot
    // check.
    return {};
}
} // namespace

QList<AdvisedIndex> advisedIndexes() {
    // A department's sales in each chosen store over the dates are one range of it, and it
    // holds every column the reports read.
    return {{QStringLiteral("ix_ordersum_dept_item"), QStringLiteral("ordersum"),
             QStringList{"KPType", "StoreID", "OPDate", "ItemName", "Qty", "Amt"},
             QStringLiteral("Reports B, C and D read a department's sales in the chosen stores "
                            "over the dates from it alone")}};
}

std::optional<QList<QStringList>> tableIndexes(AdoConnection &cn, const QString &dbType,
                                               const QString &table) {
    const SqlText sql = indexColumnsSql(dbType, table);
    if (sql.statement().isEmpty())
        return std::nullopt;
    QList<QStringList> indexes;
    QString current;
    for (Recordset rs = cn.query(sql); !rs.eof(); rs.moveNext()) {
        const QString index = rs.text(0);
        // Rows come sorted by index name, so a new list starts when the name changes: rows (a,x),
        // (a,y), (b,z) give [[x, y], [z]]. A table without indexes gives an empty list, not none.
        if (indexes.isEmpty() || index != current) {
            indexes.append(QStringList());
            current = index;
        }
        indexes.last() << rs.text(1);
    }
    return indexes;
}

bool isServedBy(const AdvisedIndex &advised, const QList<QStringList> &indexes) {
    for (const QStringList &columns : indexes) {
        // A prefix match: extra trailing columns are allowed, but an index shorter than the advice
        // never serves.
        if (columns.size() < advised.columns.size())
            continue;
        bool served = true;
        for (qsizetype i = 0; served && i < advised.columns.size(); ++i)
            served = columns.at(i).compare(advised.columns.at(i), Qt::CaseInsensitive) == 0;
        if (served)
            return true;
    }
    return false;
}

QString createIndexSql(const AdvisedIndex &index) {
    return QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
        .arg(index.name, index.table, index.columns.join(QStringLiteral(", ")));
}

QString indexAdvice(AdoConnection &cn, const QString &dbType) {
    QStringList missing;
    QStringList statements;
    bool checked = true;
    try {
        for (const AdvisedIndex &advised : advisedIndexes()) {
            const auto indexes = tableIndexes(cn, dbType, advised.table);
            if (!indexes) {
                // One unreadable catalogue makes the whole answer "not checked", even when other
                // indexes were found missing.
                checked = false;
                statements << createIndexSql(advised);
            } else if (!isServedBy(advised, *indexes)) {
                missing << QStringLiteral("missing %1 (%2): %3")
                               .arg(advised.name, advised.purpose, createIndexSql(advised));
            }
        }
    } catch (const KrvError &error) {
        // A failing catalogue query returns its error instead of advice.
        return QStringLiteral("not checked (%1)").arg(error.info().description);
    }
    if (!checked)
        return QStringLiteral("not checked on %1; the reports read faster with: %2")
            .arg(dbType, statements.join(QStringLiteral(" / ")));
    return missing.isEmpty() ? QStringLiteral("ok") : missing.join(QStringLiteral(" / "));
}

} // namespace krv
