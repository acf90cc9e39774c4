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
        platform::SaveSetting("YG_KIT", "ADOCntStr", "KRV", value);
        QCOMPARE(platform::GetSetting("YG_KIT", "ADOCntStr", "KRV", "default"), value);
        QVERIFY(QFile::exists(site.settings() + "/YG_KIT.ini"));
    }

    void missingValueGivesDefault() {
        test::TempSite site;
        QCOMPARE(platform::GetSetting("KRV", "KRV0402", "chkAutoSave", "0"), QStringLiteral("0"));
        QCOMPARE(platform::GetSetting("SYS", "YG", "APID"), QString());
    }

    // What the suite's main menu writes is plain INI: section [YG], key=value.
    void readsFileWrittenByAnotherProgram() {
        test::TempSite site;
        QFile file(site.settings() + "/SYS.ini");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[YG]\nAPID=KRV\nUserID=\xE7\x8E\x8B\nYGMENUCNTSTR=\"Provider=SQLite;Data "
                   "Source=m.db\"\n");
        file.close();
        QCOMPARE(platform::GetSetting("SYS", "YG", "APID"), QStringLiteral("KRV"));
        QCOMPARE(platform::GetSetting("SYS", "YG", "UserID"), QStringLiteral("王"));
        QCOMPARE(platform::GetSetting("SYS", "YG", "YGMENUCNTSTR"),
                 QStringLiteral("Provider=SQLite;Data Source=m.db"));
    }

    void codepageDefaultsToBig5() {
        qunsetenv("KRV_CODEPAGE");
        QCOMPARE(platform::toAnsi(QStringLiteral("記錄時間")),
                 QByteArray("\xB0\x4F\xBF\xFD\xAE\xC9\xB6\xA1"));
        QCOMPARE(platform::fromAnsi(QByteArray("\xB0\x4F\xBF\xFD")), QStringLiteral("記錄"));
        qputenv("KRV_CODEPAGE", "UTF-8");
        QCOMPARE(platform::toAnsi(QStringLiteral("記")), QStringLiteral("記").toUtf8());
        qunsetenv("KRV_CODEPAGE");
    }

    void secondInstanceSeesLock() {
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

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
