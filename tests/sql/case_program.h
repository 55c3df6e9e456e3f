// What the SQL test programs that load a runtime's client library
// themselves share (tests/windows/test_sql.cpp in the official Windows
// runtimes, tests/release/test_release_sql.cpp in official Linux roots, also
// ARM64 under qemu): counted checks, databases declared with a shipped
// script statement by statement, and the case tables of sql_cases.h run
// over a connection of a given character set.
#ifndef SANVEL_TESTS_SQL_CASE_PROGRAM_H
#define SANVEL_TESTS_SQL_CASE_PROGRAM_H

#include <atomic>
#include <string>

#include "fbclient.h"
#include "sql_cases.h"

namespace sanvel::sql::program {

extern std::atomic<int> passed, failed;

// Counts a check; prints what failed.
void expect(bool ok, const std::string& what);

std::string readFile(const std::string& path);

struct Edition {
    const char* name;
    const char* script;
};
inline constexpr Edition kEditions[] = {{"legacy", "declare_sanvel.sql"}, {"UDR", "declare_sanvel_udr.sql"}};

struct Setting {
    const char* databaseCharset;
    const char* connectionCharset;
};
// A database is made for the first setting of its character set; the next
// settings of that character set connect to it in another one.
inline constexpr Setting kSettings[] = {
    {"WIN1251", "WIN1251"}, {"WIN1251", "UTF8"}, {"UTF8", "UTF8"}, {"UTF8", "WIN1251"}};

// Creates a database, runs a declarations script on it and makes the table
// the date cases read; false, with the failure counted, when the server
// refuses any of it.
bool declaredDatabase(const std::string& path, const char* charset, const std::string& script);

// Every case table over one connection in the setting's character set.
void runCaseTables(const std::string& path, const Setting& setting, const std::string& label);

// One SELECT of all nine functions gives its expected row; the texts in it
// are the caller's own, so a result of another thread's would show.
bool callMatches(Connection& db, const cases::Call& call);

}  // namespace sanvel::sql::program

#endif
