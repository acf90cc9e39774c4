/*
 * Reads store parameters from the xxPARAM table on the session's main connection and uses them to
 * set up the session. InitKRV fixes yesterday's date in the session's date style, then asks
 * getParamValue for LogoFile. getParamValue binds the parameter id as a value, so SqlText handles
 * the quoting.
 */
#include "basADODB/StoreParams.h"

#include "basADODB/Connection.h"
#include "basADODB/Session.h"
#include "basBase/Dates.h"
#include "basBase/Errors.h"
#include "platform/ProgramInfo.h"

#include <QDate>

namespace krv {

void InitKRV(Session &session) {
    guarded(QStringLiteral("InitKRV"), ErrWriter::box(session.ui()), [&] {
        const QDate yesterday = QDate::currentDate().addDays(-1);
        session.yesterday = DBDateDisp(yesterday, session.dateStyle());
        QString logo;
        // logoFile changes only when the parameter has a value that is not empty; otherwise it
        // keeps its earlier value.
        if (getParamValue(session, QStringLiteral("LogoFile"), logo))
            session.logoFile =
                platform::joinPath(platform::programFolder(), QStringLiteral("\\..\\DAT\\") + logo);
    });
}

bool getParamValue(const Session &session, const QString &paramId, QString &value) {
    bool result = false;
    guarded(QStringLiteral("getParamValue"), ErrWriter::silent(), [&] {
        AdoConnection &cn = session.main();
        SqlText sql;
        sql << "Select * "
            << " from xxPARAM";
        // On PostgreSQL, upper(ParamID) is compared with a value flagged for upper case, so the id
        // matches there regardless of case.
        if (cn.dialect().dbType == u"PG_SQL")
            sql << " WHERE upper(ParamID) = " << quotedUpper(paramId);
        else
            sql << " WHERE ParamID = " << quoted(paramId);
        Recordset rs = cn.query(sql);
        if (!rs.eof()) {
            value = rs.text(QStringLiteral("ParamValue"));
            // A row with an empty ParamValue still overwrites value, but the result stays false.
            result = !value.isEmpty();
        }
        rs.close();
    });
    return result;
}

} // namespace krv
