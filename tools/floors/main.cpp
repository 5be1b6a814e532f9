// bungeo-floors ROOT [FLOORS_FILE]: checks every include of the sources under ROOT against the
// floors file (default ROOT/docs/floors.txt), and the game's sources for std::function link tables.
// Prints each include that breaks a rule and each table, and exits 1 when there is any; exits 2
// when the floors file cannot be read.

#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/floors/Floors.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: bungeo-floors ROOT [FLOORS_FILE]\n";
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const std::filesystem::path file = argc == 3 ? std::filesystem::path(argv[2]) : root / "docs/floors.txt";
    std::ifstream in(file);
    if (!in) {
        std::cerr << file.string() << ": cannot read the floors file\n";
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    floors::ParseError error;
    const std::optional<floors::Plan> plan = floors::Parse(text.str(), &error);
    if (!plan) {
        std::cerr << file.string() << ":" << error.line << ": " << error.message << "\n";
        return 2;
    }
    const std::vector<floors::Violation> found = floors::Scan(*plan, root);
    for (const floors::Violation& v : found) {
        std::cout << floors::Describe(v) << "\n";
    }
    if (!found.empty()) {
        std::cout << found.size() << " problem(s) against the floors of " << file.string() << "\n";
        return 1;
    }
    std::cout << "floors: ok\n";
    return 0;
}
