// A Firebird 2.5 database that has used the legacy edition for years,
// moved to a newer server as administrators move one: a backup with 2.5's
// own gbak through its server, a restore by the newer server's own engine,
// embedded (restoreCommand), the check on the restored database,
// declare_sanvel_udr.sql to move it to the UDR edition. The table's
// computed column, the view and the trigger that use the functions answer
// the same at every step. Run against the 2.5 server (the fb25 tests), onto
// each root SANVEL_TEST_MIGRATION_ROOTS names (Debian's 3.0 and the
// official runtimes).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "cp1251.h"
#include "harness.h"

namespace sanvel::sql {
namespace {

// The old database's own objects, as its administrator wrote them.
const char* const kObjects = R"(
CREATE TABLE PERSON (ID INTEGER NOT NULL PRIMARY KEY, FULL_NAME VARCHAR(100) CHARACTER SET WIN1251, BORN DATE,
    NOTE VARCHAR(250) CHARACTER SET WIN1251, SHORT_NAME COMPUTED BY (GETFIO(FULL_NAME)));
CREATE VIEW PERSON_VIEW (ID, LOWERED, AGE, WARD) AS
    SELECT ID, LOWER1251(FULL_NAME), GETAGE(BORN, '2001-05-17'), GETPALATA('Палата 1;Палата 2;', 2) FROM PERSON;
SET TERM ^;
CREATE TRIGGER PERSON_NOTE FOR PERSON BEFORE INSERT AS
BEGIN
    NEW.NOTE = GETBRIGADA(NEW.FULL_NAME, GETALIAS(NEW.FULL_NAME, 'Псевдоним'), '', '', 3) || ' ' || GETHBS(1)
        || GETAGESTR(NEW.BORN, '2001-05-17') || ' ' || REPSUB(NEW.FULL_NAME, ' ', '_');
END^
SET TERM ;^
INSERT INTO PERSON (ID, FULL_NAME, BORN) VALUES (1, 'Иванов Иван Иванович', '1960-05-17');
INSERT INTO PERSON (ID, FULL_NAME, BORN) VALUES (2, 'Ёлкина Мария', '1990-01-01');
COMMIT;
)";

// What the objects answer; the row the trigger fills is rolled back.
const char* const kQueries = R"(
SET HEADING OFF;
SELECT ID, SHORT_NAME, NOTE FROM PERSON ORDER BY ID;
SELECT ID, LOWERED, AGE, WARD FROM PERSON_VIEW ORDER BY ID;
INSERT INTO PERSON (ID, FULL_NAME, BORN) VALUES (3, 'Сидоров Пётр Ильич', '1941-06-22');
SELECT ID, SHORT_NAME, NOTE FROM PERSON WHERE ID = 3;
ROLLBACK;
)";

std::string writeScript(const std::string& path, const std::string& utf8Text) {
    std::ofstream(path, std::ios::binary) << test::cp1251(utf8Text);
    return path;
}

// A program's settings on a root: its engine embedded, its lock folder.
std::vector<std::string> onRoot(const std::string& root) {
    mkdir((root + "/lock").c_str(), 0700);
    return {"FIREBIRD=" + root, "LD_LIBRARY_PATH=" + root, "FIREBIRD_LOCK=" + root + "/lock"};
}

// The restore of a backup onto a root, by that root's engine, embedded.
// Debian's root: Debian's own gbak. Debian's service manager is not used
// there: after a restore that completed, its fbsvcmgr (3.0.11), embedded,
// now and then dies of SIGSEGV at its exit, printing nothing, whenever other
// processes keep the cores busy (about one run in two with two cores loaded,
// never on idle ones): its fb_shutdown unloads the engine while a thread of
// the service still runs in it. gbak restores in its main thread and never
// did so; the same fbsvcmgr on the official 3.0.14 client and engine never
// did either. The official runtimes have no gbak: their service manager.
std::vector<std::string> restoreCommand(const std::string& root, const std::string& backup, const std::string& moved) {
    if (root == SANVEL_DEBIAN_ROOT) return {SANVEL_GBAK, "-c", backup, moved};
    return {"fbsvcmgr", "service_mgr", "user", "SYSDBA", "action_restore", "bkp_file", backup, "dbname", moved, "res_create"};
}

