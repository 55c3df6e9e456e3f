// What the SQL tests share: databases made the way an administrator makes
// them (isql-fb running the shipped declarations script), in the private
// server root the test run is given in FIREBIRD.
#ifndef SANVEL_TESTS_SQL_HARNESS_H
#define SANVEL_TESTS_SQL_HARNESS_H

#include <string>
#include <vector>

namespace sanvel::sql {

class Connection;

// A folder of this test run's own, below the build folder.
std::string workDir();

// A name for the running test's own files, unique within the test run.
std::string testFileName();

// Runs a program with arguments and environment additions; its exit code,
// or 128 plus the number of the signal that ended it.
// With output given, what the program writes to stdout and stderr lands there.
int run(const std::vector<std::string>& command, const std::vector<std::string>& environment = {},
        std::string* output = nullptr);

// The database name a test gives the server for a database file: the path
// itself (embedded), or "127.0.0.1/PORT:path" where the run is given a
// server to reach through (SANVEL_TEST_SERVER_ROOT: a root made by
// scripts/tarball_runtime.sh and started by it, whose files "server" and
// "password" hold the address and SYSDBA's password of this run; the
// password is handed to isql and the client library as ISC_PASSWORD).
std::string dsn(const std::string& path);

// The major version of the server the suite is run against, as the test's
// registration names it (SANVEL_TEST_FIREBIRD_VERSION); 0 when not named.
int serverMajor();

// A file's whole contents; empty when it cannot be read.
std::string readFile(const std::string& path);

// The folder a module is loaded from: the installed one the package test
// names in the environment variable, or the build's.
std::string moduleDir(const char* variable);

// Makes a private server root with scripts/fbroot.sh, a copy of the root the
// test run is given (FIREBIRD; Debian's when unset), allowing the modules'
// folders; its exit code.
int makePrivateRoot(const std::string& root);

// The shipped declaration scripts, in sql/.
inline constexpr const char* kLegacyScript = "declare_sanvel.sql";
inline constexpr const char* kUdrScript = "declare_sanvel_udr.sql";

// The full path of a shipped script.
std::string shippedScript(const std::string& name);

// Creates a new database file (an old one of that name is removed) with the
// default character set and runs the given scripts on it with isql-fb.
void createDeclaredDatabase(const std::string& path, const std::string& charset,
                            const std::vector<std::string>& scripts = {shippedScript(kLegacyScript)});

// Runs a script on an existing database with isql-fb; its exit code.
int runScript(const std::string& database, const std::string& script);

// The version of the engine a connection is served by, e.g. "5.0.4".
std::string engineVersion(Connection& db);
// Its major version, 3 for "3.0.11".
int engineMajor(Connection& db);

}  // namespace sanvel::sql

#endif
