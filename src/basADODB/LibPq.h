#pragma once

class QSqlDatabase;

namespace krv {

// The few libpq calls the program makes itself, looked up in the library Qt's PostgreSQL driver
// loaded: the program is not linked against libpq, and a site without PostgreSQL never loads it.
// Handles are libpq's own (PGconn, PGresult, PGcancel), passed as opaque pointers.
struct LibPq {
    using Conn = void;
    using Result = void;
    using Cancel = void;
    using NoticeProcessor = void (*)(void *, const char *);
    enum Status { CommandOk = 1, TuplesOk = 2, CopyOut = 3 };

    Result *(*prepare)(Conn *, const char *, const char *, int, const unsigned int *) = nullptr;
    Result *(*describePrepared)(Conn *, const char *) = nullptr;
    Result *(*exec)(Conn *, const char *) = nullptr;
    Result *(*getResult)(Conn *) = nullptr;
    int (*resultStatus)(const Result *) = nullptr;
    char *(*resultErrorMessage)(const Result *) = nullptr;
    int (*nfields)(const Result *) = nullptr;
    unsigned int (*ftype)(const Result *, int) = nullptr;
    void (*clear)(Result *) = nullptr;
    int (*getCopyData)(Conn *, char **, int) = nullptr;
    void (*freemem)(void *) = nullptr;
    char *(*errorMessage)(const Conn *) = nullptr;
    const char *(*parameterStatus)(const Conn *, const char *) = nullptr;
    Cancel *(*getCancel)(Conn *) = nullptr;
    int (*cancel)(Cancel *, char *, int) = nullptr;
    void (*freeCancel)(Cancel *) = nullptr;
    NoticeProcessor (*setNoticeProcessor)(Conn *, NoticeProcessor, void *) = nullptr;
    // False when the library or one of the calls was not found: nothing above may be called.
    bool complete = false;

    // Looked up once, on first use.
    static const LibPq &get();
};

// libpq's connection behind an open Qt connection; null for another driver.
void *libpqConnection(const QSqlDatabase &db);

} // namespace krv