// What isql prints for a script, blanks run together.
std::string isqlOutput(const std::string& database, const std::string& script, const std::vector<std::string>& env) {
    std::string output;
    const int status = run({SANVEL_ISQL, "-q", "-bail", "-ch", "WIN1251", "-i", script, database}, env, &output);
    EXPECT_EQ(status, 0) << output;
    return std::regex_replace(output, std::regex("[ \t]+"), " ");
}

std::string summaryOf(const std::string& checkOutput) {
    std::smatch m;
    return std::regex_search(checkOutput, m, std::regex("Summary: [^\n]*\\.")) ? m.str() : "(no summary)";
}

TEST(SqlMigration, From25ToTheNewerServers) {
    if (serverMajor() != 2) GTEST_SKIP() << "the move from Firebird 2.5 runs against the 2.5 server";
    const char* targets = std::getenv("SANVEL_TEST_MIGRATION_ROOTS");
    if (targets == nullptr || *targets == 0) GTEST_SKIP() << "SANVEL_TEST_MIGRATION_ROOTS names no newer server";
    const std::string root25 = std::getenv("SANVEL_TEST_SERVER_ROOT");
    const std::string dir = workDir();
    const std::string old = dir + "/migration-2.5.fdb";
    std::remove(old.c_str());
    // Made as its administrator made it: isql over a WIN1251 connection.
    const std::string create = writeScript(old + ".create.sql", "CREATE DATABASE '" + dsn(old) +
                                                                    "' DEFAULT CHARACTER SET WIN1251;\nINPUT '" +
                                                                    shippedScript(kLegacyScript) + "';\n" + kObjects);
    std::string output;
    ASSERT_EQ(run({SANVEL_ISQL, "-q", "-bail", "-ch", "WIN1251", "-i", create}, {}, &output), 0) << output;
    const std::string queries = writeScript(dir + "/migration-queries.sql", kQueries);
    const std::string answers = isqlOutput(dsn(old), queries, {});
    ASSERT_NE(answers.find(test::cp1251("Иванов И.И.")), std::string::npos) << answers;

    // The backup, by 2.5's own gbak, through its server.
    const std::string backup = dir + "/migration-2.5.fbk";
    std::remove(backup.c_str());
    ASSERT_EQ(run({root25 + "/bin/gbak", "-b", dsn(old), backup}, {"FIREBIRD=" + root25, "LD_LIBRARY_PATH=" + root25 + "/lib"},
                  &output),
              0)
        << output;

    std::istringstream roots(targets);
    for (std::string root; std::getline(roots, root, ',');) {
        SCOPED_TRACE(root);
        const auto env = onRoot(root);
        const std::string moved = dir + "/migration-" + root.substr(root.rfind('/') + 1) + ".fdb";
        std::remove(moved.c_str());
        ASSERT_EQ(run(restoreCommand(root, backup, moved), env, &output), 0) << output;
        EXPECT_EQ(isqlOutput(moved, queries, env), answers);

        const std::string check = shippedScript("check_sanvel.sql");
        EXPECT_EQ(summaryOf(isqlOutput(moved, check, env)), "Summary: 9 functions, 9 ok, 0 with warnings, 0 with errors.");

        // To the UDR edition: every function altered in place, the objects
        // that use them kept.
        ASSERT_EQ(run({SANVEL_ISQL, "-q", "-bail", "-i", shippedScript(kUdrScript), moved}, env, &output), 0) << output;
        EXPECT_EQ(isqlOutput(moved, queries, env), answers);
        const std::string udrCheck = isqlOutput(moved, check, env);
        EXPECT_EQ(summaryOf(udrCheck), "Summary: 9 functions, 9 ok, 0 with warnings, 0 with errors.");
        EXPECT_NE(udrCheck.find("GETFIO sanvel_udr!GetFio ok"), std::string::npos) << udrCheck;
    }
}

}  // namespace
}  // namespace sanvel::sql
