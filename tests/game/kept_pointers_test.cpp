// Kinds refer to each other by Handle. The Refs the world hands them cannot be kept (see
// tests/runtime/handles_test.cpp), but a pointer or reference taken from one could be: no
// class of the game keeps one in a member, not even as scratch between frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

// A member (indented as one) whose type is a pointer or reference to a class, or a list of
// pointers; `const char*` names and the host's services (rt::Audio* ...) are not instances.
const std::regex kMember(
    R"(^\s{4,8}(mutable\s+)?(const\s+)?(rt::Instance|rt::Ref<[^>]*>|[A-Z]\w*)\s*[*&]\s*[a-z]\w*\s*(=\s*nullptr\s*)?;)"
    R"(|^\s{4,8}std::(vector|deque|array|optional)<[^;]*(\*|rt::Ref<)[^;]*>\s+[a-z]\w*\s*(\{\})?;)");

// The ways around a Ref to the pointer behind it.
const std::regex kUnwrapped(R"(\.operator->\(\)|std::addressof|&\*)");

TEST(KeptPointers, NoClassOfTheGameKeepsAPointerOrReferenceToAnInstance) {
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::recursive_directory_iterator(VESK_SOURCE_DIR "/game")) {
        const std::string ext = e.path().extension().string();
        if (ext != ".hpp" && ext != ".cpp") continue;
        std::ifstream in(e.path());
        std::string line;
        for (int n = 1; std::getline(in, line); ++n)
            if (std::regex_search(line, kMember) || std::regex_search(line, kUnwrapped))
                found.push_back(e.path().string() + ":" + std::to_string(n) + ": " + line);
    }
    EXPECT_TRUE(found.empty()) << "keep a rt::Handle instead:\n" << [&] {
        std::string all;
        for (const std::string& f : found) all += f + "\n";
        return all;
    }();
}

// The check itself finds what it looks for.
TEST(KeptPointers, TheCheckFindsAPointerMemberAListOfPointersAndAnUnwrappedRef) {
    for (const char* kept : {"    Hero* hero_ = nullptr;", "    std::vector<rt::Instance*> inside_;  // scratch",
                             "    const Block* father;", "    rt::Instance& partner_;"})
        EXPECT_TRUE(std::regex_search(std::string(kept), kMember)) << kept;
    for (const char* unwrapped : {"    Hero* h = hero.operator->();", "    keep(&*w.first<Hero>());"})
        EXPECT_TRUE(std::regex_search(std::string(unwrapped), kUnwrapped)) << unwrapped;
    for (const char* fine : {"    rt::Handle father;", "    const char* pathName_ = nullptr;",
                             "    rt::Audio* audio = nullptr;", "    Hero* hero() const;"})
        EXPECT_FALSE(std::regex_search(std::string(fine), kMember)) << fine;
}

}  // namespace
