#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace krv {

class AdoConnection;

// An index the reports read much faster with and that a database of the suite may lack. The
// program never creates one; doctor names the missing ones with the statement that creates them.
struct AdvisedIndex {
    QString name;
    QString table;
    QStringList columns; // in key order
    QString purpose;
};

// The indexes the department reports profit from.
QList<AdvisedIndex> advisedIndexes();

// The columns of every index of a table, each in key order; none when the catalogue of the
// dialect (its database type) is not one this program reads.
std::optional<QList<QStringList>> tableIndexes(AdoConnection &cn, const QString &dbType,
                                               const QString &table);

// Whether one of the indexes serves as the advised one: it starts with the advised columns in
// their order (names compared without regard to case).
bool isServedBy(const AdvisedIndex &advised, const QList<QStringList> &indexes);

// The statement that creates the index.
QString createIndexSql(const AdvisedIndex &index);

// What doctor says about the advised indexes on the connection: "ok", or each missing index
// with its statement, or that the dialect's catalogue is not read (with the statements).
QString indexAdvice(AdoConnection &cn, const QString &dbType);

} // namespace krv
