#include "basADODB/Connection.h"
#include "basADODB/StreamedRows.h"
#include "basBase/Errors.h"
#include "common/TestSupport.h"
#include "platform/CellNumbers.h"

#include <QTest>

using namespace krv;

namespace {
// Values that the driver converts in different ways: text with the characters the stream
// escapes, padded text, integers of each width, exact and floating numbers with their special
// values, and NULL in every column.
const QStringList kValueTable = {
    "CREATE TABLE vals (id int, v varchar(40), c char(5), t text, s smallint, i int, b bigint, "
    "n numeric(14,2), u numeric, f float8, r real)",
    "INSERT INTO vals VALUES (1, '牛肉麵', 'ab', 'x', 1, 2, 3, 12.50, 0.1, 0.1, 0.1)",
    "INSERT INTO vals VALUES (2, E'tab\\there', 'A01', E'line\\nend\\r\\n', -32768, -2147483648, "
    "-9223372036854775808, -0.00, -123456789.123456789, -1e300, -3.4e38)",
    "INSERT INTO vals VALUES (3, E'back\\\\slash \\\\N', '', '', 0, 0, 9007199254740993, "
    "999999999999.99, 'NaN', 'Infinity', 'NaN')",
    "INSERT INTO vals VALUES (4, '12abc', ' 7 ', '  3.5e2x', 32767, 2147483647, "
    "9223372036854775807, 0.01, 1e-20, '-Infinity', 1.5)",
    "INSERT INTO vals VALUES (5, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)",
    "INSERT INTO vals VALUES (6, '\\N', 'N', E'\\x01\\x7f', 5, 6, 7, 8, 9, 5e-324, 1e-45)",
};

struct Cells {
    QStringList texts;
    QList<double> numbers;
};

// Every field of the row as text and as a number: a Recordset and a StreamedRow read alike.
template <typename Row> Cells cellsOf(const Row &row) {
    Cells cells;
    for (int i = 0; i < row.fieldCount(); ++i) {
        cells.texts << row.text(i);
        cells.numbers << row.number(i);
    }
    return cells;
}

QList<Cells> readByQuery(AdoConnection &cn, const SqlText &sql) {
    QList<Cells> rows;
    for (Recordset rs = cn.query(sql); !rs.eof(); rs.moveNext())
        rows << cellsOf(rs);
    return rows;
}

// Where a field's bytes appended for a line differ from its text or its number's text.
QStringList appendedMismatches(const StreamedRow &row, qsizetype r) {
    QStringList mismatches;
    for (int i = 0; i < row.fieldCount(); ++i) {
        QByteArray text("<");
        row.appendText(text, i);
        if (text != "<" + row.text(i).toUtf8())
            mismatches << QStringLiteral("row %1 column %2 text: %3").arg(r).arg(i).arg(text);
        QByteArray number("<");
        row.appendNumberText(number, i);
        if (number != "<" + numberText(row.number(i)).toUtf8())
            mismatches << QStringLiteral("row %1 column %2 number: %3").arg(r).arg(i).arg(number);
    }
    return mismatches;
}

// The rows as streamed; every field's appended bytes are checked against its text and number
// on the way.
std::optional<QList<Cells>> readByStream(AdoConnection &cn, const SqlText &sql) {
    QList<Cells> rows;
    QStringList mismatches;
    const bool streamed = streamRows(cn, sql, [&](const StreamedRow &row) {
        mismatches << appendedMismatches(row, rows.size());
        rows << cellsOf(row);
        return true;
    });
    if (!mismatches.isEmpty())
        qWarning("%s", qPrintable(mismatches.join(QLatin1Char('\n'))));
    if (!mismatches.isEmpty())
        return QList<Cells>(); // fails the comparison with the query's rows
    if (!streamed)
        return std::nullopt;
    return rows;
}

void compareRows(const QList<Cells> &got, const QList<Cells> &want) {
    QCOMPARE(got.size(), want.size());
    for (qsizetype r = 0; r < want.size(); ++r) {
        QCOMPARE(got[r].texts, want[r].texts);
        QCOMPARE(got[r].numbers.size(), want[r].numbers.size());
        for (qsizetype c = 0; c < want[r].numbers.size(); ++c)
            QVERIFY2(got[r].numbers[c] == want[r].numbers[c],
                     qPrintable(QStringLiteral("row %1 column %2: %3, not %4")
                                    .arg(r)
                                    .arg(c)
                                    .arg(got[r].numbers[c], 0, 'g', 17)
                                    .arg(want[r].numbers[c], 0, 'g', 17)));
    }
}

std::unique_ptr<AdoConnection> openOn(const test::TestDatabase &db) {
    std::unique_ptr<AdoConnection> cn;
    if (!ConnectADO(db.connectionString(), cn))
        qFatal("connect: %s", qPrintable(cn ? cn->lastError() : QString()));
    return cn;
}

// A statement whose rows come slowly enough to be stopped part way.
const SqlText kManyRows("select x, 'row ' || x from generate_series(1, 200000) x order by x");
} // namespace

