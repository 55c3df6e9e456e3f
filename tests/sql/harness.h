// What the SQL tests share: databases made the way an administrator makes
// them (isql-fb running the shipped declarations script), in the private
// server root the test run is given in FIREBIRD.
#ifndef SANVEL_TESTS_SQL_HARNESS_H
#define SANVEL_TESTS_SQL_HARNESS_H

#include <string>
#include <vector>

namespace sanvel::sql {

// A folder of this test run's own, below the build folder.
std::string workDir();

// A name for the running test's own files, unique within the test run.
std::string testFileName();

// Runs a program with arguments and environment additions; its exit code.
int run(const std::vector<std::string>& command, const std::vector<std::string>& environment = {});

// Creates a new database file (an old one of that name is removed) with the
// default character set and runs the declarations script on it.
void createDeclaredDatabase(const std::string& path, const std::string& charset);

}  // namespace sanvel::sql

#endif
