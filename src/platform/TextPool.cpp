/*
 * Interns short texts in a set that is searched by QStringView, with no QString built for the
 * lookup, so repeated texts share one buffer.
 */
#include "platform/TextPool.h"

namespace krv::platform {
namespace {
constexpr qsizetype kLongestKept = 24;
constexpr size_t kMostKept = 1 << 16;
} // namespace

QString TextPool::text(QStringView view) {
    if (view.isEmpty())
        return {};
    if (view.size() > kLongestKept)
        return view.toString();
    if (const auto found = m_texts.find(view); found != m_texts.end())
        return *found;
    // At 65536 entries the whole set is dropped, not trimmed.
    if (m_texts.size() >= kMostKept)
        m_texts.clear();
    return *m_texts.insert(view.toString()).first;
}

} // namespace krv::platform
