#include "win/machine_db.h"

#include <atomic>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "win/machine.h"

namespace win {

namespace {

struct Schema {
  std::string component;
  std::vector<std::string> steps;
};

std::vector<Schema> registeredSchemas;  // filled at start-up

// Prepared statements kept for reuse, by connection and SQL text. A statement in the
// cache is reset: it holds no lock, read transaction or WAL snapshot. One in use is out
// of its slot (left empty), so that the same text may run nested: a second one is
// prepared for it and finalized when the slot is full again. A slot, once made, stays
// until the connection closes, so that taking and giving back allocate nothing.
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
using StatementsByText = std::unordered_map<std::string, sqlite3_stmt*, TextHash, std::equal_to<>>;
std::mutex cachedStatementsMutex;
std::unordered_map<sqlite3*, StatementsByText> cachedStatements;
constexpr size_t kCachedStatementsLimit = 256;  // per connection; texts built at run time stay bounded

sqlite3_stmt* TakeCachedStatement(sqlite3* db, const char* sql) {
  std::lock_guard<std::mutex> lock(cachedStatementsMutex);
  auto connection = cachedStatements.find(db);
  if (connection == cachedStatements.end()) return nullptr;
  auto it = connection->second.find(std::string_view(sql));
  if (it == connection->second.end()) return nullptr;
  return std::exchange(it->second, nullptr);
}

void ReturnStatement(sqlite3* db, sqlite3_stmt* stmt) {
  if (!stmt) return;
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  {
    std::lock_guard<std::mutex> lock(cachedStatementsMutex);
    StatementsByText& statements = cachedStatements[db];
    const std::string_view sql = sqlite3_sql(stmt);
    auto it = statements.find(sql);
    if (it == statements.end() && statements.size() < kCachedStatementsLimit)
      it = statements.emplace(sql, nullptr).first;
    if (it != statements.end() && !it->second) {
      it->second = stmt;
      return;
    }
  }
  sqlite3_finalize(stmt);
}

void DropCachedStatements(sqlite3* db) {
  std::lock_guard<std::mutex> lock(cachedStatementsMutex);
  auto connection = cachedStatements.find(db);
  if (connection == cachedStatements.end()) return;
  for (auto& [sql, stmt] : connection->second) sqlite3_finalize(stmt);
  cachedStatements.erase(connection);
}

// A number for each connection opened, so that a stamp never matches one of another
// connection at the same address.
std::mutex connectionNumbersMutex;
std::unordered_map<sqlite3*, uint64_t> connectionNumbers;
uint64_t lastConnectionNumber = 0;

void Close(sqlite3* db) {
  DropCachedStatements(db);
  {
    std::lock_guard<std::mutex> lock(connectionNumbersMutex);
    connectionNumbers.erase(db);
  }
  sqlite3_close(db);
}

[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
  throw EMachineDbError(what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

void Exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error ? error : sqlite3_errmsg(db);
    sqlite3_free(error);
    throw EMachineDbError("machine database: " + message);
  }
}

int64_t SchemaVersion(sqlite3* db, const std::string& component) {
  DbStatement query(db, "SELECT version FROM schema_versions WHERE component = ?");
  query.Bind(1, component);
  return query.Step() ? query.Int(0) : 0;
}

// A schema already current is only read, so that opening a machine never waits for
// another process's write.
void ApplySchema(sqlite3* db, const Schema& schema) {
  const auto current = static_cast<int64_t>(schema.steps.size());
  if (SchemaVersion(db, schema.component) >= current) return;
  DbTransaction transaction(db);
  int64_t version = SchemaVersion(db, schema.component);  // again, under the write lock
  if (version >= current) return;
  for (size_t i = static_cast<size_t>(version); i < schema.steps.size(); ++i)
    Exec(db, schema.steps[i]);
  DbStatement store(db, "INSERT OR REPLACE INTO schema_versions(component, version) VALUES(?, ?)");
  store.Bind(1, schema.component).Bind(2, current).Run();
  transaction.Commit();
}

constexpr int64_t kJournalBytes = 4 << 20;

int64_t PageSize(sqlite3* db) {
  DbStatement query(db, "PRAGMA page_size");
  return query.Step() && query.Int(0) > 0 ? query.Int(0) : 4096;
}

std::atomic<uint64_t> transactionSerial{0};
void TransactionMoved() { transactionSerial.fetch_add(1, std::memory_order_relaxed); }

// Rollbacks of this process: a rollback takes back changes without moving the pager's
// counts, so that what was read before it is stamped apart.
std::atomic<uint64_t> rollbacks{0};
void RollBack(sqlite3* db, const char* sql) {
  rollbacks.fetch_add(1, std::memory_order_relaxed);
  sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// The batch of this process: its depth, and the connection whose transaction it holds
// (none while paused, or when it could not begin).
int batchDepth = 0;
sqlite3* batchDb = nullptr;

// Runs a statement of the cache (prepared once, unlike sqlite3_exec's); false when it
// fails, SQLite's message left for sqlite3_errmsg.
bool Ran(sqlite3* db, const char* sql) {
  try {
    DbStatement(db, sql).Run();
    return true;
  } catch (const EMachineDbError&) {
    return false;
  }
}

// Begins the batch's transaction, unless one is open already (the changes then join
// that one) or the database is locked beyond its busy time-out (each change then goes
// on its own).
void BeginBatch() {
  sqlite3* db = MachineDb();
  TransactionMoved();
  if (sqlite3_get_autocommit(db) && Ran(db, "BEGIN IMMEDIATE")) batchDb = db;
}

// Commits the batch's transaction, unless its connection closed or rolled it back
// meanwhile. A failed commit rolls back and raises when raise is set.
void EndBatch(bool raise) {
  sqlite3* db = std::exchange(batchDb, nullptr);
  TransactionMoved();
  if (!db || db != OpenMachineDbIfAny() || sqlite3_get_autocommit(db)) return;
  if (Ran(db, "COMMIT")) return;
  const std::string message = sqlite3_errmsg(db);
  RollBack(db, "ROLLBACK");
  if (raise) throw EMachineDbError("machine database: " + message);
}

bool HasTable(sqlite3* db, const char* name) {
  DbStatement query(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
  return query.Bind(1, std::string(name)).Step();
}

}  // namespace

sqlite3* MachineDb() { return CurrentMachine().Db(); }

void RegisterSchema(const std::string& component, std::vector<std::string> steps) {
  for (Schema& s : registeredSchemas)
    if (s.component == component) {
      s.steps = std::move(steps);
      return;
    }
  registeredSchemas.push_back({component, std::move(steps)});
  if (sqlite3* db = OpenMachineDbIfAny()) ApplySchema(db, registeredSchemas.back());
}

void FlushMachineDb() {
  sqlite3* db = MachineDb();
  int result;
  {
    // A checkpoint cannot run inside the batch's write transaction.
    const DbBatchPause pause;
    result = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr);
  }
  if (result != SQLITE_OK) Fail(db, "machine database checkpoint");
}

uint64_t TransactionSerial() { return transactionSerial.load(std::memory_order_relaxed); }

DbStamp MachineDbStamp() {
  sqlite3* db = MachineDb();
  DbStamp stamp;
  {
    std::lock_guard<std::mutex> lock(connectionNumbersMutex);
    stamp.connection = connectionNumbers[db];
  }
  // The pager's count moves at every commit of this connection and whenever a read
  // finds another connection's commit; uncommitted changes of this one are counted
  // apart.
  unsigned version = 0;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_DATA_VERSION, &version) != SQLITE_OK) Fail(db, "data version");
  stamp.version = version;
  stamp.changes = sqlite3_total_changes64(db);
  stamp.rollbacks = rollbacks.load(std::memory_order_relaxed);
  return stamp;
}

