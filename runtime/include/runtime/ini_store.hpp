// The INI store: files in one data folder on the device, and an in-memory one for tests.
//
//   rt::FileIniStore store(dataDir);
//   store.open("veskstats.ini");
//   double music = store.readNumber("settings", "music", 1);
//   store.writeNumber("settings", "music", 0);
//   if (!store.close()) { /* the old file is still whole */ }
//
// A file name is a plain name inside the data folder: anything with a '/', a '\\' or "..",
// or an empty name, is refused (it opens as empty and takes no writes), so no name can reach
// outside the folder.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "runtime/services.hpp"

namespace rt {

// True for a name that stays inside the data folder: not empty, no '/', '\\' or "..", no
// control characters.
bool isPlainFileName(const std::string& name);

// Parses a stored value strictly: the whole text (spaces around it allowed) must be one finite
// number. Returns false for anything else ("", "1x", "nan", "inf", "0x10").
bool parseIniNumber(const std::string& text, double& out);

// The text a number is stored as; parseIniNumber reads it back as exactly the same double.
// Whole numbers are written as integers ("1", "-30"), others with 17 significant digits.
std::string iniNumberText(double value);

class FileIniStore : public IniStore {
public:
    // Files live in dir, which is created at the first write if it does not exist.
    explicit FileIniStore(std::string dir);
    ~FileIniStore() override;

    void open(const std::string& fileName) override;
    double readNumber(const std::string& section, const std::string& key, double def) override;
    void writeNumber(const std::string& section, const std::string& key, double value) override;
    bool close() override;

    const std::string& directory() const { return dir_; }

private:
    struct Impl;
    std::string dir_;
    std::unique_ptr<Impl> impl_;
};

// Files kept in memory. The contents are the stored texts, so a test can plant a damaged
// value or look at what was written; writes reach files() only when close() succeeds.
class MemoryIniStore : public IniStore {
public:
    using Section = std::map<std::string, std::string>;  // key -> stored text
    using File = std::map<std::string, Section>;         // section -> keys

    void open(const std::string& fileName) override;
    double readNumber(const std::string& section, const std::string& key, double def) override;
    void writeNumber(const std::string& section, const std::string& key, double value) override;
    bool close() override;

    std::map<std::string, File>& files() { return files_; }
    const std::map<std::string, File>& files() const { return files_; }
    // The stored text of a key, or empty when there is none.
    std::string text(const std::string& fileName, const std::string& section, const std::string& key) const;
    // Makes every following close() fail (nothing is committed) until cleared.
    void setFailWrites(bool fail) { failWrites_ = fail; }

    int opens() const { return opens_; }
    int successfulCloses() const { return closes_; }
    bool isOpen() const { return open_; }

private:
    std::map<std::string, File> files_;
    File working_;
    std::string name_;
    bool open_ = false;
    bool refused_ = false;
    bool writeRefused_ = false;
    bool dirty_ = false;
    bool failWrites_ = false;
    int opens_ = 0;
    int closes_ = 0;
};

}  // namespace rt
