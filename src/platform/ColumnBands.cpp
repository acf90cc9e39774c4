#include "platform/ColumnBands.h"

#include <algorithm>
#include <numeric>

namespace krv::platform {
namespace {

int widthOf(const std::vector<int> &widths, int first, int last) {
    return std::accumulate(widths.begin() + first, widths.begin() + last + 1, 0);
}

} // namespace

ColumnBands::ColumnBands(const std::vector<int> &widths, BandLabels labels, int room, int wholeRoom)
    : m_room(room) {
    const int count = static_cast<int>(widths.size());
    const int total = std::accumulate(widths.begin(), widths.end(), 0);
    if (count == 0 || total <= std::max(room, wholeRoom)) {
        ColumnBand whole;
        whole.columns.resize(widths.size());
        std::iota(whole.columns.begin(), whole.columns.end(), 0);
        whole.width = total;
        m_bands.push_back(std::move(whole));
        return;
    }
    const int declared = std::clamp(labels.columns, 0, count);
    m_labels = declared;
    m_labelWidth = declared > 0 ? widthOf(widths, 0, declared - 1) : 0;
    if (m_labels == count || m_labelWidth >= room) {
        // Nothing would fit beside them: they take their turn like any other column.
        m_labels = 0;
        m_labelWidth = 0;
    }
    openBand();
    for (int c = m_labels; c < declared; ++c)
        addRun(widths, c, c);
    const int group = std::max(1, labels.group);
    for (int c = declared; c < count; c += group)
        addRun(widths, c, std::min(count, c + group) - 1);
    closeBand();
}

void ColumnBands::openBand() {
    m_current = ColumnBand();
    for (int c = 0; c < m_labels; ++c)
        m_current.columns.push_back(c);
    m_current.width = m_labelWidth;
    m_currentHasBody = false;
}

void ColumnBands::closeBand() {
    if (m_currentHasBody)
        m_bands.push_back(std::move(m_current));
    openBand();
}

void ColumnBands::addRun(const std::vector<int> &widths, int first, int last) {
    const int width = widthOf(widths, first, last);
    if (m_currentHasBody && m_current.width + width > m_room)
        closeBand();
    if (m_current.width + width > m_room) {
        // The run does not fit beside the labels.
        if (last > first && width > m_room) {
            for (int c = first; c <= last; ++c)
                addRun(widths, c, c);
            return;
        }
        // A band of its own, without the labels; cut at the edge only when even that is
        // too narrow for it.
        ColumnBand own;
        for (int c = first; c <= last; ++c)
            own.columns.push_back(c);
        own.width = width;
        own.clipped = width > m_room;
        m_bands.push_back(std::move(own));
        return;
    }
    for (int c = first; c <= last; ++c)
        m_current.columns.push_back(c);
    m_current.width += width;
    m_currentHasBody = true;
}

} // namespace krv::platform
