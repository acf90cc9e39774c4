/*
 * Qt Test cases for the platform layer: settings saved and read back under a temporary site, INI
 * files written by hand, text converted to and from the code page chosen by KRV_CODEPAGE, and a
 * single-instance lock. Each settings case builds a test::TempSite first, so its files land in
 * that site's settings folder. The code page cases unset the variable on their way out, so later
 * cases see the default.
 */
#include "common/TestSupport.h"
#include "platform/Codepage.h"
#include "platform/SettingsStore.h"
#include "platform/SingleInstance.h"

#include <QFile>
#include <QTest>

using namespace krv;

class TestSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The values hold separators, equals signs and quotes an INI writer could misread, non-ASCII
    // text, and an empty value.
    void roundTrip_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("connection string with ;") << "Provider=SQLite;Data Source=../DAT/HQ.DB";
        QTest::newRow("chinese") << "王小明";
        QTest::newRow("empty") << "";
        QTest::newRow("quotes and equals") << "a=\"b\";c='d'";
    }
    void roundTrip() {
        QFETCH(QString, value);
        test::TempSite site;
        // Arguments are file, section, key: this writes section ADOCntStr, key KRV of YG_KIT.ini,
        // and the value must come back rather than the default.
        platform::SaveSetting("YG_KIT", "ADOCntStr", "KRV", value);
        QCOMPARE(platform::GetSetting("YG_KIT", "ADOCntStr", "KRV", "default"), value);
        QVERIFY(QFile::exists(site.settings() + "/YG_KIT.ini"));
    }

    void missingValueGivesDefault() {
        test::TempSite site;
        // A key never written yields the default passed in, or an empty string when none is given.
        QCOMPARE(platform::GetSetting("KRV", "KRV0402", "chkAutoSave", "0"), QStringLiteral("0"));
        QCOMPARE(platform::GetSetting("SYS", "YG", "APID"), QString());
    }

    // What the suite's main menu writes is plain INI: section [YG], key=value.
    void readsFileWrittenByAnotherProgram() {
        test::TempSite site;
        QFile file(site.settings() + "/SYS.ini");
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Raw bytes stand for a file no Qt writer produced: UTF-8 text, and a quoted value with
        // ';' and '=' that must come back without its quotes.
        file.write("[YG]\nAPID=KRV\nUserID=\xE7\x8E\x8B\nYGMENUCNTSTR=\"Provider=SQLite;Data "
                   "Source=m.db\"\n");
        file.close();
        QCOMPARE(platform::GetSetting("SYS", "YG", "APID"), QStringLiteral("KRV"));
        QCOMPARE(platform::GetSetting("SYS", "YG", "UserID"), QStringLiteral("王"));
        QCOMPARE(platform::GetSetting("SYS", "YG", "YGMENUCNTSTR"),
                 QStringLiteral("Provider=SQLite;Data Source=m.db"));
    }

    void codepageDefaultsToBig5() {
        // With the variable unset the default code page applies: eight bytes for four characters,
        // and back.
        qunsetenv("KRV_CODEPAGE");
        QCOMPARE(platform::toAnsi(QStringLiteral("記錄時間")),
                 QByteArray("\xB0\x4F\xBF\xFD\xAE\xC9\xB6\xA1"));
        QCOMPARE(platform::fromAnsi(QByteArray("\xB0\x4F\xBF\xFD")), QStringLiteral("記錄"));
        qputenv("KRV_CODEPAGE", "UTF-8");
        QCOMPARE(platform::toAnsi(QStringLiteral("記")), QStringLiteral("記").toUtf8());
        // Unset again so the cases after this one start from the default.
        qunsetenv("KRV_CODEPAGE");
    }

    // Windows' table of code page 950, whatever the code page is called: the ETEN characters
    // and the box-drawing marks of row F9 are real characters there, not private-use ones.
    void codepage950AsWindowsMapsIt_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("default") << QByteArray();
        QTest::newRow("cp950") << QByteArray("cp950");
        QTest::newRow("950") << QByteArray("950");
        QTest::newRow("MS950") << QByteArray("MS950");
        QTest::newRow("Big5") << QByteArray("Big5");
        QTest::newRow("windows-950") << QByteArray("windows-950");
    }
    void codepage950AsWindowsMapsIt() {
        QFETCH(QByteArray, name);
        // Each row's name must select the same table, so every alias is checked against the same
        // bytes.
        qputenv("KRV_CODEPAGE", name);
        const QString eten = QStringLiteral("碁銹裏墻恒粧嫺");
        const QByteArray etenBytes = QByteArray::fromHex("f9d6f9d7f9d8f9d9f9daf9dbf9dc");
        QCOMPARE(platform::toAnsi(eten), etenBytes);
        QCOMPARE(platform::fromAnsi(etenBytes), eten);
        // F9DD to F9FE, as Windows (and Python's cp950 table) decode them.
        QByteArray boxBytes;
        // Trail bytes 0xDD to 0xFE give 34 two-byte codes, one for each character of box, in the
        // same order.
        for (int trail = 0xDD; trail <= 0xFE; ++trail)
            boxBytes.append(char(0xF9)).append(char(trail));
        const QString box = QStringLiteral("╔╦╗╠╬╣╚╩╝╒╤╕╞╪╡╘╧╛╓╥╖╟╫╢╙╨╜║═╭╮╰╯▓");
        QCOMPARE(platform::fromAnsi(boxBytes), box);
        // ║ and ═ have a second code in Big5; either comes back as the same character.
        QCOMPARE(platform::fromAnsi(platform::toAnsi(box)), box);
        QCOMPARE(platform::fromAnsi(platform::toAnsi(QStringLiteral("恒春 記錄"))),
                 QStringLiteral("恒春 記錄"));
        qunsetenv("KRV_CODEPAGE");
    }

    void secondInstanceSeesLock() {
        // The lock is keyed by name and user: the same pair is refused while first lives, another
        // user gets its own.
        platform::SingleInstance first(QStringLiteral("KRVTEST"), QStringLiteral("user one"));
        QVERIFY(first.isFirst());
        {
            platform::SingleInstance second(QStringLiteral("KRVTEST"), QStringLiteral("user one"));
            QVERIFY(!second.isFirst());
            platform::SingleInstance otherUser(QStringLiteral("KRVTEST"),
                                               QStringLiteral("user two"));
            QVERIFY(otherUser.isFirst());
        }
    }
};

// Runs without a GUI application object; none of these cases shows a window.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
