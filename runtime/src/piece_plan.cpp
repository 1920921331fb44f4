/*
 * Reads a JSON plan that groups files into pieces and says which room kinds need each piece, then
 * keeps track of which pieces have arrived. Parsing checks the whole plan and fills two linked
 * tables, the pieces in file order and a map from file name to piece index. After that only
 * arrived() changes anything, and the queries combine its flags with those tables.
 */
#include "runtime/piece_plan.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "runtime/assets.hpp"

namespace rt {

PiecePlan PiecePlan::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw AssetError("the piece plan " + path + " cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str(), path);
}

PiecePlan PiecePlan::parse(const std::string& text, const std::string& where) {
    // The false turns off the parser's exceptions, so broken text comes back as a discarded value
    // and is reported as an AssetError naming the plan.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) throw AssetError("the piece plan " + where + " is not JSON");
    if (!j.is_object() || !j.contains("pieces") || !j["pieces"].is_array())
        throw AssetError("the piece plan " + where + " has no list of pieces");
    PiecePlan plan;
    // A missing field gives an empty list; a field of the wrong shape is an error.
    auto strings = [&](const nlohmann::json& p, const char* field, const std::string& piece) {
        std::vector<std::string> out;
        if (!p.contains(field)) return out;
        if (!p[field].is_array()) throw AssetError("the piece plan " + where + ": piece " + piece + ": \"" + field + "\" is not a list");
        for (const auto& v : p[field]) {
            if (!v.is_string())
                throw AssetError("the piece plan " + where + ": piece " + piece + ": \"" + field + "\" holds a non-text entry");
            out.push_back(v.get<std::string>());
        }
        return out;
    };
    for (const auto& p : j["pieces"]) {
        const std::string index = std::to_string(plan.pieces_.size());
        if (!p.is_object() || !p.contains("name") || !p["name"].is_string())
            throw AssetError("the piece plan " + where + ": piece " + index + " has no name");
        Piece piece;
        piece.name = p["name"].get<std::string>();
        piece.roomKinds = strings(p, "for", piece.name);
        piece.files = strings(p, "files", piece.name);
        if (p.contains("bytes")) {
            // Whole numbers from zero up pass; -5 and 1.5 are refused.
            if (!p["bytes"].is_number_unsigned())
                throw AssetError("the piece plan " + where + ": piece " + piece.name + ": \"bytes\" is not a size");
            piece.bytes = p["bytes"].get<std::uint64_t>();
        }
        for (const std::string& f : piece.files) {
            if (plan.pieceOf_.count(f))
                throw AssetError("the piece plan " + where + ": " + f + " is in two pieces");
            // The piece is appended after this loop, so the current size is the index it will get.
            plan.pieceOf_[f] = static_cast<int>(plan.pieces_.size());
        }
        plan.pieces_.push_back(std::move(piece));
    }
    return plan;
}

// An index outside the plan changes nothing and returns false; reporting a piece twice does no
// harm.
bool PiecePlan::arrived(int i) {
    if (i < 0 || i >= static_cast<int>(pieces_.size())) return false;
    pieces_[static_cast<std::size_t>(i)].arrived = true;
    return true;
}

// A file that no piece lists counts as arrived, so nothing waits for it.
bool PiecePlan::hasArrived(const std::string& file) const {
    auto it = pieceOf_.find(file);
    return it == pieceOf_.end() || pieces_[static_cast<std::size_t>(it->second)].arrived;
}

// One shared room kind is enough, and each piece appears once, in plan order. A piece that lists
// no room kinds is not returned.
std::vector<int> PiecePlan::neededBy(const std::vector<std::string>& roomKinds) const {
    std::vector<int> out;
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        const auto& kinds = pieces_[i].roomKinds;
        if (std::any_of(roomKinds.begin(), roomKinds.end(),
                        [&](const std::string& k) { return std::find(kinds.begin(), kinds.end(), k) != kinds.end(); }))
            out.push_back(static_cast<int>(i));
    }
    return out;
}

// Rooms that no piece names are ready at once, since there is nothing to wait for.
bool PiecePlan::readyFor(const std::vector<std::string>& roomKinds) const {
    for (int i : neededBy(roomKinds))
        if (!pieces_[static_cast<std::size_t>(i)].arrived) return false;
    return true;
}

}  // namespace rt
