/*
 * Finds the libpq calls the program makes itself, once per process, and reaches libpq's connection
 * behind a Qt PostgreSQL connection. load resolves each name into the LibPq table, and get caches
 * that table. libpqConnection unwraps the handle those calls take.
 */
#include "basADODB/LibPq.h"

#include <QLibrary>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

namespace krv {
namespace {
template <typename F> bool resolve(QLibrary &library, const char *name, F &function) {
    // The untyped address is cast to the field's exact pointer type, and a name not found leaves
    // the field null.
    function = reinterpret_cast<F>(library.resolve(name));
    return function != nullptr;
}

LibPq load() {
    LibPq lib;
#ifdef Q_OS_WIN
    QLibrary library(QStringLiteral("libpq"));
#else
    QLibrary library(QStringLiteral("pq"), 5);
#endif
    // The && chain stops at the first name not found, so the later fields stay null and complete
    // is false. The QLibrary object going out of scope does not unload the library.
    lib.complete =
        resolve(library, "PQprepare", lib.prepare) &&
        resolve(library, "PQdescribePrepared", lib.describePrepared) &&
        resolve(library, "PQexec", lib.exec) && resolve(library, "PQgetResult", lib.getResult) &&
        resolve(library, "PQresultStatus", lib.resultStatus) &&
        resolve(library, "PQresultErrorMessage", lib.resultErrorMessage) &&
        resolve(library, "PQnfields", lib.nfields) && resolve(library, "PQftype", lib.ftype) &&
        resolve(library, "PQclear", lib.clear) &&
        resolve(library, "PQgetCopyData", lib.getCopyData) &&
        resolve(library, "PQfreemem", lib.freemem) &&
        resolve(library, "PQerrorMessage", lib.errorMessage) &&
        resolve(library, "PQparameterStatus", lib.parameterStatus) &&
        resolve(library, "PQgetCancel", lib.getCancel) &&
        resolve(library, "PQcancel", lib.cancel) &&
        resolve(library, "PQfreeCancel", lib.freeCancel) &&
        resolve(library, "PQsetNoticeProcessor", lib.setNoticeProcessor);
    return lib;
}
} // namespace

const LibPq &LibPq::get() {
    static const LibPq lib = load();
    return lib;
}

void *libpqConnection(const QSqlDatabase &db) {
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // PGconn is libpq's name for its struct pg_conn; Qt registers the handle under either.
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    // The variant stores the handle pointer itself, so one dereference of constData yields the
    // PGconn.
    return *static_cast<void *const *>(handle.constData());
}

} // namespace krv
