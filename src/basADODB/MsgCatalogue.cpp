/*
 * Looks up message texts by identifier in a Jet database through one prepared query, and fills in
 * their placeholders. InitMsgDB creates the session's catalogue, finds its file, opens the
 * connection and prepares the query. text binds an identifier, runs the query and substitutes up
 * to three parameters. LocalMsg and YGMSG go through the session's catalogue, and errors are
 * recorded silently under the caller's tag.
 */
#include "basADODB/MsgCatalogue.h"

#include "basADODB/Connection.h"
#include "basADODB/Session.h"
#include "basBase/Config.h"
#include "basBase/Errors.h"
#include "platform/ProgramInfo.h"
#include "platform/UserInterface.h"

#include <QSqlError>
#include <QSqlQuery>

namespace krv {
namespace {
// Identifiers longer than this are refused before the query runs.
constexpr int kMsgIdSize = 30;

[[noreturn]] void notOpen() {
    raiseError(91, QStringLiteral("Object variable or With block variable not set"));
}

QString lookUp(const Session &session, const QString &tag, const QString &msgId, const QString &p1,
               const QString &p2, const QString &p3) {
    if (session.catalogue)
        return session.catalogue->text(tag, msgId, p1, p2, p3);
    // Without a catalogue the guarded call records error 91 under the tag, and the lookup gives
    // "".
    guarded(tag, ErrWriter::silent(), [] { notOpen(); });
    return {};
}
} // namespace

MsgCatalogue::MsgCatalogue() = default;
MsgCatalogue::~MsgCatalogue() = default;

QString MsgCatalogue::text(const QString &tag, const QString &msgId, const QString &p1,
                           const QString &p2, const QString &p3) const {
    QString result;
    guarded(tag, ErrWriter::silent(), [&] {
        if (!m_command)
            notOpen();
        if (msgId.size() > kMsgIdSize)
            raiseError(errnum::kProviderFailure,
                       QStringLiteral("Parameter object is improperly defined. Inconsistent or "
                                      "incomplete information was provided."));
        m_command->bindValue(0, msgId);
        if (!m_command->exec())
            raiseError(errnum::kStatementFailure, m_command->lastError().text());
        // An identifier not in the table returns itself. finish releases the result so that the
        // prepared query can run again.
        if (!m_command->next()) {
            result = msgId;
            m_command->finish();
            return;
        }
        QString text = m_command->value(QStringLiteral("MsgText")).toString();
        m_command->finish();
        // Each placeholder only when the one before it was given.
        if (!p1.isNull()) {
            text.replace(QStringLiteral("%%1"), p1);
            if (!p2.isNull()) {
                text.replace(QStringLiteral("%%2"), p2);
                if (!p3.isNull())
                    text.replace(QStringLiteral("%%3"), p3);
            }
        }
        result = text;
    });
    return result;
}

bool InitMsgDB(Session &session) {
    bool result = false;
    // Opening again drops the catalogue opened before, whatever comes of it.
    session.catalogue = std::make_unique<MsgCatalogue>();
    MsgCatalogue &cat = *session.catalogue;
    QString fileName = ReadINI(session.iniFile, QStringLiteral("PARAM"), QStringLiteral("YGMSG"));
    if (fileName.isEmpty())
        fileName = QStringLiteral("YGMSG.MDB");
    // The file name is joined to the program folder with a backslash before it.
    cat.m_path = platform::joinPath(platform::programFolder(), QStringLiteral("\\") + fileName);
    if (!IsFileExist(cat.m_path)) {
        cat.m_status = QStringLiteral("missing");
        session.ui().messageBox(QStringLiteral("Error Open MSGDB") + QStringLiteral(":") +
                                    cat.m_path,
                                kAppTitle, BoxIcon::Information, BoxButtons::Ok);
        return false;
    }
    // Set before the attempt, so any failure inside the guarded block leaves "unreadable".
    cat.m_status = QStringLiteral("unreadable");
    guarded(QStringLiteral("InitMsgDB"), ErrWriter::box(session.ui()), [&] {
        cat.m_connection = std::make_unique<AdoConnection>(
            QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;data source=") + cat.m_path +
            QStringLiteral(";"));
        if (!cat.m_connection->open())
            raiseError(errnum::kProviderFailure, cat.m_connection->lastError());
        cat.m_command = std::make_unique<QSqlQuery>(cat.m_connection->database());
        if (!cat.m_command->prepare(QStringLiteral("Select * From Msg Where MsgID = ?")))
            raiseError(errnum::kProviderFailure, cat.m_command->lastError().text());
        cat.m_status = QStringLiteral("ok");
        result = true;
    });
    // Without the prepared query, later lookups fail as not open even when the connection itself
    // opened.
    if (!result)
        cat.m_command.reset();
    return result;
}

QString LocalMsg(const Session &session, const QString &msgId, const QString &p1, const QString &p2,
                 const QString &p3) {
    return lookUp(session, QStringLiteral("LocalMsg"), msgId, p1, p2, p3);
}

QString YGMSG(const Session &session, const QString &msgId, const QString &p1, const QString &p2,
              const QString &p3) {
    return lookUp(session, QStringLiteral("YGMSG"), msgId, p1, p2, p3);
}

QString catalogueStatus(const Session &session) {
    // Without a catalogue the status is a single space.
    return session.catalogue ? session.catalogue->status() : QStringLiteral(" ");
}

void closeMsgDB(Session &session) {
    session.catalogue.reset();
}

} // namespace krv
