// The machine database opened as another process has it: what is changed through it
// is no change of this process, and shows here only once read again.
#pragma once
#include <sqlite3.h>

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

private:
  sqlite3* db_ = nullptr;
};

}  // namespace tests
