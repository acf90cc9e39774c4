/*
 * Draws the next running number for a code and key from the main connection's database and writes
 * xxAPLOG rows. The number comes from a stored procedure, a PostgreSQL function or the table xxNO.
 * basADODB_getXXNo picks the route from the dialect and logs a failed draw. getNoMDB advances the
 * xxNO row inside a NumberTransaction and checks that no other draw advanced it meanwhile. Each
 * public function runs its body inside guarded with a silent error writer and sets its result only
 * at the body's end, so a raised error shows as false.
 */
#include "basADODB/SerialNumbers.h"

#include "basADODB/Connection.h"
#include "basADODB/Session.h"
#include "basBase/Dates.h"
#include "basBase/Errors.h"
#include "basBase/Log.h"
#include "platform/ProgramInfo.h"

#include <QDateTime>
#include <QList>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace krv {
namespace {
// The pair's text in log messages: code 'ORD' and key 'A' give 'NoCode:ORD/NoBy:A'.
const QString kNoCode = QStringLiteral("NoCode:");
const QString kNoBy = QStringLiteral("/NoBy:");

QString pairText(const QString &code, const QString &key) {
    return kNoCode + code + kNoBy + key;
}

// A failed draw: one row of the application log; returns its message.
QString logFailedDraw(const Session &session, const QString &prefix, const QString &actionId,
                      const QString &code, const QString &key) {
    // The row is written under this program's number, with the failed route as the action.
    const QString message = prefix + pairText(code, key);
    WriteAPLog(session, platform::programNumber(), actionId, message);
    return message;
}

// Runs a statement and answers how many rows it changed.
int executeCounting(AdoConnection &cn, const SqlText &sql) {
    // Binds the values in order to the ? markers; exec is skipped when prepare failed. getNoMDB
    // uses the count to tell whether its conditional update found the row.
    QSqlQuery query(cn.database());
    bool ok = query.prepare(sql.statement());
    for (const QVariant &v : sql.values())
        query.addBindValue(v);
    ok = ok && query.exec();
    if (!ok)
        raiseError(errnum::kStatementFailure, query.lastError().text().trimmed());
    return query.numRowsAffected();
}

// Another workstation holds the database's write lock (SQLite busy or locked) or the rows a
// statement needs (a server's lock timeout, deadlock or serialization failure).
bool isBusy(const QSqlError &error) {
    static const QStringList codes = {QStringLiteral("5"), QStringLiteral("6"),
                                      QStringLiteral("55P03"), QStringLiteral("40P01"),
                                      QStringLiteral("40001")};
    // Only these native codes, compared as text, count as busy; any other error ends
    // executeWhenFree at once.
    return codes.contains(error.nativeErrorCode());
}

// Runs a statement that must not be lost to a busy database: each attempt waits as long as the
// connection waits for a lock (the draw's own wait), and a busy answer is tried again, up to
// three times a second apart.
void executeWhenFree(AdoConnection &cn, const SqlText &sql) {
    // Three retries make at most four attempts: a busy failure on attempts one to three waits a
    // second and tries again, and the fourth raises.
    constexpr int kRetries = 3;
    for (int retry = 0;; ++retry) {
        QSqlQuery query(cn.database());
        bool ok = query.prepare(sql.statement());
        for (const QVariant &v : sql.values())
            query.addBindValue(v);
        ok = ok && query.exec();
        if (ok)
            return;
        const QSqlError error = query.lastError();
        if (retry >= kRetries || !isBusy(error))
            raiseError(errnum::kStatementFailure, error.text().trimmed());
        Wait(1);
    }
}

// The write transaction around one draw from xxNO. On SQLite it takes the database's write
// lock at once (BEGIN IMMEDIATE), so that a second workstation waits or fails instead of
// reading the same NoNext; elsewhere it is the driver's transaction. Rolled back unless
// committed.
class NumberTransaction {
public:
    explicit NumberTransaction(AdoConnection &cn) : m_cn(cn) {
        if (sqlite()) {
            m_cn.execute(SqlText("BEGIN IMMEDIATE"));
        } else if (!m_cn.database().transaction()) {
            raiseError(errnum::kProviderFailure, m_cn.database().lastError().text().trimmed());
        }
        // Set only once the transaction has begun; a failure to begin raises before this.
        m_open = true;
    }
    ~NumberTransaction() {
        // A draw that leaves getNoMDB's body before commit by a raised error rolls back here,
        // undoing the SQLite write lock and any half-done update or insert; a failing rollback is
        // not passed on.
        if (m_open)
            ignoringErrors([&] {
                if (sqlite())
                    m_cn.tryExecute(SqlText("ROLLBACK"));
                else
                    m_cn.database().rollback();
            });
    }
    NumberTransaction(const NumberTransaction &) = delete;
    NumberTransaction &operator=(const NumberTransaction &) = delete;

