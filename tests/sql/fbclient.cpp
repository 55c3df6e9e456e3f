/*
 * A thin client over the server's C API that turns status vectors into exceptions and result
 * columns into texts. Its calls go through the pointer table of clientApi(), so the same code
 * serves a linked and a loaded library. A Connection holds one attachment; execute() and query()
 * each open a transaction of their own on it and commit at the end, so an exception on the way
 * rolls the work back. query() prepares, describes, redirects the columns into text buffers,
 * executes and fetches, in that order. createDatabase(), statementsOf() and literal() work without
 * a Connection.
 */
#include "fbclient.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "client_api.h"

namespace sanvel::sql {

// The linked client; a program that loads the client library itself
// (SANVEL_CLIENT_LOADED, and every Windows one) defines clientApi() instead.
#if !defined(_WIN32) && !defined(SANVEL_CLIENT_LOADED)
const ClientApi& clientApi() {
#define SANVEL_CLIENT_LINKED(name) linked.name = &::name;
    // Filled once, on the first call, by running the assignment macro over the function list; a
    // name added to that list gets its pointer here without further code.
    static const ClientApi api = [] {
        ClientApi linked;
        SANVEL_CLIENT_FUNCTIONS(SANVEL_CLIENT_LINKED)
        return linked;
    }();
#undef SANVEL_CLIENT_LINKED
    return api;
}
#endif

namespace {

// Joins the messages of the whole status vector, one indented line each, below the text that says
// what was tried.
[[noreturn]] void fail(const ISC_STATUS* status, const std::string& what) {
    std::string message = what;
    char line[1024];
    // fb_interpret moves this pointer on to the next message and returns 0 after the last, so it
    // needs a pointer of its own.
    const ISC_STATUS* vector = status;
    while (clientApi().fb_interpret(line, sizeof line, &vector) > 0) message += "\n  " + std::string(line);
    throw DatabaseError(message);
}

// An error vector starts with 1 and a non-zero code. A vector that carries warnings alone has 0 as
// its second element and passes.
void check(const ISC_STATUS* status, const std::string& what) {
    if (status[0] == 1 && status[1] != 0) fail(status, what);
}

// Rolls back in its destructor unless commit() succeeded, so a statement that throws leaves no
// open transaction on the connection.
class Transaction {
public:
    explicit Transaction(isc_db_handle* db) {
        ISC_STATUS_ARRAY status;
        // The empty parameter block asks for the server's default kind of transaction.
        clientApi().isc_start_transaction(status, &handle_, 1, db, 0, nullptr);
        check(status, "start transaction");
    }
    ~Transaction() {
        // A successful commit sets the handle to 0; after a failed one it is still set, and the
        // rollback happens here.
        if (handle_ != 0) {
            ISC_STATUS_ARRAY status;
            clientApi().isc_rollback_transaction(status, &handle_);
        }
    }
    void commit() {
        ISC_STATUS_ARRAY status;
        clientApi().isc_commit_transaction(status, &handle_);
        check(status, "commit");
    }
    isc_tr_handle* handle() { return &handle_; }

private:
    isc_tr_handle handle_ = 0;
};

// An XSQLDA ends in an array of column entries, so its size depends on the column count. The
// zeroed bytes own the memory and area is a view of them, valid as long as this object lives.
struct SqlDescriptor {
    explicit SqlDescriptor(short columns)
        : bytes(new char[XSQLDA_LENGTH(columns)]()), area(reinterpret_cast<XSQLDA*>(bytes.get())) {
        area->version = SQLDA_VERSION1;
        area->sqln = columns;
    }
    std::unique_ptr<char[]> bytes;
    XSQLDA* area;
};

// One parameter is a tag, a length in one byte and the value: "UTF8" becomes the tag, 4 and the
// four letters. The value can therefore have 255 bytes at most.
void appendParameter(std::string& dpb, char tag, const std::string& value) {
    dpb += tag;
    dpb += static_cast<char>(value.size());
    dpb += value;
}

}  // namespace

Connection::Connection(const std::string& dsn, const std::string& charset, const std::optional<Credentials>& login,
                       int parallelWorkers) {
    std::string dpb(1, static_cast<char>(isc_dpb_version1));
    appendParameter(dpb, isc_dpb_lc_ctype, charset);
    if (parallelWorkers > 0) {
        constexpr char kParallelWorkers = 100;  // isc_dpb_parallel_workers, Firebird 5's headers
        dpb += kParallelWorkers;
        dpb += static_cast<char>(1);
        dpb += static_cast<char>(parallelWorkers);
    }
    if (login) {
        appendParameter(dpb, isc_dpb_user_name, login->user);
        appendParameter(dpb, isc_dpb_password, login->password);
    }
    ISC_STATUS_ARRAY status;
    // The 0 before the name says that it ends at its zero byte; the parameter block can hold zero
    // bytes and goes with its length.
    clientApi().isc_attach_database(status, 0, dsn.c_str(), &db_, static_cast<short>(dpb.size()), dpb.data());
    check(status, "attach " + dsn);
}

Connection::~Connection() {
    ISC_STATUS_ARRAY status;
    if (db_ != 0) clientApi().isc_detach_database(status, &db_);
}

void Connection::execute(const std::string& statement) {
    Transaction transaction(&db_);
    ISC_STATUS_ARRAY status;
    clientApi().isc_dsql_execute_immediate(status, &db_, transaction.handle(), 0, statement.c_str(), SQL_DIALECT_V6,
                                           nullptr);
    check(status, statement.substr(0, 200));
    transaction.commit();
}

Rows Connection::query(const std::string& statement) {
    Transaction transaction(&db_);
    ISC_STATUS_ARRAY status;
    isc_stmt_handle handle = 0;
    clientApi().isc_dsql_allocate_statement(status, &db_, &handle);
    check(status, "allocate statement");
    // Declared after the transaction and so destroyed before it: when something below throws, the
    // statement is dropped first and the rollback follows.
    struct Freed {
        isc_stmt_handle* handle;
        ~Freed() {
            ISC_STATUS_ARRAY status;
            clientApi().isc_dsql_free_statement(status, handle, DSQL_drop);
        }
    } freed{&handle};

    // Room for one column is enough here, because prepare reports the real count in sqld even when
    // the entries do not fit.
    SqlDescriptor out(1);
    clientApi().isc_dsql_prepare(status, transaction.handle(), &handle, 0, statement.c_str(), SQL_DIALECT_V6, out.area);
    check(status, statement.substr(0, 200));
    const short columns = out.area->sqld;
    SqlDescriptor described(columns > 0 ? columns : 1);
    clientApi().isc_dsql_describe(status, &handle, SQL_DIALECT_V6, described.area);
    check(status, "describe");

    // Every column is read as text: the server converts numbers and dates.
    std::vector<std::unique_ptr<char[]>> buffers;
    std::vector<short> nulls(static_cast<std::size_t>(columns));
    for (short i = 0; i < columns; ++i) {
        XSQLVAR& column = described.area->sqlvar[i];
        // A number's sqllen is its binary size, 4 for an INTEGER, too short for its digits as
        // text; hence at least 64.
        const short length = column.sqllen < 64 ? 64 : column.sqllen;
        // The added 1 marks the column as nullable, which makes the server write the indicator.
        column.sqltype = SQL_VARYING + 1;
        column.sqllen = length;
        column.sqlscale = 0;
        // Two bytes more for the length that precedes a VARYING text.
        buffers.emplace_back(new char[static_cast<std::size_t>(length) + 2]());
        column.sqldata = buffers.back().get();
        column.sqlind = &nulls[static_cast<std::size_t>(i)];
    }
    clientApi().isc_dsql_execute(status, transaction.handle(), &handle, SQL_DIALECT_V6, nullptr);
    check(status, statement.substr(0, 200));

    Rows rows;
    for (;;) {
        const ISC_STATUS fetched = clientApi().isc_dsql_fetch(status, &handle, SQL_DIALECT_V6, described.area);
        // 100 is the fetch result for "no more rows", not an error.
        if (fetched == 100) break;
        check(status, "fetch");
        Row row;
        for (short i = 0; i < columns; ++i) {
            if (nulls[static_cast<std::size_t>(i)] < 0) {
                row.emplace_back(std::nullopt);
                continue;
            }
            const char* data = described.area->sqlvar[i].sqldata;
            unsigned short length;
            // Copied, not cast, because the char buffer promises no alignment for a short.
            std::memcpy(&length, data, sizeof length);
            row.emplace_back(std::string(data + 2, length));
        }
        rows.push_back(std::move(row));
    }
    transaction.commit();
    return rows;
}

Value Connection::scalar(const std::string& statement) {
    const Rows rows = query(statement);
    if (rows.size() != 1 || rows[0].size() != 1) throw DatabaseError("not one value: " + statement.substr(0, 200));
    return rows[0][0];
}

void createDatabase(const std::string& path, const std::string& charset) {
    const std::string statement = "CREATE DATABASE " + literal(path) + " DEFAULT CHARACTER SET " + charset;
    ISC_STATUS_ARRAY status;
    isc_db_handle db = 0;
    isc_tr_handle transaction = 0;
    // CREATE DATABASE needs no attachment beforehand; it leaves db attached to the new database,
    // hence the detach.
    clientApi().isc_dsql_execute_immediate(status, &db, &transaction, 0, statement.c_str(), SQL_DIALECT_V6, nullptr);
    check(status, statement);
    clientApi().isc_detach_database(status, &db);
    check(status, "detach " + path);
}

std::vector<std::string> statementsOf(const std::string& script) {
    std::vector<std::string> statements;
    std::string current;
    for (std::size_t i = 0; i < script.size(); ++i) {
        const char c = script[i];
        if (c == '/' && script.compare(i, 2, "/*") == 0) {
            const std::size_t end = script.find("*/", i + 2);
            // Stops on the closing slash; the loop's own ++i then steps past it.
            i = end == std::string::npos ? script.size() : end + 1;
        } else if (c == '-' && script.compare(i, 2, "--") == 0) {
            const std::size_t end = script.find('\n', i);
            i = end == std::string::npos ? script.size() : end;
        } else if (c == '\'') {
            // A doubled quote needs no special case: 'it''s' is read as 'it' and then 's', copied
            // one after the other. A ';' inside the quotes never reaches the branch that splits.
            const std::size_t end = script.find('\'', i + 1);
            const std::size_t last = end == std::string::npos ? script.size() - 1 : end;
            current += script.substr(i, last - i + 1);
            i = last;
        } else if (c == ';') {
            const std::size_t first = current.find_first_not_of(" \t\r\n");
            if (first != std::string::npos) {
                const std::string statement = current.substr(first, current.find_last_not_of(" \t\r\n") - first + 1);
                if (statement != "COMMIT") statements.push_back(statement);
            }
            current.clear();
        } else {
            current += c;
        }
    }
    return statements;
}

std::string literal(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c;
        if (c == '\'') quoted += '\'';
    }
    return quoted + "'";
}

}  // namespace sanvel::sql
