// What the server versions do differently, in the version the test run is
// given (FIREBIRD): the suite runs against Debian's 3.0 and the official
// 3.0, 4.0 and 5.0 runtimes, and these tests pin down where they differ.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include "cp1251.h"
#include "fbclient.h"
#include "harness.h"
#include "oracles.h"

namespace sanvel::sql {
namespace {

// The test run's own server version answers, not another one found first
// (Debian's client library, say, when the runtime's is not picked up).
TEST(SqlVersions, TheGivenServerVersionAnswers) {
    const char* expected = std::getenv("SANVEL_TEST_FIREBIRD_VERSION");
    if (expected == nullptr || *expected == 0) GTEST_SKIP() << "SANVEL_TEST_FIREBIRD_VERSION not set";
    const std::string path = workDir() + "/version.fdb";
    createDeclaredDatabase(path, "WIN1251");
    Connection db(path, "WIN1251");
    EXPECT_EQ(engineVersion(db), expected);
    EXPECT_EQ(db.scalar("SELECT GETFIO('Ivanov Ivan') FROM RDB$DATABASE"), "Ivanov I.");
}

// A private root of the test run's server version with firebird.conf
// changed: each setting given replaces the line of its key.
std::string variantRoot(const std::string& name, const std::map<std::string, std::string>& settings) {
    const char* given = std::getenv("FIREBIRD");
    if (given == nullptr) throw std::runtime_error("FIREBIRD not set");
    const std::string root = workDir() + "/" + name + "-root-" + std::to_string(getpid());
    if (makePrivateRoot(root) != 0)
        throw std::runtime_error("private root " + root);
    std::ifstream in(root + "/firebird.conf");
    std::string conf, line;
    while (std::getline(in, line)) {
        const std::string key = line.substr(0, line.find_first_of(" ="));
        if (settings.count(key) == 0) conf += line + "\n";
    }
    for (const auto& [key, value] : settings) conf += key + " = " + value + "\n";
    std::ofstream(root + "/firebird.conf") << conf;
    mkdir((root + "/lock").c_str(), 0700);
    return root;
}

// isql-fb on a script, in another root; its exit code and what it wrote.
int isqlIn(const std::string& root, const std::string& scriptText, std::string& output) {
    const std::string script = root + "/" + testFileName() + ".sql";
    std::ofstream(script) << scriptText;
    return run({SANVEL_ISQL, "-q", "-bail", "-i", script}, {"FIREBIRD=" + root, "FIREBIRD_LOCK=" + root + "/lock"},
               &output);
}

// UdfAccess = None is what Firebird 4.0 and 5.0 ship with (and Debian's
// 3.0). The legacy declarations are still accepted, and every call fails
// with the text the README quotes; the UDR edition does not depend on it.
TEST(SqlVersions, UdfAccessNone) {
    const std::string root = variantRoot("udf-none", {{"UdfAccess", "None"}});
    const std::string call = "SELECT GETFIO('Ivanov Ivan Ivanovich') FROM RDB$DATABASE;\n";
    for (const char* edition : {kLegacyScript, kUdrScript}) {
        const std::string path = workDir() + "/udf-none-" + edition + ".fdb";
        std::remove(path.c_str());
        std::string output;
        const int status = isqlIn(root,
                                  "SET SQL DIALECT 3;\nCREATE DATABASE '" + path + "' DEFAULT CHARACTER SET WIN1251;\n" +
                                      "INPUT '" + shippedScript(edition) + "';\n" + call,
                                  output);
        if (edition == kLegacyScript) {
            EXPECT_NE(status, 0) << output;
            EXPECT_NE(output.find("function GETFIO is not defined"), std::string::npos) << output;
            EXPECT_NE(output.find("module name or entrypoint could not be found"), std::string::npos) << output;
            Connection db(path, "WIN1251");
            EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM RDB$FUNCTIONS WHERE RDB$LEGACY_FLAG = 1"), "9");
        } else {
            EXPECT_EQ(status, 0) << output;
            EXPECT_NE(output.find("Ivanov I.I."), std::string::npos) << output;
        }
    }
    run({"rm", "-rf", root});
}

// The suites run once per edition, named by it.
std::string editionName(const testing::TestParamInfo<const char*>& info) {
    return info.param == kLegacyScript ? "Legacy" : "Udr";
}

// Firebird 4.0 and later, in both editions. CURRENT_TIMESTAMP and
// TIMESTAMP WITH TIME ZONE reach a date argument as text ending in the
// zone's name or offset, and the date is read as the value's own zone has
// it; INT128 and DECFLOAT values reach the small-integer arguments.
class SqlSinceFirebird4 : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        path_ = workDir() + "/" + testFileName() + ".fdb";
        createDeclaredDatabase(path_, "WIN1251", {shippedScript(GetParam())});
        db_ = std::make_unique<Connection>(path_, "WIN1251");
        if (engineMajor(*db_) < 4) GTEST_SKIP() << "no time zones before Firebird 4.0";
    }

