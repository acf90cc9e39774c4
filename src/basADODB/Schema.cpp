/*
 * Produces the CREATE statements for each database the program uses, as one list of SQL strings
 * per database, in the order they must run: each CREATE INDEX follows the CREATE TABLE it indexes.
 * The dialect only chooses the column types for dates and amounts, and on PostgreSQL adds the
 * function getnonext. The head office's list also varies its ordersum indexes by SummaryIndexes.
 * Nothing here runs the statements; the caller executes them on its own connection.
 */
#include "basADODB/Schema.h"

namespace krv {
namespace {
// Dates are ISO text on SQLite (the form a connection's quoteDate writes there) and timestamps
// elsewhere.
QString dateType(SchemaDialect d) {
    return d == SchemaDialect::SQLite ? QStringLiteral("TEXT") : QStringLiteral("timestamp");
}
QString numberType(SchemaDialect d) {
    // Elsewhere amounts are fourteen digits with two after the point, so the largest is
    // 999999999999.99; SQLite keeps them as floating point.
    return d == SchemaDialect::SQLite ? QStringLiteral("REAL") : QStringLiteral("numeric(14,2)");
}
} // namespace

QStringList headOfficeSchema(SchemaDialect d, SummaryIndexes indexes) {
    const QString date = dateType(d);
    const QString number = numberType(d);
    // %1 takes the date type and %2 the number type, which Qty and Amt share. The store-and-date
    // index is made whichever index set is asked for.
    QStringList ddl = {
        QStringLiteral("CREATE TABLE ordersum (OPDate %1 NOT NULL, StoreID varchar(10) NOT NULL, "
                       "KPType varchar(10), ItemName varchar(60) NOT NULL, Qty %2, Amt %2)")
            .arg(date, number),
        QStringLiteral("CREATE INDEX ix_ordersum_store_date ON ordersum (StoreID, OPDate)"),
    };
    // Plain adds only the index by date, so together with the common index ordersum can be
    // searched by date or by store and date.
    if (indexes == SummaryIndexes::Plain) {
        ddl << QStringLiteral("CREATE INDEX ix_ordersum_date ON ordersum (OPDate)");
    } else {
        // Demo adds indexes led by item and by department instead of the one by date.
        ddl << QStringLiteral(
                   "CREATE INDEX ix_ordersum_item ON ordersum (ItemName, StoreID, OPDate)")
            << QStringLiteral("CREATE INDEX ix_ordersum_dept ON ordersum (KPType, OPDate, StoreID)")
            // The department reports read their sums from it alone (advisedIndexes()).
            << QStringLiteral("CREATE INDEX ix_ordersum_dept_item ON ordersum (KPType, StoreID, "
                              "OPDate, ItemName, Qty, Amt)");
    }
    ddl << QStringList{
        QStringLiteral("CREATE TABLE menutype (TypeNo integer PRIMARY KEY, TypeName varchar(40), "
                       "Remark varchar(100))"),
        QStringLiteral(
            "CREATE TABLE menuitem (ItemNo integer, ItemName varchar(60), ItemCode varchar(20), "
            "KPtype varchar(10), ImgFile varchar(100), Remark varchar(100), TypeNo integer)"),
        QStringLiteral("CREATE INDEX ix_menuitem_type ON menuitem (TypeNo, ItemNo)"),
        QStringLiteral(
            "CREATE TABLE xxCode (CodeType varchar(10), Code varchar(10), Dscp varchar(40), "
            "PRIMARY KEY (CodeType, Code))"),
        QStringLiteral("CREATE TABLE store (StoreID varchar(10) PRIMARY KEY, ZoneNo varchar(10), "
                       "listno integer, CompNo varchar(10))"),
        QStringLiteral(
            "CREATE TABLE StoreRight (storeid varchar(10), apid varchar(10), GrpID varchar(20), "
            "CFlag varchar(1))"),
        QStringLiteral(
            "CREATE TABLE xxPARAM (ParamID varchar(30) PRIMARY KEY, ParamValue varchar(255))"),
        QStringLiteral("CREATE TABLE xxNO (NoCode varchar(20), NoBy varchar(20), NoNext integer, "
                       "FileDate %1, UpdDate %1, PRIMARY KEY (NoCode, NoBy))")
            .arg(date),
        QStringLiteral(
            "CREATE TABLE xxAPLOG (UserID varchar(20), LoginWS varchar(20), ProgID varchar(20), "
            "ActionID varchar(20), LogMsg varchar(255), FileDate %1)")
            .arg(date),
        QStringLiteral(
            "CREATE TABLE yg_apsys (apid varchar(10), adocntstr varchar(255), dbpwd varchar(50))"),
    };
    // getnonext advances the pair's row and returns the value before the increment; with no row it
    // inserts NoNext 2 and returns 1. Its text follows serialNumberText: for key 'A', 7 gives
    // 'A-007' and 1000 gives 'A1000'.
    if (d == SchemaDialect::PostgreSQL) {
        ddl << QStringLiteral(
            "CREATE FUNCTION getnonext(pcode varchar, pby varchar, OUT pnonext integer, "
            "OUT pnonextstr varchar) AS $$ BEGIN "
            "UPDATE xxNO SET NoNext = NoNext + 1, UpdDate = now() WHERE NoCode = pcode AND NoBy = "
            "pby "
            "RETURNING NoNext - 1 INTO pnonext; "
            "IF NOT FOUND THEN INSERT INTO xxNO VALUES (pcode, pby, 2, now(), now()); pnonext := "
            "1; END IF; "
            "pnonextstr := pby || CASE WHEN pnonext <= 999 THEN '-' || lpad(pnonext::text, 3, "
            "'0') ELSE pnonext::text END; "
            "END; $$ LANGUAGE plpgsql");
    }
    return ddl;
}

// Same date and number types as the head office; orderi's Qty, price and Amt all take the number
// type.
QStringList storeSchema(SchemaDialect d) {
    const QString date = dateType(d);
    const QString number = numberType(d);
    return {
        QStringLiteral("CREATE TABLE ocheck (checkno varchar(20) PRIMARY KEY, shiftID varchar(10), "
                       "CheckAmt %2, delmark varchar(1), opdate %1)")
            .arg(date, number),
        QStringLiteral("CREATE INDEX ix_ocheck_date ON ocheck (opdate)"),
        QStringLiteral(
            "CREATE TABLE orderi (refcheckno varchar(20), rno integer, ItemName varchar(60), "
            "TypeNo varchar(10), Qty %1, price %1, Amt %1, ServType varchar(10))")
            .arg(number),
        QStringLiteral("CREATE INDEX ix_orderi_check ON orderi (refcheckno, rno)"),
    };
}

// The dialect is not used: the menu's tables have no date or amount columns.
QStringList menuSchema(SchemaDialect) {
    return {
        QStringLiteral(
            "CREATE TABLE YG_User (UserID varchar(20) PRIMARY KEY, UserName varchar(40))"),
        QStringLiteral(
            "CREATE TABLE YG_Right (GrpID varchar(20), APID varchar(10), ProgID varchar(20), "
            "RFlag varchar(1), AFlag varchar(1), DFlag varchar(1), UFlag varchar(1), "
            "QFlag varchar(1), PFlag varchar(1), PRIMARY KEY (GrpID, APID, ProgID))"),
    };
}

QStringList catalogueSchema() {
    return {
        QStringLiteral("CREATE TABLE Msg (MsgID varchar(30) PRIMARY KEY, MsgText varchar(255))")};
}

} // namespace krv
