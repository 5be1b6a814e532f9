#pragma once

/// Makes SQLite's default file system the browser build's own (web/compat/SqliteVfs.cpp): the
/// write-ahead index and the locks kept in the process. Call before the first database opens.
bool InstallBrowserSqliteVfs();
