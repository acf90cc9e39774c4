#pragma once

#include "platform/UserInterface.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <deque>
#include <memory>

namespace krv::test {

// Records everything the program tells the user and answers from a script (default: the
// default button). Installed for as long as it lives.
class RecordingUi : public UserInterface {
public:
    struct Box {
        QString text;
        QString caption;
        BoxIcon icon;
        BoxButtons buttons;
    };
    RecordingUi();
    ~RecordingUi() override;

    BoxAnswer messageBox(const QString &text, const QString &caption, BoxIcon icon,
                         BoxButtons buttons) override;
    bool confirm(const SureRequest &request) override;
    void popup(const QString &text, int seconds) override;
    void setStatusText(const QString &text) override;
    void setStatusFlood(int percent) override { floods.append(percent); }
    void beep() override { ++beeps; }
    void setBusy(bool busy) override { busyNow = busy; }
    void processEvents() override { ++eventPasses; }
    void holdStatus(int milliseconds) override { holds.append(milliseconds); }

    QList<Box> boxes;
    QList<SureRequest> confirms;
    QStringList popups;
    QStringList statuses;
    QList<int> floods;
    QList<int> holds; // status-line pauses, in milliseconds (not waited)
    int beeps = 0;
    int eventPasses = 0;
    bool busyNow = false;
    std::deque<BoxAnswer> answers; // for Yes/No boxes, taken in order

private:
    UserInterface *m_previous = nullptr;
};

// A program site in a temporary folder: bin/ (the program folder), DAT/, LOG/, Report/ and
// a settings folder of its own. Globals are reset; the program number is KRV0402.
class TempSite {
public:
    TempSite();
    ~TempSite();
    QString root() const { return m_dir.path(); }
    QString bin() const { return m_dir.path() + QStringLiteral("/bin"); }
    QString dat() const { return m_dir.path() + QStringLiteral("/DAT"); }
    QString log() const { return m_dir.path() + QStringLiteral("/LOG"); }
    QString report() const { return m_dir.path() + QStringLiteral("/Report"); }
    QString settings() const { return m_dir.path() + QStringLiteral("/settings"); }
    // Writes DAT/YGPARAM.INI in the legacy code page ("key=value" lines of section PARAM).
    void writeIni(const QStringList &paramLines) const;
    // Reads a legacy-code-page file of the site as text ("" when missing).
    QString readAnsi(const QString &path) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldSettingsDir;
};

// A database for one test on one backend: a SQLite file, or a fresh PostgreSQL database
// reached through QPSQL or through ODBC. Dropped when it goes.
class TestDatabase {
public:
    TestDatabase(const QString &backend, const QString &folder);
    ~TestDatabase();
    // The ADO-style connection string the program would be handed for this database.
    QString connectionString() const { return m_connectionString; }
    QString backend() const { return m_backend; }
    bool isPostgres() const { return m_backend != QLatin1String("sqlite"); }
    // Runs statements one by one; fails the test (with the database's message) on an error.
    void exec(const QStringList &statements) const;
    void exec(const QString &statement) const { exec(QStringList{statement}); }
    // Creates the tables of the head office / store / main-menu database.
    void createHeadOffice() const;
    void createStore() const;
    void createMenu() const;

private:
    QString m_backend;
    QString m_connectionString;
    QString m_pgName;
};

// The backends configured for this run: "sqlite" always; "qpsql" and "odbc-pg" when a
// PostgreSQL test server is given (KRV_TEST_PG_HOST/PORT/USER, started by scripts/test).
QStringList configuredBackends();
bool postgresConfigured();

// Opens the shared main connection gCn on the database and fixes the dialect, as start-up does;
// a failure fails the test with the database's message.
void openMainConnection(const QString &connectionString);

// Writes a SQLite message catalogue with the given (id, text) pairs.
void writeCatalogue(const QString &path, const QList<QPair<QString, QString>> &messages);

} // namespace krv::test

// QFETCH-friendly helper: one data row per configured backend.
#define KRV_ADD_BACKEND_ROWS()                                                                     \
    do {                                                                                           \
        QTest::addColumn<QString>("backend");                                                      \
        for (const QString &b : krv::test::configuredBackends())                                   \
            QTest::newRow(qPrintable(b)) << b;                                                     \
    } while (false)
