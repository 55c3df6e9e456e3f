// The two editions side by side in one database: the legacy declarations
// and the UDR ones (renamed UDR_...), called on the same rows of random
// inputs, must give the same results; and a database declared with the
// legacy script moves to the UDR edition with its views, procedures and
// triggers intact.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <regex>
#include <sstream>

#include "cp1251.h"
#include "fbclient.h"
#include "harness.h"

namespace sanvel::sql {
namespace {

// The UDR script with every function renamed UDR_<name>.
std::string renamedUdrScript(const std::string& folder) {
    // The replacement touches only the name after the CREATE clause, so "CREATE OR ALTER FUNCTION
    // GETFIO" becomes "CREATE OR ALTER FUNCTION UDR_GETFIO". Under its own name the function would
    // alter the legacy declaration in place, and there would be nothing left to compare.
    const std::string renamed =
        std::regex_replace(readFile(shippedScript(kUdrScript)), std::regex("CREATE OR ALTER FUNCTION "), "CREATE OR ALTER FUNCTION UDR_");
    const std::string path = folder + "/udr_renamed.sql";
    // The temporary stream closes at the end of this statement, so the script is written out
    // before its path is returned.
    std::ofstream(path) << renamed;
    return path;
}

std::string randomText(std::mt19937& random, std::size_t maxLength) {
    // The Cyrillic letters are converted first because the loop below picks single bytes: in
    // Windows-1251 each byte is a whole letter, in UTF-8 it would be half of one. The semicolon
    // stands twice and so comes up twice as often.
    static const std::string alphabet = "aAbB ;;.-" + test::cp1251("жЖёЁ") + "0123456789";
    std::string text;
    // The length runs from 0 to maxLength inclusive, so the empty text occurs too, as a value
    // distinct from NULL.
    const std::size_t length = random() % (maxLength + 1);
    for (std::size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    return text;
}

// A text column's SQL value: NULL now and then.
std::string valueOf(std::mt19937& random, const std::string& text) {
    return random() % 10 == 0 ? "NULL" : literal(text);
}

// Each call is evaluated in both editions within one SELECT over the same row, so a difference can
// only come from the functions and not from the data.
TEST(SqlEditions, LegacyAndUdrGiveTheSameRows) {
    const std::string path = workDir() + "/editions.fdb";
    createDeclaredDatabase(path, "WIN1251", {shippedScript(kLegacyScript), renamedUdrScript(workDir())});
    Connection db(path, "WIN1251");
    db.execute("CREATE TABLE INPUTS (ID INTEGER, A VARCHAR(60), B VARCHAR(10), C VARCHAR(10), D VARCHAR(30), "
               "E VARCHAR(30), N SMALLINT)");
    // The seed is fixed so that a failing row comes back when the same build is run again.
    std::mt19937 random(20261222);
    for (int id = 0; id < 1500; ++id) {
        // Years run from 1900 to 2049, months from 10 to 12 and days from 10 to 29. Every part has
        // its full width without padding, and the day exists in each of these months: draws of 37,
        // 2 and 5 give 1937-12-15.
        const std::string date = std::to_string(1900 + random() % 150) + "-" + std::to_string(10 + random() % 3) + "-" +
                                 std::to_string(10 + random() % 20);
        // One D in five is random text of up to 12 characters, so the date functions are also
        // compared on input that is mostly no date.
        const std::string dateOrNot = random() % 5 == 0 ? randomText(random, 12) : date;
        // The range is -2 to 9, which takes in negative numbers and zero.
        const int number = static_cast<int>(random() % 12) - 2;
        db.execute("INSERT INTO INPUTS VALUES (" + std::to_string(id) + ", " + valueOf(random, randomText(random, 60)) +
                   ", " + valueOf(random, randomText(random, 3)) + ", " + valueOf(random, randomText(random, 4)) + ", " +
                   valueOf(random, dateOrNot) + ", " + valueOf(random, date + " 10:00:00") + ", " +
                   (random() % 10 == 0 ? "NULL" : std::to_string(number)) + ")");
    }
    // Each entry must begin with the function's name, because the query below also uses it with
    // UDR_ put directly in front.
    const std::string calls[] = {
        "LOWER1251(A)", "REPSUB(A, B, C)", "GETPALATA(A, N)", "GETHBS(N)", "GETBRIGADA(A, B, C, A, N)",
        "GETAGESTR(D, E)", "GETAGE(D, E)", "GETFIO(A)", "GETALIAS(A, B)",
    };
    for (const std::string& call : calls) {
        const Rows rows = db.query("SELECT ID, " + call + ", UDR_" + call + " FROM INPUTS ORDER BY ID");
        ASSERT_EQ(rows.size(), 1500u);
        int differing = 0;
        for (const Row& row : rows) {
            // The count rises only for differing rows, and only the first three are printed. Two
            // NULLs are equal, while NULL and the empty text differ.
            if (row[1] != row[2] && ++differing <= 3)
                ADD_FAILURE() << call << " row " << *row[0] << ": legacy [" << test::utf8(row[1].value_or("NULL"))
                              << "] udr [" << test::utf8(row[2].value_or("NULL")) << "]";
        }
        EXPECT_EQ(differing, 0) << call;
    }
}

TEST(SqlEditions, TheUdrScriptMigratesALegacyDatabase) {
    const std::string path = workDir() + "/migration.fdb";
    createDeclaredDatabase(path, "WIN1251");
    {
        // This block closes the connection before the script runs, so no attachment is still using
        // the functions being altered.
        Connection db(path, "WIN1251");
        db.execute("CREATE TABLE PERSON (FULL_NAME VARCHAR(100), SHORT_NAME VARCHAR(200))");
        // The view, the procedure and the trigger all depend on the functions. Firebird refuses to
        // drop a function in use, so the script has to alter each one in place.
        db.execute("CREATE VIEW PERSON_SHORT AS SELECT GETFIO(FULL_NAME) AS SHORT_NAME FROM PERSON");
        db.execute("CREATE PROCEDURE SHORTEN (NAME VARCHAR(100)) RETURNS (SHORT_NAME VARCHAR(200)) AS "
                   "BEGIN SHORT_NAME = GETFIO(LOWER1251(NAME)); SUSPEND; END");
        db.execute("CREATE TRIGGER PERSON_BI FOR PERSON BEFORE INSERT AS "
                   "BEGIN NEW.SHORT_NAME = GETFIO(NEW.FULL_NAME); END");
        db.execute("INSERT INTO PERSON (FULL_NAME) VALUES ('Ivanov Ivan Ivanovich')");
    }
    ASSERT_EQ(runScript(path, shippedScript(kUdrScript)), 0);

    Connection db(path, "WIN1251");
    // Nine UDR functions here and no legacy ones below show that the declarations were converted,
    // not added beside the old ones.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM RDB$FUNCTIONS WHERE RDB$SYSTEM_FLAG = 0 AND RDB$ENGINE_NAME = 'UDR'"), "9");
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM RDB$FUNCTIONS WHERE RDB$LEGACY_FLAG = 1"), "0");
    db.execute("INSERT INTO PERSON (FULL_NAME) VALUES ('Petrov Petr Petrovich')");
    // Ivanov's short name was stored by the trigger before the move and Petrov's after it; the
    // view computes both afresh.
    EXPECT_EQ(db.query("SELECT SHORT_NAME FROM PERSON ORDER BY 1"), (Rows{{"Ivanov I.I."}, {"Petrov P.P."}}));
    EXPECT_EQ(db.query("SELECT SHORT_NAME FROM PERSON_SHORT ORDER BY 1"), (Rows{{"Ivanov I.I."}, {"Petrov P.P."}}));
    // The lower-case result shows that both nested calls ran: "SIDOROV SIDOR" becomes "sidorov
    // sidor", then "sidorov s.".
    EXPECT_EQ(db.scalar("SELECT SHORT_NAME FROM SHORTEN('SIDOROV SIDOR')"), "sidorov s.");
}

// The drop script removes the declarations of either edition.
TEST(SqlEditions, TheDropScriptRemovesEitherEdition) {
    for (const char* script : {kLegacyScript, kUdrScript}) {
        // Firebird 2.5 has no UDR; it is run through its server.
        if (script == kUdrScript && serverMajor() != 0 && serverMajor() < 3) continue;
        // The script's name is part of the path, which gives each edition a database of its own.
        const std::string path = workDir() + "/drop_" + script + ".fdb";
        createDeclaredDatabase(path, "WIN1251", {shippedScript(script)});
        ASSERT_EQ(runScript(path, shippedScript("drop_sanvel.sql")), 0) << script;
        Connection db(dsn(path), "WIN1251");
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM RDB$FUNCTIONS WHERE RDB$SYSTEM_FLAG = 0"), "0") << script;
    }
}

// A text with a character that Windows-1251 lacks cannot be passed: the
// statement fails with the server's transliteration error, casting to WIN1251
// first fails the same, and the connection goes on. A procedure that catches
// the error per row reports the other rows.
TEST(SqlEditions, ACharacterWin1251LacksFailsTheStatementOnly) {
    for (const char* script : {kLegacyScript, kUdrScript}) {
        const std::string path = workDir() + "/transliteration_" + script + ".fdb";
        // The database and the connection are both UTF8, so the table can hold the "Ä"; the
        // conversion fails only when the text has to become WIN1251.
        createDeclaredDatabase(path, "UTF8", {shippedScript(script)});
        Connection db(path, "UTF8");
        db.execute("CREATE TABLE PERSON (ID INTEGER, FULL_NAME VARCHAR(100))");
        db.execute("INSERT INTO PERSON VALUES (1, 'Иванов Иван Иванович')");
        db.execute("INSERT INTO PERSON VALUES (2, 'Äpfel Anna')");
        db.execute("INSERT INTO PERSON VALUES (3, 'Petrov Petr')");
        // The second and third statements read all three people, and the one unsuitable name in
        // row 2 is enough to fail them.
        const char* failing[] = {
            "SELECT GETFIO('Äpfel Anna') FROM RDB$DATABASE",
            "SELECT GETFIO(FULL_NAME) FROM PERSON",
            "SELECT GETFIO(CAST(FULL_NAME AS VARCHAR(100) CHARACTER SET WIN1251)) FROM PERSON",
        };
        for (const char* statement : failing) {
            try {
                db.query(statement);
                ADD_FAILURE() << script << ": no error from " << statement;
            } catch (const DatabaseError& error) {
                EXPECT_NE(std::string(error.what()).find("Cannot transliterate character between character sets"),
                          std::string::npos)
                    << script << ": " << error.what();
            }
            // The same connection is used again after each error, to show that only the statement
            // was lost.
            EXPECT_EQ(db.scalar("SELECT GETFIO('Ivanov Ivan') FROM RDB$DATABASE"), "Ivanov I.") << script;
        }
        // The inner BEGIN and END confine the handler to one row: SHORT_NAME arrives holding the
        // full name, becomes NULL on the error, and SUSPEND still returns the row. A handler
        // outside the loop would end it at row 2.
        db.execute("CREATE PROCEDURE SHORT_NAMES RETURNS (ID INTEGER, SHORT_NAME VARCHAR(200)) AS BEGIN "
                   "FOR SELECT ID, FULL_NAME FROM PERSON ORDER BY ID INTO :ID, :SHORT_NAME DO BEGIN "
                   "BEGIN SHORT_NAME = GETFIO(SHORT_NAME); "
                   "WHEN GDSCODE arith_except DO SHORT_NAME = NULL; END "
                   "SUSPEND; END END");
        EXPECT_EQ(db.query("SELECT ID, SHORT_NAME FROM SHORT_NAMES"),
                  (Rows{{"1", "Иванов И.И."}, {"2", std::nullopt}, {"3", "Petrov P."}}))
            << script;
    }
}

}  // namespace
}  // namespace sanvel::sql
