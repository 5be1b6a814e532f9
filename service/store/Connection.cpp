/*
 * Picks the store behind a location string: one with a PostgreSQL scheme gets a PgConnection, or
 * an exception in the browser build, and anything else a Database. Masking and opening share one
 * prefix test, so they agree on what counts as a PostgreSQL URL.
 */
#include "service/store/Connection.h"

#include "service/store/Database.h"
#ifdef __EMSCRIPTEN__
#include "service/store/StoreError.h"
#else
#include "service/store/PgConnection.h"
#endif

namespace service {

bool IsPostgresUrl(std::string_view location) {
    return location.starts_with("postgresql://") || location.starts_with("postgres://");
}

std::string MaskLocation(std::string_view location) {
    if (!IsPostgresUrl(location)) {
        return std::string(location);
    }
#ifdef __EMSCRIPTEN__
    // A page has no PostgreSQL client, so it has no parser for these either: show the scheme only.
    return std::string(location.substr(0, location.find("://") + 3)) + "…";
#else
    return PgUrl::Masked(location);
#endif
}

std::unique_ptr<Connection> OpenConnection(const std::string& location, Connection::Access access) {
    if (IsPostgresUrl(location)) {
#ifdef __EMSCRIPTEN__
        (void)access;
        throw StoreError(
            "PostgreSQL cannot be reached from the browser build; it keeps its records in SQLite", 0);
#else
        return std::make_unique<PgConnection>(location, access);
#endif
    }
    return std::make_unique<Database>(location, access);
}

}  // namespace service
