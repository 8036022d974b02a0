// The machine database opened as another process has it: what is changed through it
// is no change of this process, and shows here only once read again.
#pragma once
#include <sqlite3.h>

#include <cctype>
#include <string>

#include <gtest/gtest.h>

namespace tests {

class OtherConnection {
public:
  explicit OtherConnection(const std::string& machineRoot) {
    EXPECT_EQ(SQLITE_OK, sqlite3_open((machineRoot + "/machine.db").c_str(), &db_));
    sqlite3_busy_timeout(db_, 10000);
  }
  ~OtherConnection() { sqlite3_close(db_); }
  OtherConnection(const OtherConnection&) = delete;
  OtherConnection& operator=(const OtherConnection&) = delete;

  // Gives every registry value named to (upper case) the data of the value named from.
  void CopyValue(const std::string& from, const std::string& to) {
    const std::string sql = "UPDATE registry_values SET data = (SELECT data FROM registry_values WHERE fold = '" +
                            from + "') WHERE fold = '" + to + "'";
    EXPECT_EQ(SQLITE_OK, sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr)) << sqlite3_errmsg(db_);
  }

  // Adds a sibling named name to the one registry key named fold (upper case), with
  // copies of its values; name is ASCII and names no other key.
  void CopyKey(const std::string& fold, const std::string& name) {
    const std::string newFold = Upper(name);
    const std::string id = "(SELECT id FROM registry_keys WHERE fold = '";
    const std::string sql = "BEGIN; INSERT INTO registry_keys(parent, name, fold, rights, path) SELECT parent, '" +
                            name + "', '" + newFold + "', rights, CAST(substr(path, 1, length(path) - length(fold)) || '" +
                            newFold + "' AS BLOB) FROM registry_keys WHERE fold = '" + fold +
                            "'; INSERT INTO registry_values(key_id, name, fold, type, data) SELECT " + id + newFold +
                            "'), name, fold, type, data FROM registry_values WHERE key_id = " + id + fold + "'); COMMIT";
    EXPECT_EQ(SQLITE_OK, sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr)) << sqlite3_errmsg(db_);
  }
  // Deletes the registry keys named fold (upper case) that have no subkeys, with their values.
  void DeleteLeafKeys(const std::string& fold) {
    const std::string keys = "(SELECT id FROM registry_keys k WHERE fold = '" + fold +
                             "' AND NOT EXISTS(SELECT 1 FROM registry_keys c WHERE c.parent = k.id))";
    const std::string sql = "BEGIN; DELETE FROM registry_values WHERE key_id IN " + keys +
                            "; DELETE FROM registry_keys WHERE id IN " + keys + "; COMMIT";
    EXPECT_EQ(SQLITE_OK, sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr)) << sqlite3_errmsg(db_);
  }

private:
  static std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
  }

  sqlite3* db_ = nullptr;
};

}  // namespace tests
