#pragma once

#include <string>
#include <vector>

class UpdateList;

/// The update notes shown from the lobby.
// Filled in with the update notes.
class UpdateListManager {
public:
    void Init() {}

    std::vector<UpdateList*> allList;
    std::vector<UpdateList*> selectList;
    std::string versionFront = "<color=#4e4e6b> <size=45>";
    std::string tagFront = "<color=#4e4e6b> <size=40>";
    std::string informFront = "<color=#4e4e6b> <size=38>";
    std::string allBack = "</size> </color>";
};
