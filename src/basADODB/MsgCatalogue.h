#pragma once

#include <QString>

#include <memory>

class QSqlQuery;

namespace krv {

class AdoConnection;
struct Session;

// The message catalogue beside the program: the texts of the suite's messages by identifier.
// The session of a run owns it from start-up on; it closes with the session.
class MsgCatalogue {
public:
    MsgCatalogue();
    ~MsgCatalogue();
    MsgCatalogue(const MsgCatalogue &) = delete;
    MsgCatalogue &operator=(const MsgCatalogue &) = delete;

    // The text of an identifier with up to three placeholders filled ("%%1" ... "%%3"); the
    // identifier itself when it is not in the catalogue; "" (and an error record with the tag)
    // when the catalogue cannot answer.
    QString text(const QString &tag, const QString &msgId, const QString &p1, const QString &p2,
                 const QString &p3) const;
    // The catalogue's path and whether it is open ("ok", "missing", "unreadable").
    QString status() const { return m_path + QStringLiteral(" ") + m_status; }

private:
    friend bool InitMsgDB(Session &session);
    QString m_path;
    QString m_status;
    std::unique_ptr<AdoConnection> m_connection;
    std::unique_ptr<QSqlQuery> m_command;
};

// Opens the session's message catalogue beside the program ("YGMSG.MDB" or the "YGMSG" key);
// a failure is shown on the session's sink.
bool InitMsgDB(Session &session);
// The session's catalogue: see MsgCatalogue::text (without an opened catalogue: "").
QString LocalMsg(const Session &session, const QString &msgId, const QString &p1 = {},
                 const QString &p2 = {}, const QString &p3 = {});
QString YGMSG(const Session &session, const QString &msgId, const QString &p1 = {},
              const QString &p2 = {}, const QString &p3 = {});
// The catalogue's path and whether it is open (for the doctor command).
QString catalogueStatus(const Session &session);
void closeMsgDB(Session &session);

} // namespace krv
