#pragma once

#include "Bulk.h"
#include "Catalog.h"
#include "Site.h"
#include "basADODB/Schema.h"

#include <memory>

namespace krv::demo {

// Where the generated databases live and how the program is told to reach them.
class Backend {
public:
    virtual ~Backend() = default;
    virtual QString describe() const = 0;
    virtual SchemaDialect dialect() const = 0;
    virtual void removeData() = 0;
    virtual bool dataPresent(const Catalog &catalog) = 0;
    virtual std::unique_ptr<Database> createHeadOffice() = 0;
    virtual std::unique_ptr<Database> openHeadOffice() = 0; // nullptr when there is none
    virtual std::unique_ptr<Database> createMenu() = 0;
    virtual std::unique_ptr<Database> createStore(const QString &compNo) = 0;
    virtual QString headOfficeConnection() const = 0; // without password: it is appended
    virtual QString menuConnection() const = 0;
    virtual QString storeTemplate() const = 0; // holds "[DBNAME]"
    virtual QString password() const = 0;
};

// Embedded SQLite files in DAT, or a PostgreSQL server given as "Host=...;Port=...;Username=...".
std::unique_ptr<Backend> sqliteBackend(const SitePaths &site);
std::unique_ptr<Backend> postgresBackend(const QString &server, const QString &prefix, bool odbc);

} // namespace krv::demo
