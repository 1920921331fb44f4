// The pieces a browser page downloads the game's files in (web/pieces.json, packed by
// web/pack.py): the first with the program, the others one after another while the game runs.
// The plan says which files each piece holds and which kinds of room need it; the host marks
// the pieces as they come and asks, before a room is entered, whether its pieces are all
// there, and how far along they are meanwhile. A file no piece holds is always there.
//
//     rt::PiecePlan plan = rt::PiecePlan::load("/game/pieces.json");
//     plan.arrived(0);                       // the first piece comes with the program
//     plan.readyFor({"level"});              // false until every piece for levels has come
//     plan.hasArrived("/game/assets/sprites/hero.png");
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace rt {

class PiecePlan {
public:
    struct Piece {
        std::string name;
        std::vector<std::string> roomKinds;  // the kinds of room that wait for it
        std::vector<std::string> files;
        std::uint64_t bytes = 0;
        bool arrived = false;
    };

    // Reads the plan: {"pieces": [{"name", "for": [kinds], "files": [paths], "bytes"}, ...]}.
    // Throws AssetError naming the file and what is wrong with it.
    static PiecePlan load(const std::string& path);
    static PiecePlan parse(const std::string& text, const std::string& where);

    const std::vector<Piece>& pieces() const { return pieces_; }
    // Marks piece i as come; false for a piece the plan does not have.
    bool arrived(int i);

    // True when the file is in a piece that has come, or in none.
    bool hasArrived(const std::string& file) const;
    // True when every piece that one of the room's kinds waits for has come.
    bool readyFor(const std::vector<std::string>& roomKinds) const;
    // The pieces the room's kinds wait for, by index.
    std::vector<int> neededBy(const std::vector<std::string>& roomKinds) const;

private:
    std::vector<Piece> pieces_;
    std::unordered_map<std::string, int> pieceOf_;  // file -> piece
};

}  // namespace rt
