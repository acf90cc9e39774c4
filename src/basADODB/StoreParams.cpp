#include "basADODB/StoreParams.h"

#include "basADODB/Connection.h"
#include "basBase/Dates.h"
#include "basBase/Errors.h"
#include "basBase/Globals.h"
#include "platform/ProgramInfo.h"

#include <QDate>

namespace krv {

void InitKRV() {
    guarded(QStringLiteral("InitKRV"), ErrWriter::Box, [] {
        const QDate yesterday = QDate::currentDate().addDays(-1);
        g.gYesterday = DBDateDisp(yesterday);
        QString logo;
        if (getParamValue(QStringLiteral("LogoFile"), logo))
            g.gLogoFile =
                platform::joinPath(platform::programFolder(), QStringLiteral("\\..\\DAT\\") + logo);
    });
}

bool getParamValue(const QString &paramId, QString &value) {
    bool result = false;
    guarded(QStringLiteral("getParamValue"), ErrWriter::Silent, [&] {
        SqlText sql;
        sql << "Select * "
            << " from xxPARAM";
        if (g.gDBType == u"PG_SQL")
            sql << " WHERE upper(ParamID) = " << quotedUpper(paramId);
        else
            sql << " WHERE ParamID = " << quoted(paramId);
        Recordset rs = mainConnection().query(sql);
        if (!rs.eof()) {
            value = rs.text(QStringLiteral("ParamValue"));
            result = !value.isEmpty();
        }
        rs.close();
    });
    return result;
}

} // namespace krv
