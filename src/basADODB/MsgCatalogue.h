#pragma once

#include <QString>

namespace krv {

struct Session;

// Opens the message catalogue beside the program ("YGMSG.MDB" or the "YGMSG" key).
bool InitMsgDB(const Session &session);
// The text of an identifier with up to three placeholders filled ("%%1" ... "%%3"); the
// identifier itself when it is not in the catalogue; "" when the catalogue cannot answer.
QString LocalMsg(const QString &msgId, const QString &p1 = {}, const QString &p2 = {},
                 const QString &p3 = {});
QString YGMSG(const QString &msgId, const QString &p1 = {}, const QString &p2 = {},
              const QString &p3 = {});
// The catalogue's path and whether it is open (for the doctor command).
QString catalogueStatus();
void closeMsgDB();

} // namespace krv
