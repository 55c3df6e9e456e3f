// A small client of the server's own API (ibase.h, libfbclient) for the SQL
// tests: attach, run a statement, read rows as texts.
#ifndef SANVEL_TESTS_SQL_FBCLIENT_H
#define SANVEL_TESTS_SQL_FBCLIENT_H

#include <ibase.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace sanvel::sql {

using Value = std::optional<std::string>;  // nothing for SQL NULL
using Row = std::vector<Value>;
using Rows = std::vector<Row>;

struct DatabaseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Credentials {
    std::string user;
    std::string password;
};

class Connection {
public:
    // dsn: a file path (embedded) or "host/port:path". charset: the
    // connection's character set, in which texts are sent and read.
    // parallelWorkers: how many workers Firebird 5 may use for one
    // statement (0: the server's setting).
    Connection(const std::string& dsn, const std::string& charset, const std::optional<Credentials>& login = {},
               int parallelWorkers = 0);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs one statement in a transaction of its own and commits it.
    void execute(const std::string& statement);
    // Runs one query and reads every column of every row as text.
    Rows query(const std::string& statement);
    // The single value of a one-row, one-column query.
    Value scalar(const std::string& statement);

private:
    isc_db_handle db_ = 0;
};

// Creates a database file with a default character set and detaches. The
// Linux suites make theirs with isql-fb (harness.h); the Windows runtimes
// have no isql.
void createDatabase(const std::string& path, const std::string& charset);

// The statements of a declarations script as isql runs them: comments
// dropped, split at each ';' outside a quoted text (the scripts use no SET
// TERM). COMMIT is left out: every statement commits on its own here.
std::vector<std::string> statementsOf(const std::string& script);

// An SQL string literal of any text: quotes doubled.
std::string literal(const std::string& text);

}  // namespace sanvel::sql

#endif
