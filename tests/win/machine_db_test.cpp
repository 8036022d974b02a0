#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "tests/common/temp_machine.h"
#include "win/machine_db.h"
#include "win/registry.h"

namespace {

using tests::TempMachine;

void Exec(sqlite3* db, const char* sql) { ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, sql, nullptr, nullptr, nullptr)) << sql; }

// Statements are kept for reuse; a kept one must not pin what another process sees.
TEST(MachineDb, ReusedStatementsHoldNoSnapshot) {
  TempMachine machine;
  sqlite3* db = win::MachineDb();
  sqlite3* other = nullptr;  // as another process has it
  ASSERT_EQ(SQLITE_OK, sqlite3_open((machine.Root() + "/machine.db").c_str(), &other));
  Exec(other, "CREATE TABLE t(v INTEGER); INSERT INTO t VALUES(1)");
  // Each read is left after its first row, not run to the end.
  auto read = [&] {
    win::DbStatement q(db, "SELECT v FROM t");
    return q.Step() ? q.Int(0) : -1;
  };
  EXPECT_EQ(1, read());
  {
    win::DbStatement open(db, "SELECT v FROM t");
    ASSERT_TRUE(open.Step());
    EXPECT_EQ(1, read());  // the same text while one such statement is open
  }
  Exec(other, "UPDATE t SET v = 2");
  EXPECT_EQ(2, read());
  // No reader keeps the log from being checkpointed to its end and truncated.
  EXPECT_EQ(SQLITE_OK, sqlite3_wal_checkpoint_v2(other, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr));
  // The bindings of one use do not carry over into the next.
  for (bool bind : {true, false}) {
    win::DbStatement q(db, "SELECT ? IS NULL");
    if (bind) q.Bind(1, int64_t{5});
    ASSERT_TRUE(q.Step());
    EXPECT_EQ(bind ? 0 : 1, q.Int(0));
  }
  sqlite3_close(other);
}

// A transaction begun inside another is its savepoint: rolled back alone, committed
// only with the outer one.
TEST(MachineDb, ATransactionInsideAnotherCommitsWithIt) {
  TempMachine machine;
  sqlite3* db = win::MachineDb();
  Exec(db, "CREATE TABLE t(v INTEGER)");
  auto insert = [&](int64_t v) { win::DbStatement(db, "INSERT INTO t VALUES(?)").Bind(1, v).Run(); };
  auto values = [&] {
    win::DbStatement q(db, "SELECT group_concat(v) FROM t");
    return q.Step() ? q.Text(0) : std::string();
  };
  for (bool commitOuter : {false, true}) {
    SCOPED_TRACE(commitOuter);
    win::DbTransaction outer(db);
    insert(1);
    {
      win::DbTransaction dropped(db);
      insert(2);
    }
    {
      win::DbTransaction kept(db);
      insert(3);
      kept.Commit();
    }
    EXPECT_EQ("1,3", values());
    if (commitOuter) outer.Commit();
  }
  EXPECT_EQ("1,3", values());
}

}  // namespace

namespace {

// A batch's changes are one transaction: another process sees none of them and cannot
// write until the batch ends or pauses; a change that fails in it goes alone; an
// exception ends it with what was done committed, and so does a flush.
TEST(MachineDb, ABatchCommitsOnceAtItsEndAPauseOrAFlush) {
  TempMachine machine;
  sqlite3* other = nullptr;  // as another process has it, waiting for no lock
  ASSERT_EQ(SQLITE_OK, sqlite3_open((machine.Root() + "/machine.db").c_str(), &other));
  Exec(other, "CREATE TABLE t(v INTEGER)");
  win::HKEY key = nullptr;
  ASSERT_EQ(win::ERROR_SUCCESS, win::RegCreateKeyEx(win::HKEY_LOCAL_MACHINE, "Software\\Batch", 0, nullptr, 0,
                                                    win::KEY_ALL_ACCESS, nullptr, &key, nullptr));
  auto write = [&](const char* name) {
    EXPECT_EQ(win::ERROR_SUCCESS,
              win::RegSetValueEx(key, name, 0, win::REG_SZ, reinterpret_cast<const win::BYTE*>("x"), 2));
  };
  auto seen = [&](const char* name) {  // by the other connection
    sqlite3_stmt* q = nullptr;
    EXPECT_EQ(SQLITE_OK, sqlite3_prepare_v2(other, "SELECT 1 FROM registry_values WHERE fold = ?", -1, &q, nullptr));
    sqlite3_bind_text(q, 1, name, -1, SQLITE_TRANSIENT);
    const bool found = sqlite3_step(q) == SQLITE_ROW;
    sqlite3_finalize(q);
    return found;
  };
  auto otherWrites = [&] { return sqlite3_exec(other, "INSERT INTO t VALUES(1)", nullptr, nullptr, nullptr) == SQLITE_OK; };
  {
    win::DbBatch batch;
    write("A");
    {
      win::DbTransaction failed;  // not committed: rolled back alone
      win::DbStatement("INSERT INTO t VALUES(2)").Run();
    }
    EXPECT_FALSE(win::DbStatement("SELECT 1 FROM t WHERE v = 2").Step());
    EXPECT_FALSE(seen("A"));
    EXPECT_FALSE(otherWrites());
    {
      const win::DbBatchPause pause;
      EXPECT_TRUE(seen("A"));
      EXPECT_TRUE(otherWrites());
    }
    write("B");
    EXPECT_FALSE(seen("B"));
    EXPECT_EQ(win::ERROR_SUCCESS, win::RegFlushKey(key));
    EXPECT_TRUE(seen("B"));
    write("C");
    EXPECT_FALSE(seen("C"));
    batch.Commit();
  }
  EXPECT_TRUE(seen("C"));
  try {
    win::DbBatch batch;
    write("D");
    throw rtl::Exception("the step failed");
  } catch (const rtl::Exception&) {
  }
  EXPECT_TRUE(seen("D"));
  EXPECT_TRUE(otherWrites());
  win::RegCloseKey(key);
  sqlite3_close(other);
}

}  // namespace