bool InWriteTransaction() { return sqlite3_txn_state(MachineDb(), "main") == SQLITE_TXN_WRITE; }

sqlite3* OpenMachineDbAt(const std::string& path) {
  sqlite3* db = nullptr;
  // One thread uses a machine's connection, so SQLite need not lock it for each call.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    std::string message = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    throw EMachineDbError("cannot open the machine database " + path + ": " + message);
  }
  try {
    sqlite3_busy_timeout(db, 10000);
    // A new database gets small pages: a change journals whole pages, and a checkpoint
    // syncs what the journal holds.
    Exec(db, "PRAGMA page_size=1024");
    Exec(db, "PRAGMA journal_mode=WAL");
    Exec(db, "PRAGMA synchronous=NORMAL");
    // A checkpoint each 4 MB of journal; the journal, which a checkpoint restarts from
    // its beginning, is cut back to 4 MB when it grew beyond.
    Exec(db, "PRAGMA wal_autocheckpoint=" + std::to_string(kJournalBytes / PageSize(db)));
    Exec(db, "PRAGMA journal_size_limit=" + std::to_string(kJournalBytes));
    // A page cache of 512 KB: the pages a step reads again stay in it, and the process
    // keeps its size however large the machine grows (the host caches the file).
    Exec(db, "PRAGMA cache_size=-512");
    if (!HasTable(db, "schema_versions"))
      Exec(db,
           "CREATE TABLE IF NOT EXISTS schema_versions("
           "component TEXT PRIMARY KEY, version INTEGER NOT NULL)");
    for (const Schema& schema : registeredSchemas) ApplySchema(db, schema);
  } catch (...) {
    Close(db);
    throw;
  }
  std::lock_guard<std::mutex> lock(connectionNumbersMutex);
  connectionNumbers[db] = ++lastConnectionNumber;
  return db;
}