    struct Case {
        const char* expression;
        const char* expected;
    };
    void expect(std::initializer_list<Case> cases) {
        for (const auto& c : cases)
            EXPECT_EQ(db_->scalar(std::string("SELECT ") + c.expression + " FROM RDB$DATABASE"), c.expected)
                << c.expression;
    }

    std::string path_;
    std::unique_ptr<Connection> db_;
};

TEST_P(SqlSinceFirebird4, ValuesWithAZone) {
    expect({
        // 01:00 at +05:00 is the day before in UTC: the zone's own date counts.
        {"GETAGE(DATE '1960-05-17', TIMESTAMP '2001-05-17 01:00:00 +05:00')", "41"},
        {"GETAGE(DATE '1960-05-17', TIMESTAMP '2001-05-16 23:00:00 -05:00')", "40"},
        {"GETAGESTR(TIMESTAMP '1960-05-17 23:30:00 -10:00', DATE '2001-05-17')", "41"},
        // The longest zone name: 57 characters of text.
        {"CHAR_LENGTH(CAST(TIMESTAMP '2001-05-17 10:00:00 America/Argentina/ComodRivadavia' AS VARCHAR(64)))", "57"},
        {"GETAGE(DATE '1960-05-17', TIMESTAMP '2001-05-17 10:00:00 America/Argentina/ComodRivadavia')", "41"},
        {"GETAGESTR(TIMESTAMP '1960-05-18 00:00:00 America/Argentina/ComodRivadavia', "
         "TIMESTAMP '2001-05-17 23:59:59 America/Argentina/ComodRivadavia')",
         "40"},
    });
}

// CURRENT_TIMESTAMP is read in the session's zone, the zone CURRENT_DATE is
// in. At +14:00 and at -12:00 the local date differs from the UTC date for
// half of each day, so one of them would show a date read in another zone.
TEST_P(SqlSinceFirebird4, CurrentTimestampInTheSessionZone) {
    for (const char* zone : {"+14:00", "-12:00", "America/Argentina/ComodRivadavia", "Europe/Moscow"}) {
        SCOPED_TRACE(zone);
        db_->execute(std::string("SET TIME ZONE '") + zone + "'");
        expect({
            {"RDB$GET_CONTEXT('SYSTEM', 'SESSION_TIMEZONE')", zone},
            {"GETAGE(DATEADD(-41 YEAR TO CURRENT_DATE), CURRENT_TIMESTAMP)", "41"},
            {"GETAGE(DATEADD(1 DAY TO DATEADD(-41 YEAR TO CURRENT_DATE)), CURRENT_TIMESTAMP)", "40"},
            {"GETAGESTR(DATEADD(-7 YEAR TO CURRENT_TIMESTAMP), CURRENT_TIMESTAMP)", "7"},
            {"GETAGESTR(DATEADD(-7 YEAR TO LOCALTIMESTAMP), LOCALTIMESTAMP)", "7"},
            {"GETAGE(CURRENT_TIMESTAMP, CURRENT_DATE)", "0"},
        });
    }
}

// A database declared with 30-character dates, as these scripts did before
// Firebird 4.0 was tested, refuses CURRENT_TIMESTAMP there; the UDR script
// run on it, the migration, gives it the longer arguments.
TEST(SqlTimeZoneMigration, ThirtyCharacterDatesAndTheUdrScript) {
    const std::string oldScript = workDir() + "/declare_sanvel_30.sql";
    std::ofstream(oldScript) << std::regex_replace(readFile(shippedScript(kLegacyScript)), std::regex("CSTRING\\(64\\)"), "CSTRING(30)");
    const std::string path = workDir() + "/dates30.fdb";
    createDeclaredDatabase(path, "WIN1251", {oldScript});
    const std::string age = "SELECT GETAGE(DATEADD(-41 YEAR TO CURRENT_DATE), CURRENT_TIMESTAMP) FROM RDB$DATABASE";
    {
        Connection db(path, "WIN1251");
        if (engineMajor(db) < 4) GTEST_SKIP() << "no time zones before Firebird 4.0";
        try {
            db.scalar(age);
            ADD_FAILURE() << "a time stamp with its zone fitted 30 characters";
        } catch (const DatabaseError& error) {
            EXPECT_NE(std::string(error.what()).find("string right truncation"), std::string::npos) << error.what();
        }
    }
    ASSERT_EQ(runScript(path, shippedScript(kUdrScript)), 0);
    Connection db(path, "WIN1251");
    EXPECT_EQ(db.scalar(age), "41");
}

