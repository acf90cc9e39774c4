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
constexpr int kMsgIdSize = 30;

struct Catalogue {
    QString path;
    QString status;
    std::unique_ptr<AdoConnection> connection;
    std::unique_ptr<QSqlQuery> command;
};
Catalogue &catalogue() {
    static Catalogue instance;
    return instance;
}

QString lookUp(const QString &tag, const QString &msgId, const QString &p1, const QString &p2,
               const QString &p3) {
    QString result;
    guarded(tag, ErrWriter::Silent, [&] {
        Catalogue &cat = catalogue();
        if (!cat.command)
            raiseError(91, QStringLiteral("Object variable or With block variable not set"));
        if (msgId.size() > kMsgIdSize)
            raiseError(errnum::kProviderFailure,
                       QStringLiteral("Parameter object is improperly defined. Inconsistent or "
                                      "incomplete information was provided."));
        cat.command->bindValue(0, msgId);
        if (!cat.command->exec())
            raiseError(errnum::kStatementFailure, cat.command->lastError().text());
        if (!cat.command->next()) {
            result = msgId;
            cat.command->finish();
            return;
        }
        QString text = cat.command->value(QStringLiteral("MsgText")).toString();
        cat.command->finish();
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
} // namespace

bool InitMsgDB(const Session &session) {
    bool result = false;
    Catalogue &cat = catalogue();
    cat.command.reset();
    cat.connection.reset();
    QString fileName = ReadINI(session.iniFile, QStringLiteral("PARAM"), QStringLiteral("YGMSG"));
    if (fileName.isEmpty())
        fileName = QStringLiteral("YGMSG.MDB");
    cat.path = platform::joinPath(platform::programFolder(), QStringLiteral("\\") + fileName);
    if (!IsFileExist(cat.path)) {
        cat.status = QStringLiteral("missing");
        ui().messageBox(QStringLiteral("Error Open MSGDB") + QStringLiteral(":") + cat.path,
                        kAppTitle, BoxIcon::Information, BoxButtons::Ok);
        return false;
    }
    cat.status = QStringLiteral("unreadable");
    guarded(QStringLiteral("InitMsgDB"), ErrWriter::Box, [&] {
        cat.connection = std::make_unique<AdoConnection>(
            QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;data source=") + cat.path +
            QStringLiteral(";"));
        if (!cat.connection->open())
            raiseError(errnum::kProviderFailure, cat.connection->lastError());
        cat.command = std::make_unique<QSqlQuery>(cat.connection->database());
        if (!cat.command->prepare(QStringLiteral("Select * From Msg Where MsgID = ?")))
            raiseError(errnum::kProviderFailure, cat.command->lastError().text());
        cat.status = QStringLiteral("ok");
        result = true;
    });
    if (!result)
        cat.command.reset();
    return result;
}

QString LocalMsg(const QString &msgId, const QString &p1, const QString &p2, const QString &p3) {
    return lookUp(QStringLiteral("LocalMsg"), msgId, p1, p2, p3);
}

QString YGMSG(const QString &msgId, const QString &p1, const QString &p2, const QString &p3) {
    return lookUp(QStringLiteral("YGMSG"), msgId, p1, p2, p3);
}

QString catalogueStatus() {
    return catalogue().path + QStringLiteral(" ") + catalogue().status;
}

void closeMsgDB() {
    catalogue().command.reset();
    catalogue().connection.reset();
    catalogue().status.clear();
}

} // namespace krv
