#pragma once

#include "service/store/Connection.h"

namespace service {

/// The schema, as an ordered list of steps written for each engine. The database's version (SQLite's
/// user_version, PostgreSQL's schema_version table) is the number of steps applied; opening applies
/// the missing ones in one transaction together with the new version. A database newer than this
/// build is refused rather than written to.
class Migrations {
public:
    static int LatestVersion();
    /// Throws StoreError when the database is newer than this build or a step fails.
    static void Apply(Connection& db);
};

}  // namespace service
