#pragma once

#include "service/store/Database.h"

namespace service {

/// The schema, as an ordered list of steps. The database's user_version is the number of steps
/// applied; opening applies the missing ones in one transaction together with the new user_version.
/// A database newer than this build is refused rather than written to.
class Migrations {
public:
    static int LatestVersion();
    /// Throws StoreError when the file is newer than this build or a step fails.
    static void Apply(Database& db);
};

}  // namespace service
