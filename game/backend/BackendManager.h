#pragma once

class NetworkManager;

/// The game's client of the backend service: login, the start-up load, saving, currencies.
// Filled in with the backend client.
class BackendManager {
public:
    enum class State { None = 0, Loading = 1, Lobby = 2, Game = 3, Tutorial = 4 };

    void Init() {}
    void OnUpdate() {}
    void Save() {}
    void SaveDataClear() {}

    bool isLoad_UserData() const { return isLoad_UserData_; }
    bool isLoad_TitleData() const { return isLoad_TitleData_; }
    bool isLoad_VirtualCurrencieData() const { return isLoad_VirtualCurrencieData_; }

    State nowState = State::None;
    NetworkManager* network = nullptr;
    bool isContinue = false;

private:
    bool isLoad_UserData_ = false;
    bool isLoad_TitleData_ = false;
    bool isLoad_VirtualCurrencieData_ = false;
};
