/*
 * Lays out a demo site's files under one root folder. The files are the configuration INI in the
 * legacy code page, a SQLite message catalogue, a logo PNG drawn at run time, and the values
 * handed over in the settings store. SitePaths derives the bin, DAT, LOG and Report folders from
 * the root. create() must run before the writers, because they write straight into bin and DAT
 * without making folders. Every failure to create or write becomes a GenerationError that carries
 * the path. writeHandOff stores the password only in the form that scrambled() returns.
 */
#include "Site.h"

#include "Bulk.h"
#include "basADODB/Dialect.h"
#include "basADODB/Schema.h"
#include "platform/Codepage.h"
#include "platform/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace krv::demo {
namespace {
// scrambled() passes this fixed key to Encrypt. Every stored scrambled password depends on it.
const QString kScrambleKey = QStringLiteral("MQ_ZEV");

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    // A short write fails just like a failed open. Truncate replaces any earlier file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw GenerationError(QStringLiteral("cannot write ") + path + QStringLiteral(": ") +
                              file.errorString());
}
} // namespace

// A relative root is resolved against the current folder once, here. Every derived path is
// therefore absolute.
SitePaths::SitePaths(const QString &rootFolder)
    : root(QDir(rootFolder).absolutePath()), bin(root + QStringLiteral("/bin")),
      dat(root + QStringLiteral("/DAT")), log(root + QStringLiteral("/LOG")),
      report(root + QStringLiteral("/Report")) {}

void SitePaths::create() const {
    // mkpath also makes the missing parent folders, and it succeeds when the folder already
    // exists.
    for (const QString &folder : {bin, dat, log, report})
        if (!QDir().mkpath(folder))
            throw GenerationError(QStringLiteral("cannot create the folder ") + folder);
}

void writeConfiguration(const SitePaths &site, const QString &calendar) {
    // The fallback path is relative. From the bin folder, "../DAT/" reaches the sibling DAT
    // folder.
    const QStringList lines = {
        QStringLiteral("[PARAM]"),
        QStringLiteral("CustName=") + QString::fromUtf8(kCustName),
        QStringLiteral("Calendar=") + calendar,
        QStringLiteral("DateSep=/"),
        // The store parameter of the same name names the picture again; this is the fallback.
        QStringLiteral("LogoFile=../DAT/") + QLatin1String(kLogoFile),
        QStringLiteral("AmtFmt=#,##0"),
    };
    // Lines are joined with CRLF, including one after the last line, and then converted with
    // toAnsi.
    writeFile(site.dat + QStringLiteral("/YGPARAM.INI"),
              platform::toAnsi(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
}

void writeMessageCatalogue(const SitePaths &site) {
    const QList<QPair<const char *, const char *>> messages = {
        {"ProgStopRun", "程式即將結束執行, 如有疑問請洽系統管理人員!"},
        {"ErrorDate", "日期錯誤, 請重新輸入!"},
        {"Connect_YGMENU_Fail", "無法連接主選單資料庫, 請檢查網路或洽系統管理人員!"},
        {"ErrorNoUserRec", "查無此使用者資料!"},
        {"ErrorNoRightRec", "您所屬的群組沒有本程式的權限設定!"},
        {"ErrorNoRunRight", "您沒有執行本程式的權限!"},
        {"ErrorNoData", "查無資料!"},
        {"ConfirmDelete", "確定要刪除 %%1 嗎?"},
    };
    // The catalogue goes into bin, the program folder, not DAT.
    const auto db = Database::createSqlite(site.bin + QStringLiteral("/YGMSG.MDB"));
    db->exec(catalogueSchema());
    // Each message is bound as parameters. The id is read as Latin-1 and the text as UTF-8.
    for (const auto &[id, text] : messages)
        db->exec(QStringLiteral("INSERT INTO Msg (MsgID, MsgText) VALUES (?, ?)"),
                 {QString::fromLatin1(id), QString::fromUtf8(text)});
}

void drawLogo(const SitePaths &site) {
    // The company seal, drawn finely and stored at 400 dots per inch: the reports draw a logo
    // at its own size, and this one fits left of the title (about 0.45 inch across).
    QImage image(180, 180, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // 15748 dots per metre × 0.0254 ≈ 400 dpi. So 180 pixels print at 0.45 inch.
    constexpr int kDotsPerMeter = 15748; // 400 dpi
    image.setDotsPerMeterX(kDotsPerMeter);
    image.setDotsPerMeterY(kDotsPerMeter);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QColor red(0xb2, 0x1e, 0x23);
        const QColor gold(0xd4, 0xa0, 0x17);
        p.setPen(QPen(gold, 8));
        p.setBrush(red);
        // The pen of width 8 is centred on the ellipse edge, so it reaches from 2 to 178 and stays
        // inside the 180-pixel image.
        p.drawEllipse(QRectF(6, 6, 168, 168));
        QFont seal(QStringLiteral("AR PL UKai TW"));
        seal.setPixelSize(110);
        seal.setBold(true);
        p.setFont(seal);
        p.setPen(Qt::white);
        p.drawText(QRectF(6, 6, 168, 168), Qt::AlignCenter, QStringLiteral("龍"));
    }
    const QString path = site.dat + QLatin1Char('/') + QLatin1String(kLogoFile);
    if (!image.save(path, "PNG"))
        throw GenerationError(QStringLiteral("cannot write ") + path);
}

QString scrambled(const QString &password) {
    return Encrypt(password, kScrambleKey);
}

void writeHandOff(const HandOff &h) {
    using platform::SaveSetting;
    const QString sys = QStringLiteral("SYS");
    const QString yg = QStringLiteral("YG");
    // APID is written under the same id that the next two entries are filed under.
    SaveSetting(sys, yg, QStringLiteral("APID"), h.applicationId);
    SaveSetting(QStringLiteral("YG_KIT"), QStringLiteral("ADOCntStr"), h.applicationId,
                h.connectionString);
    // Only the scrambled form of the password is stored.
    SaveSetting(QStringLiteral("YG_KIT"), QStringLiteral("DBPWD"), h.applicationId,
                scrambled(h.password));
    SaveSetting(sys, yg, QStringLiteral("YGMENUCNTSTR"), h.menuConnectionString);
    SaveSetting(sys, yg, QStringLiteral("GrpID"), h.groupId);
    SaveSetting(sys, yg, QStringLiteral("UserID"), h.userId);
}

} // namespace krv::demo
