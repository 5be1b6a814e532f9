#pragma once

// Checks a title-data map before anything reads it, so that a faulty entry is reported by key
// rather than found later by a failing lookup. Usable by the game and by the backend server.

#include <iosfwd>
#include <map>
#include <string>
#include <vector>

/// Every problem of the map, each naming its key ("Kiosk: field 'weight' is not a number: \"x\"").
/// Empty when the title data are complete and sound.
std::vector<std::string> CheckTitleData(const std::map<std::string, std::string>& titleData);

/// Reads a title-data file: one JSON object whose members are the keys with string values.
/// Returns false and sets `error` when the file cannot be read or is not of that form.
bool ReadTitleDataFile(const std::string& path, std::map<std::string, std::string>& out, std::string& error);

/// `ReadTitleDataFile` then `CheckTitleData`; a file that cannot be read is one problem.
std::vector<std::string> CheckTitleDataFile(const std::string& path);

/// Writes "ok" or every problem, one a line, to `out`. Returns 0 when ok, 1 otherwise.
int RunCheckTitleData(const std::string& path, std::ostream& out);
