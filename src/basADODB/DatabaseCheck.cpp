/*
 * Decides whether the head office database can be used. For an embedded SQLite file it checks the
 * header against the file size and has the engine read its schema. It then probes each required
 * table with a query that returns no rows. CheckMainDatabase turns a failed check into an error
 * log line and a critical message box, then ends the program with status 3.
 */
#include "basADODB/DatabaseCheck.h"

#include "basADODB/Connection.h"
#include "basADODB/Session.h"
#include "basBase/Errors.h"
#include "basBase/Log.h"
#include "basBase/Secrets.h"
#include "platform/UserInterface.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QtEndian>

namespace krv {
namespace {
const QString kCrLf = QStringLiteral("\r\n");

quint32 bigEndian32(const QByteArray &bytes, int at) {
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

// A SQLite file as its header describes it: what is wrong with it, if anything. An empty file
// is an empty database (its missing tables tell the rest).
QString sqliteFileDamage(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("無法讀取資料庫檔案 ") + path + QStringLiteral(": ") +
               file.errorString();
    const qint64 size = file.size();
    if (size == 0)
        return {};
    const QByteArray header = file.read(100);
    if (header.size() < 100 || !header.startsWith(QByteArray("SQLite format 3\0", 16)))
        return QStringLiteral("檔案不是資料庫 (file is not a database): ") + path;
    // The value 1 is read as 65536. For example, with a page size of 4096 and a valid count of 10
    // pages, the file must hold 40960 bytes, and a 20000-byte file is reported as cut short.
    const quint32 rawPageSize = qFromBigEndian<quint16>(header.constData() + 16);
    const qint64 pageSize = rawPageSize == 1 ? 65536 : rawPageSize;
    // The page count in the header holds only when written by the same change as the counter.
    const bool countValid = bigEndian32(header, 92) == bigEndian32(header, 24);
    const qint64 pages = bigEndian32(header, 28);
    // A page size under 512, a stale count or zero pages skips the size comparison.
    if (pageSize >= 512 && countValid && pages > 0 && size < pages * pageSize)
        return QStringLiteral("資料庫檔案不完整 (database file is cut short): %1, %2 位元組, "
                              "應有 %3 位元組")
            .arg(path)
            .arg(size)
            .arg(pages * pageSize);
    return {};
}

} // namespace

QString DatabaseCheck::summary() const {
    if (!checked)
        return QStringLiteral("not checked (no connection)");
    // Damage is reported ahead of missing tables, since a damaged file stops the check before any
    // table is probed.
    if (!damage.isEmpty())
        return QStringLiteral("damaged: ") + damage;
    if (!missing.isEmpty())
        return QStringLiteral("missing tables: ") + missing.join(QStringLiteral(", "));
    return QStringLiteral("ok");
}

QStringList requiredHeadOfficeTables(const QString &dbType) {
    QStringList tables = {QStringLiteral("ordersum"), QStringLiteral("menuitem"),
                          QStringLiteral("menutype"), QStringLiteral("xxCode"),
                          QStringLiteral("store"),    QStringLiteral("xxPARAM"),
                          QStringLiteral("xxAPLOG"),  QStringLiteral("yg_apsys")};
    // Embedded and Access stores need one extra table.
    if (dbType == u"SQLITE" || dbType == u"ACCESS")
        tables << QStringLiteral("xxNO");
    return tables;
}

DatabaseCheck checkHeadOfficeDatabase(AdoConnection &connection, const QString &dbType) {
    DatabaseCheck check;
    if (!connection.isOpen())
        return check;
    check.checked = true;
    if (connection.isEmbedded()) {
        check.damage = sqliteFileDamage(connection.embeddedFile());
        if (!check.damage.isEmpty())
            return check;
        try {
            // Reading sqlite_master makes the engine parse the schema, which catches damage the
            // header check cannot see. The engine's message becomes the damage text.
            connection.query(SqlText("Select count(*) From sqlite_master")).close();
        } catch (const KrvError &e) {
            check.damage = e.info().description;
            return check;
        }
    }
    for (const QString &table : requiredHeadOfficeTables(dbType)) {
        // "Where 1 = 0" returns no rows but still fails on a missing table. Any failure, whatever
        // its cause, lists the table as missing.
        if (!connection.tryExecute(
                SqlText(QStringLiteral("Select * From ") + table + QStringLiteral(" Where 1 = 0"))))
            check.missing << table;
    }
    return check;
}

void CheckMainDatabase(const Session &session) {
    if (!session.connection || !session.connection->isOpen())
        return;
    const DatabaseCheck check =
        checkHeadOfficeDatabase(*session.connection, session.connection->dialect().dbType);
    if (check.ok())
        return;
    const QString reason = !check.damage.isEmpty() ? check.damage
                                                   : QStringLiteral("缺少資料表: ") +
                                                         check.missing.join(QStringLiteral(", "));
    WriteErrLogSilent(QStringLiteral("CheckMainDatabase"),
                      ErrInfo{errnum::kProviderFailure, reason});
    // Passwords in the connection text are masked before it reaches the screen.
    const QString message = QStringLiteral("總部資料庫無法使用!") + kCrLf +
                            maskPasswords(session.gcnt) + kCrLf + reason;
    session.ui().messageBox(message, kAppTitle, BoxIcon::Critical, BoxButtons::Ok);
    // Ends the program with status 3 after the user closes the box.
    throw ProgramEnd{3};
}

} // namespace krv
