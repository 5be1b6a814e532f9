#pragma once

// The title data and currency rules the game ships (assets/TitleData/TitleData.json and
// Currencies.json), built into the server so that a new database can start from them wherever the
// binary is installed.

extern const char* const kShippedTitleDataJson;
extern const char* const kShippedCurrenciesJson;