TEST_P(SqlSinceFirebird4, Int128AndDecfloatArguments) {
    expect({
        {"GETHBS(CAST(1 AS INT128))", "+"},
        {"GETHBS(CAST(1 AS DECFLOAT(16)))", "+"},
        {"GETHBS(CAST(0.6 AS DECFLOAT(34)))", "+"},  // rounded to 1 on the way
        {"GETPALATA('A;B;C;', CAST(3 AS INT128))", "C"},
        {"GETBRIGADA('Petrov', 'Sidorov', '', '', CAST(2 AS DECFLOAT(34)))", "Pe,Si"},
    });
}

INSTANTIATE_TEST_SUITE_P(Editions, SqlSinceFirebird4, testing::Values(kLegacyScript, kUdrScript),
                         editionName);

// The threads of this process.
int threadCount() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

// Firebird 5.0 builds an index with parallel workers: an expression index
// over a function then calls it from several threads of one statement.
// Each key must still be the one of its own row.
class SqlParallelIndex : public testing::TestWithParam<const char*> {};

TEST_P(SqlParallelIndex, ExpressionIndexBuiltByParallelWorkers) {
    const std::string path = workDir() + "/" + testFileName() + ".fdb";
    createDeclaredDatabase(path, "WIN1251", {shippedScript(GetParam())});
    Connection db(path, "WIN1251", std::nullopt, 4);
    if (engineMajor(db) < 5) GTEST_SKIP() << "no parallel workers before Firebird 5.0";
    // The workers share the table by pointer pages: the filler spreads the
    // rows over several of them. The number in the surname makes every
    // short name its own.
    db.execute("CREATE TABLE PERSON (ID INTEGER NOT NULL PRIMARY KEY, FULL_NAME VARCHAR(120), FILLER VARCHAR(400))");
    db.execute(test::cp1251(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE N VARCHAR(120); BEGIN "
        "  WHILE (I < 100000) DO BEGIN "
        "    N = DECODE(MOD(I, 5), 0, 'Иванов', 1, 'Петрова', 2, 'Ёлкин', 3, 'Smith', 'Ли') "
        "      || I || ' ' || DECODE(MOD(I / 5, 4), 0, 'Иван', 1, 'Мария', 2, 'John', 'Ёжик') "
        "      || IIF(MOD(I, 3) = 0, '', ' ' || DECODE(MOD(I / 20, 3), 0, 'Ильич', 1, 'Paul', 'Петровна')); "
        "    INSERT INTO PERSON VALUES (:I, :N, RPAD('', 400, :N)); "
        "    I = I + 1; "
        "  END "
        "END"));
    ASSERT_EQ(db.scalar("SELECT MON$PARALLEL_WORKERS FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION"),
              "4");
    // The workers are threads of this process while the index is built.
    const int before = threadCount();
    std::atomic<bool> building{true};
    std::atomic<int> most{0};
    std::thread watch([&] {
        while (building) {
            most = std::max(most.load(), threadCount());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    db.execute("CREATE INDEX PERSON_FIO ON PERSON COMPUTED BY (GETFIO(FULL_NAME))");
    building = false;
    watch.join();
    EXPECT_GE(most.load(), before + 2) << "the index was built without workers";  // the watch and one worker at least

    // Every row is found through the index under the key of its own name.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM PERSON A JOIN PERSON B "
                        "ON GETFIO(B.FULL_NAME) = GETFIO(A.FULL_NAME) AND B.ID = A.ID "
                        "PLAN JOIN (A NATURAL, B INDEX (PERSON_FIO))"),
              "100000");
    // The keys are the short names, as the removals give them.
    for (int id : {0, 1, 2, 3, 4, 7, 20, 41, 99999}) {
        const std::string name = *db.scalar("SELECT FULL_NAME FROM PERSON WHERE ID = " + std::to_string(id));
        EXPECT_EQ(db.scalar("SELECT LIST(ID) FROM PERSON WHERE GETFIO(FULL_NAME) = " +
                            literal(test::fioByRemovals(name)) + " PLAN (PERSON INDEX (PERSON_FIO))"),
                  std::to_string(id))
            << test::utf8(name);
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, SqlParallelIndex, testing::Values(kLegacyScript, kUdrScript),
                         editionName);

}  // namespace
}  // namespace sanvel::sql
