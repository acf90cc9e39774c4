#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

namespace krv {

struct DateCheck;
struct Session;
class UserInterface;

// Pieces the commands of the command line share.

// Says on the sink what is wrong with the command line and answers its exit status (2).
int wrongCommandLine(UserInterface &ui, const QString &message);
// Reads a command's arguments (the words after the command) with its options; false with the
// reason, in the program's own words, when the command line is wrong. A word that is no option
// is wrong too.
bool parseOptions(QCommandLineParser &parser, const QList<QCommandLineOption> &options,
                  const QStringList &arguments, QString &error);
// "A01,B02" as a list; empty items dropped.
QStringList splitList(const QString &text);
// Those of the stores that the store picker would list for the signed-in user, in no
// particular order.
QStringList listedStores(const Session &session, const QStringList &stores);
// 0 when the store picker would list every one of the stores and none is named twice; else
// says which store is wrong and answers the exit status of a wrong command line.
int refuseUnlistedStores(const Session &session, const QStringList &stores);
// A date given on the command line passes the check of its window field; the text then is
// what the field would hold. A refusal is reported as the field would.
bool checkDateArgument(QString &text, DateCheck (*fieldCheck)(const QString &, const Session &),
                       const Session &session);
// Text on standard output, as it is.
void writeOut(const QString &text);

} // namespace krv
