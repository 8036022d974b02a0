// The SQLite database of the current machine (machine.db at its root). It keeps what
// the host file system does not: short-name aliases, file attributes, drive usage,
// and the registry. Every change is its own short transaction (WAL journal,
// synchronous=NORMAL, BEGIN IMMEDIATE, a busy timeout), unless a DbBatch joins them;
// no statement stays open (mid-step) after a call: prepared statements are kept for
// reuse only once reset.
#pragma once
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "rtl/exceptions.h"
#include "win/last_error.h"

namespace win {

RTL_DECLARE_EXCEPTION(EMachineDbError, rtl::Exception);

// The connection of the current machine; opens the machine when needed.
sqlite3* MachineDb();

// Registers the tables of one part of the layer: steps[i] upgrades version i to
// version i + 1. Every registered schema is brought up to date in the database of
// each machine opened, and at once in the open one. Called from start-up.
void RegisterSchema(const std::string& component, std::vector<std::string> steps);

// Forces everything committed so far onto the disk (a full checkpoint); a batch open
// is committed first.
void FlushMachineDb();

// What this process last saw of the current machine's database: the stamp differs
// after any change made since, by this connection (committed, pending or rolled back) or by another
// that committed before this one's last read, and between connections. Equal stamps
// mean the same contents; unequal ones may mean the same too.
struct DbStamp {
  uint64_t connection = 0, version = 0, rollbacks = 0;
  int64_t changes = 0;
  bool operator==(const DbStamp&) const = default;
};
DbStamp MachineDbStamp();
// Whether this process holds a write transaction of the current machine's database (a
// batch, say): no other connection can change the database meanwhile, so that what
// this one read stays true while its stamp holds.
bool InWriteTransaction();

// A count that moves whenever this process begins, ends or rolls back a transaction
// of a machine's database, or rolls back a part of one: equal counts read inside a
// transaction mean the same transaction, whose reads differ only by this process's
// own changes since.
uint64_t TransactionSerial();

// A prepared statement of the connection, taken from the connection's cache of
// statements by its SQL text or prepared, and reset into the cache when it goes out
// of scope; the cache goes when the connection closes. Failures raise
// EMachineDbError with SQLite's message.
class DbStatement {
public:
  DbStatement(sqlite3* db, const char* sql);
  explicit DbStatement(const char* sql) : DbStatement(MachineDb(), sql) {}
  ~DbStatement();
  DbStatement(const DbStatement&) = delete;
  DbStatement& operator=(const DbStatement&) = delete;

  // Parameters count from 1, as in SQLite.
  DbStatement& Bind(int index, int64_t value);
  DbStatement& Bind(int index, const std::string& text);  // bytes kept as they are
  DbStatement& BindBlob(int index, const void* data, size_t size);
  DbStatement& BindNull(int index);

  bool Step();  // true when a row is ready
  void Run();   // steps to the end, ignoring rows
  void Reset(); // for another run with new bindings

  bool IsNull(int column) const;
  int64_t Int(int column) const;
  std::string Text(int column) const;  // also the bytes of a blob
  int Changes() const;

private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// Runs the body of a Windows function: the database locked beyond its busy time-out (or
// failing otherwise) makes the function fail with ERROR_LOCK_VIOLATION, as a locked disk
// would, instead of raising.
template <class Result, class F>
Result DbGuarded(Result onFailure, F body) {
  try {
    return body();
  } catch (const EMachineDbError&) {
    SetLastError(ERROR_LOCK_VIOLATION);
    return onFailure;
  }
}

// BEGIN IMMEDIATE on construction; rolled back unless committed. Begun inside another
// transaction, it is a savepoint of that one: its changes are committed with it.
class DbTransaction {
public:
  explicit DbTransaction(sqlite3* db = MachineDb());
  ~DbTransaction();
  DbTransaction(const DbTransaction&) = delete;
  DbTransaction& operator=(const DbTransaction&) = delete;
  void Commit();

private:
  sqlite3* db_;
  bool nested_;
  bool open_ = true;
};

// Joins this process's changes to the current machine's database into one transaction
// while it lives, so that a run of many small changes costs one commit and its reads
// take no lock each. What was done is committed when it ends, also by an exception;
// Commit raises where the destructor cannot. A kill loses what the batch did since it
// began, so each change in it must be one a rerun can make again. Other processes wait
// for their writes meanwhile (up to their busy time-out): a batch never spans a wait
// for a person or for another program (DbBatchPause). A batch inside one joins it; one
// that cannot begin leaves each change its own transaction.
class DbBatch {
public:
  DbBatch();
  ~DbBatch();
  DbBatch(const DbBatch&) = delete;
  DbBatch& operator=(const DbBatch&) = delete;
  void Commit();  // ends the batch

private:
  bool open_ = true;
};

// Commits the open batch, if any, for as long as it lives, and then goes on with it.
class DbBatchPause {
public:
  DbBatchPause();
  ~DbBatchPause();
  DbBatchPause(const DbBatchPause&) = delete;
  DbBatchPause& operator=(const DbBatchPause&) = delete;

private:
  bool paused_;
};

// A read transaction: the statements run meanwhile see one state of the database and
// take its read lock once, not one each. Nothing is written meanwhile. Inside another
// transaction it is that one's part and does nothing of its own.
class DbSnapshot {
public:
  explicit DbSnapshot(sqlite3* db = MachineDb());
  ~DbSnapshot();
  DbSnapshot(const DbSnapshot&) = delete;
  DbSnapshot& operator=(const DbSnapshot&) = delete;

private:
  sqlite3* db_;
};

// Used by the machine: opens (creating) the database at path with the pragmas above
// and brings every registered schema up to date; closes a connection.
sqlite3* OpenMachineDbAt(const std::string& path);
void CloseMachineDb(sqlite3* db);

}  // namespace win