class TestStreamedRows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every field reads as the query's field reads: the same text and the same number.
    void readsAsTheQueryReads_data() { KRV_ADD_BACKEND_ROWS(); }
    void readsAsTheQueryReads() {
        QFETCH(QString, backend);
        test::TempSite site;
        test::TestDatabase db(backend, site.root());
        if (!db.isPostgres())
            QSKIP("the stream reads PostgreSQL only");
        db.exec(kValueTable);
        const auto cn = openOn(db);
        const SqlText sql("select v, c, t, s, i, b, n, u, f, r, id from vals order by id ;");
        const std::optional<QList<Cells>> streamed = readByStream(*cn, sql);
        if (backend == u"odbc-pg") {
            QVERIFY(!streamed); // not libpq's connection: the caller queries
            return;
        }
        QVERIFY(streamed);
        const QList<Cells> queried = readByQuery(*cn, sql);
        QCOMPARE(queried.size(), 6);
        compareRows(*streamed, queried);
        QCOMPARE(streamed->at(1).texts.at(0), QStringLiteral("tab\there"));
        QCOMPARE(streamed->at(2).texts.at(0), QStringLiteral("back\\slash \\N"));
        QCOMPARE(streamed->at(4).texts.at(0), QString());
    }

    // Where the stream does not apply it runs nothing and says so; the caller queries.
    void declinesWhatItCannotRead_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("bound");
        QTest::newRow("a date column") << "select id, now() from vals" << QString();
        QTest::newRow("a truth value") << "select id, id > 1 from vals" << QString();
        QTest::newRow("bound values") << "select id from vals where v = "
                                      << "x";
        QTest::newRow("refused by the server") << "select nothing from vals" << QString();
    }
    void declinesWhatItCannotRead() {
        QFETCH(QString, statement);
        QFETCH(QString, bound);
        if (!test::postgresConfigured())
            QSKIP("no PostgreSQL server");
        test::TempSite site;
        test::TestDatabase db(QStringLiteral("qpsql"), site.root());
        db.exec(kValueTable);
        const auto cn = openOn(db);
        SqlText sql(statement);
        if (!bound.isEmpty())
            sql << quoted(bound);
        int rows = 0;
        QVERIFY(!streamRows(*cn, sql, [&](const StreamedRow &) { return ++rows > 0; }));
        QCOMPARE(rows, 0);
        // The connection answers its next statement.
        QCOMPARE(readByQuery(*cn, SqlText("select count(*) from vals")).at(0).texts,
                 QStringList{"6"});
    }

    void declinesSqlite() {
        test::TempSite site;
        test::TestDatabase db(QStringLiteral("sqlite"), site.root());
        db.createStore();
        const auto cn = openOn(db);
        QVERIFY(!streamRows(*cn, SqlText("select checkno from ocheck"),
                            [](const StreamedRow &) { return true; }));
    }

    // A reader that stops part way leaves the connection fit for its next statement.
    void stopsPartWay() {
        if (!test::postgresConfigured())
            QSKIP("no PostgreSQL server");
        test::TempSite site;
        test::TestDatabase db(QStringLiteral("qpsql"), site.root());
        const auto cn = openOn(db);
        for (int round = 0; round < 2; ++round) {
            QStringList seen;
            QVERIFY(streamRows(*cn, kManyRows, [&](const StreamedRow &row) {
                seen << row.text(1);
                return seen.size() < 3;
            }));
            QCOMPARE(seen, (QStringList{"row 1", "row 2", "row 3"}));
        }
        QCOMPARE(readByQuery(*cn, SqlText("select 40 + 2")).at(0).numbers.at(0), 42.0);
    }

    // A statement that fails after its first rows raises with the server's message, and the
    // connection answers its next statement.
    void failureAfterRowsRaises() {
        if (!test::postgresConfigured())
            QSKIP("no PostgreSQL server");
        test::TempSite site;
        test::TestDatabase db(QStringLiteral("qpsql"), site.root());
        const auto cn = openOn(db);
        int rows = 0;
        QString message;
        try {
            streamRows(*cn, SqlText("select 1 / (5000 - x) from generate_series(1, 10000) x"),
                       [&](const StreamedRow &) { return ++rows > 0; });
        } catch (const KrvError &e) {
            message = e.info().description;
        }
        QVERIFY2(message.contains(QLatin1String("division by zero")), qPrintable(message));
        QCOMPARE(readByQuery(*cn, SqlText("select 40 + 2")).at(0).numbers.at(0), 42.0);
    }
};

QTEST_GUILESS_MAIN(TestStreamedRows)
#include "tst_streamedrows.moc"
