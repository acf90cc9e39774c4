#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

#include <unordered_set>

namespace krv::platform {

// Short texts that recur by the thousand in a long report (a store's ID, a quantity, an
// item's name), kept once and shared by every holder: a QString copy shares its characters,
// so a line of such cells costs no allocation of its own. Long texts are not kept, and the
// pool forgets everything once it holds too many (what holders share stays shared).
class TextPool {
public:
    QString text(QStringView view);

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(QStringView view) const noexcept { return qHash(view); }
    };
    struct Equal {
        using is_transparent = void;
        bool operator()(QStringView a, QStringView b) const noexcept { return a == b; }
    };
    std::unordered_set<QString, Hash, Equal> m_texts;
};

} // namespace krv::platform
