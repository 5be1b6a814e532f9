/*
 * Chooses the database engine by the location's prefix alone, and the same test decides whether a
 * location gets masked for logs.
 */
#include "service/store/Connection.h"

#include "service/store/Database.h"
#include "service/store/PgConnection.h"

namespace service {

bool IsPostgresUrl(std::string_view location) {
    return location.starts_with("postgresql://") || location.starts_with("postgres://");
}

std::string MaskLocation(std::string_view location) {
    if (!IsPostgresUrl(location)) {
        return std::string(location);
    }
    return PgUrl::Masked(location);
}

std::unique_ptr<Connection> OpenConnection(const std::string& location, Connection::Access access) {
    if (IsPostgresUrl(location)) {
        return std::make_unique<PgConnection>(location, access);
    }
    // Any other location, even an empty one, is taken as a file.
    return std::make_unique<Database>(location, access);
}

}  // namespace service