    void commit() {
        if (sqlite()) {
            m_cn.execute(SqlText("COMMIT"));
        } else if (!m_cn.database().commit()) {
            raiseError(errnum::kProviderFailure, m_cn.database().lastError().text().trimmed());
        }
        // Cleared only after a successful commit; if the commit raises, the destructor still rolls
        // back.
        m_open = false;
    }

private:
    bool sqlite() const { return m_cn.dialect().dbType == u"SQLITE"; }
    AdoConnection &m_cn;
    bool m_open = false;
};

// The parameters of the stored procedure as the server declares them, in order.
struct ProcedureParameter {
    QString name; // without a leading "@"
    bool output = false;
};

// Reads the procedure's declared parameters from the server's catalogue: user_arguments when
// dbType is 'ORACLE', otherwise sys.parameters. On Oracle 'OUT' and 'IN/OUT' both mean output;
// elsewhere '1' or 'TRUE' does.
QList<ProcedureParameter> procedureParameters(AdoConnection &cn) {
    const bool oracle = cn.dialect().dbType == u"ORACLE";
    const SqlText sql =
        oracle ? SqlText("SELECT argument_name, in_out FROM user_arguments "
                         " WHERE object_name = 'GETNONEXT' AND argument_name IS NOT NULL "
                         " ORDER BY position")
               : SqlText("SELECT name, is_output FROM sys.parameters "
                         " WHERE object_id = OBJECT_ID('getNoNext') ORDER BY parameter_id");
    QList<ProcedureParameter> parameters;
    for (Recordset rs = cn.query(sql); !rs.eof(); rs.moveNext()) {
        QString name = rs.text(0).trimmed();
        // Names with a leading '@' lose it, so both catalogues' names can match 'pNoStr' and
        // 'pNoNext'.
        if (name.startsWith(QLatin1Char('@')))
            name.remove(0, 1);
        const QString direction = rs.text(1).trimmed().toUpper();
        const bool output = oracle ? direction.contains(QLatin1String("OUT"))
                                   : (direction == u"1" || direction == u"TRUE");
        parameters.append({name, output});
    }
    // The first two positions always receive code and key, so fewer than two parameters cannot be
    // called.
    if (parameters.size() < 2)
        raiseError(3265, QStringLiteral("Procedure or function 'getNoNext' has too few "
                                        "parameters"));
    return parameters;
}

// Matched without regard to case, so a catalogue name 'PNOSTR' finds 'pNoStr'; a missing name
// raises, and getNoNext stops before the call.
int indexOfParameter(const QList<ProcedureParameter> &parameters, const QString &name) {
    for (qsizetype i = 0; i < parameters.size(); ++i)
        if (parameters.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    raiseError(3265, QStringLiteral("Item cannot be found in the collection corresponding to the "
                                    "requested name or ordinal: @") +
                         name);
}

bool drawFromFunction(const Session &session, const QString &code, const QString &key,
                      long long &number, QString &numberText, DrawTrace &draw) {
    SqlText sql;
    // getnonext answers one row whose columns are its OUT parameters pnonext and pnonextstr. The
    // statement goes into the trace before it runs, so it is there even when the query raises.
    sql << "Select * From getnonext( " << quoted(code) << ", " << quoted(key) << " )";
    draw.statement = sql.text();
    Recordset rs = session.main().query(sql);
    // A row without a number is no number drawn either.
    if (rs.eof() || rs.value(QStringLiteral("pnonext")).isNull()) {
        draw.failure = logFailedDraw(session, QStringLiteral("編號程序錯誤-"),
                                     QStringLiteral("getNo_PGSQL"), code, key);
        return false;
    }
    number = static_cast<long long>(rs.number(QStringLiteral("pnonext")));
    numberText = rs.text(QStringLiteral("pnonextstr"));
    return true;
}
} // namespace

// Worked cases for key 'A': 7 gives 'A-007', 999 'A-999', 1000 'A1000', 12345 'A12345'. Past 999 a
// number already has four digits, so the width of four adds no zeros.
QString serialNumberText(const QString &key, long long number) {
    if (number <= 999)
        return key + QLatin1Char('-') + QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'));
    return key + QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'));
}

bool basADODB_getXXNo(const Session &session, const QString &code, const QString &key,
                      long long &number, QString &numberText, DrawTrace *draw) {
    bool result = false;
    // Collects the statement and the failure whichever route runs, and is copied out even when the
    // draw failed.
    DrawTrace trace;
    guarded(QStringLiteral("basADODB_getXXNo"), ErrWriter::silent(), [&] {
        // Our SQLite dialect has no stored routines: it keeps its numbers in xxNO like Access,
        // although its current-time function is not "now()".
        const SqlDialect dialect = session.dialect();
        const bool sqlite = dialect.dbType == u"SQLITE";
        // A dialect that is not SQLite and whose current-time function is not 'now()' uses the
        // stored procedure, which records no statement.
        if (!sqlite && dialect.nowFunc != u"now()") {
            if (!getNoNext(session, code, key, numberText, &number)) {
                trace.failure = logFailedDraw(session, QStringLiteral("SQL編號程序錯誤-"),
                                              QStringLiteral("getNoNext"), code, key);
                return;
            }
            result = true;
        } else if (sqlite || dialect.dateQuote != u"'") {
            if (!getNoMDB(session, code, key, number, &numberText, &trace.statement)) {
                trace.failure = logFailedDraw(session, QStringLiteral("編號程序錯誤-"),
                                              QStringLiteral("getNoMDB"), code, key);
                return;
            }
            result = true;
        } else {
            // What is left, 'now()' with dates quoted by "'", calls getnonext, which fills the
            // trace itself.
            result = drawFromFunction(session, code, key, number, numberText, trace);
        }
    });
    if (draw)
        *draw = trace;
    return result;
}

bool getNoNext(const Session &session, const QString &code, const QString &key, QString &numberText,
               long long *number) {
    bool result = false;
    guarded(QStringLiteral("getNoNext"), ErrWriter::silent(), [&] {
        AdoConnection &cn = session.main();
        // Both names are looked up before anything is prepared, so a procedure lacking either is
        // never called.
        const QList<ProcedureParameter> parameters = procedureParameters(cn);
        const int textAt = indexOfParameter(parameters, QStringLiteral("pNoStr"));
        const int numberAt = indexOfParameter(parameters, QStringLiteral("pNoNext"));

        QStringList markers;
        // One marker per declared parameter, so every parameter is bound by position in catalogue
        // order.
        for (qsizetype i = 0; i < parameters.size(); ++i)
            markers << QStringLiteral("?");
        QSqlQuery call(cn.database());
        if (!call.prepare(QStringLiteral("{call getNoNext(") + markers.join(QStringLiteral(", ")) +
                          QStringLiteral(")}")))
            raiseError(errnum::kStatementFailure, call.lastError().text().trimmed());
        for (int i = 0; i < parameters.size(); ++i) {
            // Positions 0 and 1 take code and key whatever they are named.
            if (i == 0 || i == 1) {
                call.bindValue(i, i == 0 ? code : key, QSql::In);
            } else if (i == textAt) {
                // an output text needs room for the answer
                call.bindValue(i, QString(255, QLatin1Char(' ')), QSql::Out);
            } else if (i == numberAt) {
                call.bindValue(i, 0, QSql::Out);
            } else {
                call.bindValue(i, QVariant(), parameters.at(i).output ? QSql::Out : QSql::In);
            }
        }
        if (!call.exec())
            raiseError(errnum::kStatementFailure, call.lastError().text().trimmed());
        // The outputs are read after exec; the number is parsed from the text of @pNoNext, and
        // only when the caller asked for it.
        numberText = call.boundValue(textAt).toString().trimmed();
        if (number)
            *number = static_cast<long long>(leadingNumber(call.boundValue(numberAt).toString()));
        result = true;
    });
    return result;
}

bool getNoMDB(const Session &session, const QString &code, const QString &key, long long &number,
              QString *numberText, QString *statement) {
    bool result = false;
    guarded(QStringLiteral("getNoMDB"), ErrWriter::silent(), [&] {
        AdoConnection &cn = session.main();
        SqlText select;
        select << "Select * From xxNO"
               << " Where NoCode = " << quoted(code) << "   And NoBy = " << quoted(key);
        // Filled before the transaction begins, so the caller has the select even when the draw
        // then fails.
        if (statement)
            *statement = select.text();

        // Opened before the select: on SQLite the write lock is held from reading NoNext to
        // writing it, so two workstations cannot read the same value.
        NumberTransaction transaction(cn);
        const QString now = cn.quoteDate(QDateTime::currentDateTime());
        Recordset rs = cn.query(select);
        long long drawn = 1;
        if (!rs.eof()) {
            drawn = static_cast<long long>(rs.number(QStringLiteral("NoNext")));
            rs.close();
            SqlText update;
            // The row advances only if NoNext still holds the value read: reading 7 writes 8 where
            // NoNext = 7, and the caller gets 7. Any count other than 1 means another draw came
            // between; the raise then rolls this one back.
            update << "Update xxNO Set NoNext = " << QString::number(drawn + 1)
                   << ", UpdDate = " << now << " Where NoCode = " << quoted(code)
                   << "   And NoBy = " << quoted(key)
                   << "   And NoNext = " << QString::number(drawn);
            // Without a lock of the row, someone else's draw in between shows as no row here.
            if (executeCounting(cn, update) != 1)
                raiseError(errnum::kProviderFailure,
                           QStringLiteral("The number was drawn by another user meanwhile"));
        } else {
            // The new row starts at 2 because this draw takes 1.
            rs.close();
            SqlText insert;
            insert << "Insert Into xxNO ( NoCode, NoBy, NoNext, FileDate, UpdDate ) Values ( "
                   << quoted(code) << ", " << quoted(key) << ", 2, " << now << ", " << now << " )";
            cn.execute(insert);
        }
        // number and numberText are set only after the commit, so a failed commit leaves them as
        // they were.
        transaction.commit();
        number = drawn;
        if (numberText)
            *numberText = serialNumberText(key, drawn);
        result = true;
    });
    return result;
}

void WriteAPLog(const Session &session, const QString &progId, const QString &actionId,
                const QString &message) {
    guarded(QStringLiteral("WriteAPLog"), ErrWriter::silent(), [&] {
        AdoConnection &cn = session.main();
        // Cut to 20 characters, the width of LoginWS in xxAPLOG.
        const QString workstation = session.loginWS.left(20);
        SqlText sql;
        // The dialect's current-time function goes in as SQL text, so FileDate is the server's
        // time, not this workstation's.
        sql << "INSERT INTO xxAPLOG ( "
            << " UserID, "
            << " LoginWS, "
            << " ProgID, "
            << " ActionID, "
            << " LogMsg, "
            << " FileDate "
            << " ) VALUES ( " << quoted(session.userID) << ", " << quoted(workstation) << ", "
            << quoted(progId) << ", " << quoted(actionId) << ", " << quoted(message) << ", "
            << cn.dialect().nowFunc << ") ";
        executeWhenFree(cn, sql);
    });
}

} // namespace krv
