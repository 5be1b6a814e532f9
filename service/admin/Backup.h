#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace service {

/// Copies the SQLite database at `database` to `out` with SQLite's online backup, as one consistent
/// snapshot (a server may go on writing meanwhile; what it committed before the copy began is in
/// it). The copy is checked, synced and renamed into place, so `out` is either a whole backup or
/// absent. `out` must not exist. Answers why it failed, or nothing.
std::optional<std::string> BackupDatabase(const std::filesystem::path& database,
                                          const std::filesystem::path& out);

/// Puts the backup `backup` (checked first: a whole SQLite file of this service's schema) in place as
/// the database `database`. Refused while a server serves `database`. An existing database is kept
/// beside it as `<database>.before-restore` (with its journal files) when `replace`, refused otherwise.
std::optional<std::string> RestoreDatabase(const std::filesystem::path& backup,
                                           const std::filesystem::path& database, bool replace);

/// Why `file` is not a sound backup of this service, or nothing.
std::optional<std::string> CheckBackup(const std::filesystem::path& file);

}  // namespace service
