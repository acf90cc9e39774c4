#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace krv::platform {

// Holds a lock named by program number and user for as long as it lives; a second start of
// the windowed program finds the lock taken.
class SingleInstance {
public:
    SingleInstance(const QString &programNumber, const QString &userName);
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    bool isFirst() const { return m_first; }

private:
    std::unique_ptr<QLockFile> m_lock;
    bool m_first = false;
};

} // namespace krv::platform