void CloseMachineDb(sqlite3* db) { Close(db); }

DbStatement::DbStatement(sqlite3* db, const char* sql) : db_(db), stmt_(TakeCachedStatement(db, sql)) {
  if (!stmt_ && sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) Fail(db, sql);
}

DbStatement::~DbStatement() { ReturnStatement(db_, stmt_); }

DbStatement& DbStatement::Bind(int index, int64_t value) {
  if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) Fail(db_, "bind");
  return *this;
}

DbStatement& DbStatement::Bind(int index, const std::string& text) {
  if (sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                        SQLITE_TRANSIENT) != SQLITE_OK)
    Fail(db_, "bind");
  return *this;
}

DbStatement& DbStatement::BindBlob(int index, const void* data, size_t size) {
  if (sqlite3_bind_blob(stmt_, index, data, static_cast<int>(size), SQLITE_TRANSIENT) != SQLITE_OK)
    Fail(db_, "bind");
  return *this;
}

DbStatement& DbStatement::BindNull(int index) {
  if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) Fail(db_, "bind");
  return *this;
}

bool DbStatement::Step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  Fail(db_, sqlite3_sql(stmt_));
}

void DbStatement::Run() {
  while (Step()) {
  }
}

void DbStatement::Reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

bool DbStatement::IsNull(int column) const {
  return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

int64_t DbStatement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }

std::string DbStatement::Text(int column) const {
  const void* data = sqlite3_column_blob(stmt_, column);
  int size = sqlite3_column_bytes(stmt_, column);
  return data ? std::string(static_cast<const char*>(data), static_cast<size_t>(size)) : std::string();
}

int DbStatement::Changes() const { return sqlite3_changes(db_); }

DbTransaction::DbTransaction(sqlite3* db) : db_(db), nested_(!sqlite3_get_autocommit(db)) {
  if (!nested_) TransactionMoved();
  DbStatement(db_, nested_ ? "SAVEPOINT nested" : "BEGIN IMMEDIATE").Run();
}

DbTransaction::~DbTransaction() {
  if (!open_) return;
  TransactionMoved();
  RollBack(db_, nested_ ? "ROLLBACK TO nested; RELEASE nested" : "ROLLBACK");
}

void DbTransaction::Commit() {
  if (!nested_) TransactionMoved();
  DbStatement(db_, nested_ ? "RELEASE nested" : "COMMIT").Run();
  open_ = false;
}

DbBatch::DbBatch() {
  if (batchDepth++ == 0) BeginBatch();
}

DbBatch::~DbBatch() {
  if (!open_) return;
  try {
    Commit();
  } catch (const EMachineDbError&) {
    // Rolled back: a rerun makes the changes again.
  }
}

void DbBatch::Commit() {
  open_ = false;
  if (--batchDepth == 0) EndBatch(true);
}

DbBatchPause::DbBatchPause() : paused_(batchDb != nullptr) {
  if (paused_) EndBatch(true);
}

DbBatchPause::~DbBatchPause() {
  if (!paused_) return;
  try {
    BeginBatch();
  } catch (const rtl::Exception&) {
    // The machine is gone: nothing to join.
  }
}

DbSnapshot::DbSnapshot(sqlite3* db) : db_(sqlite3_get_autocommit(db) ? db : nullptr) {
  if (!db_) return;
  TransactionMoved();
  DbStatement(db_, "BEGIN DEFERRED").Run();
}

DbSnapshot::~DbSnapshot() {
  if (!db_) return;
  TransactionMoved();
  try {
    DbStatement(db_, "COMMIT").Run();
  } catch (const EMachineDbError&) {
    RollBack(db_, "ROLLBACK");
  }
}

}  // namespace win
