#include "fmKRV0402/DeptReports.h"

#include "basADODB/Dialect.h"
#include "basBase/Dates.h"
#include "basBase/Errors.h"
#include "basBase/Log.h"
#include "platform/Grid.h"

namespace krv {

int fmKRV0402_FindFGCol(const platform::Grid &grid, const QString &key, int row) {
    int found = -1;
    guarded(QStringLiteral("fmKRV0402_FindFGCol"), ErrWriter::Box, [&] {
        if (grid.cols() == 0)
            return;
        const QString wanted = key.toUpper();
        for (int c = 0; c < grid.cols(); ++c) {
            if (grid.cell(row, c).toUpper() == wanted) {
                found = c;
                return;
            }
        }
    });
    return found;
}

QString storeHeaderList(const QStringList &stores) {
    QStringList quotedStores;
    for (const QString &store : stores)
        quotedStores << QuotStr(store);
    return quotedStores.join(QLatin1Char(',')).remove(QLatin1Char('\''));
}

QList<Department> chosenDepartments(const DeptReportInputs &inputs) {
    QList<Department> chosen;
    for (const Department &d : inputs.departments)
        if (inputs.selectAllDepts || d.selected)
            chosen << d;
    return chosen;
}

bool checkReportDates(const DeptReportInputs &inputs, QString &dateB, QString &dateE) {
    dateB = DBDateSave(inputs.dateBText);
    dateE = DBDateSave(inputs.dateEText);
    if (dateB.isEmpty() || dateE.isEmpty()) {
        DispElaMsg(QStringLiteral("請輸入統計日期"));
        return false;
    }
    // The storage forms compare as dates: both are "YYYY/MM/DD" (or "YYYY-MM-DD").
    if (toDateValue(dateB) > toDateValue(dateE)) {
        DispElaMsg(QStringLiteral("統計日期輸入錯誤"));
        return false;
    }
    return true;
}

} // namespace krv
