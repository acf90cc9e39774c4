/*
 * Answers for the main connection, raising error 91 when none is set, and for its dialect, which
 * comes from the connection only while it is open.
 */
#include "basADODB/Session.h"

#include "basADODB/Connection.h"
#include "basADODB/MsgCatalogue.h"
#include "basBase/Errors.h"

namespace krv {

Session::Session() = default;
Session::Session(UserInterface &ui) : m_ui(&ui) {}
Session::~Session() = default;

AdoConnection &Session::main() const {
    if (!connection)
        raiseError(91, QStringLiteral("Object variable or With block variable not set"));
    return *connection;
}

SqlDialect Session::dialect() const {
    if (connection && connection->isOpen())
        return connection->dialect();
    return {{}, {}, QStringLiteral("'")};
}

} // namespace krv
