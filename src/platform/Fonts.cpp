/*
 * Points the suite's Chinese and Latin font names at installed fonts when the system lacks them,
 * and makes the Ming caption face the application's font.
 */
#include "platform/Fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>

namespace krv::platform {

void installFontSubstitutions() {
    // Read once. Each name is looked up in this list.
    const QStringList installed = QFontDatabase::families();
    auto substitute = [&](const QString &name, const QStringList &candidates) {
        // A name that is installed keeps its own face and gets no substitution.
        if (installed.contains(name))
            return;
        // The candidates are in order of preference: the first one installed wins, and only one
        // substitution is made per name.
        for (const QString &candidate : candidates) {
            if (installed.contains(candidate)) {
                QFont::insertSubstitution(name, candidate);
                return;
            }
        }
    };
    const QStringList ming = {
        QStringLiteral("AR PL UMing TW"), QStringLiteral("AR PL UMing TW MBE"),
        QStringLiteral("Noto Serif CJK TC"), QStringLiteral("Noto Sans CJK TC")};
    // The Kai names fall back to the Ming face when no Kai font is installed.
    const QStringList kai = {QStringLiteral("AR PL UKai TW"), QStringLiteral("AR PL UKai TW MBE"),
                             QStringLiteral("AR PL UMing TW")};
    for (const char *name : {"新細明體", "細明體", "PMingLiU", "MingLiU"})
        substitute(QString::fromUtf8(name), ming);
    for (const char *name : {"標楷體", "DFKai-SB"})
        substitute(QString::fromUtf8(name), kai);
    // The Latin names the windows ask for, with metric-compatible or plain stand-ins.
    substitute(QStringLiteral("Times New Roman"),
               {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")});
    substitute(QStringLiteral("Arial"),
               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    substitute(QStringLiteral("Tahoma"),
               {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
}

void installCaptionFont() {
    // Goes through the substitution above when 細明體 itself is not installed.
    QFont font(QStringLiteral("細明體"));
    font.setPointSizeF(9.0);
    QGuiApplication::setFont(font);
}

} // namespace krv::platform
