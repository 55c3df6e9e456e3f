// The nine functions answering from SQL in a real embedded Firebird, in
// WIN1251 and UTF8 databases and over WIN1251 and UTF8 connections. The
// case texts are written in UTF-8 and sent in the connection's character
// set; the results must be the same in every setting.
#include <gtest/gtest.h>

#include "cp1251.h"
#include "fbclient.h"
#include "harness.h"
#include "oracles.h"

namespace sanvel::sql {
namespace {

struct Setting {
    const char* name;
    const char* databaseCharset;
    const char* connectionCharset;
    const char* script = kLegacyScript;  // the edition: legacy UDF or UDR
};

// Test names show the setting's name, not its bytes.
void PrintTo(const Setting& setting, std::ostream* out) { *out << setting.name; }

const Setting kSettings[] = {
    {"Win1251DatabaseWin1251Connection", "WIN1251", "WIN1251"},
    {"Win1251DatabaseUtf8Connection", "WIN1251", "UTF8"},
    {"Utf8DatabaseUtf8Connection", "UTF8", "UTF8"},
    {"Utf8DatabaseWin1251Connection", "UTF8", "WIN1251"},
    {"NoneDatabaseWin1251Connection", "NONE", "WIN1251"},
    {"UdrWin1251DatabaseWin1251Connection", "WIN1251", "WIN1251", kUdrScript},
    {"UdrWin1251DatabaseUtf8Connection", "WIN1251", "UTF8", kUdrScript},
    {"UdrUtf8DatabaseUtf8Connection", "UTF8", "UTF8", kUdrScript},
    {"UdrNoneDatabaseWin1251Connection", "NONE", "WIN1251", kUdrScript},
};

class SqlFunctions : public testing::TestWithParam<Setting> {
protected:
    void SetUp() override {
        const Setting& setting = GetParam();
        path_ = workDir() + "/" + testFileName() + ".fdb";
        createDeclaredDatabase(path_, setting.databaseCharset, {shippedScript(setting.script)});
        db_ = std::make_unique<Connection>(path_, setting.connectionCharset);
    }

    bool win1251() const { return std::string(GetParam().connectionCharset) == "WIN1251"; }
    // A UTF-8 text as the connection sends and reads it.
    std::string wire(const std::string& utf8Text) const { return win1251() ? test::cp1251(utf8Text) : utf8Text; }
    std::string readable(const std::string& wireText) const { return win1251() ? test::utf8(wireText) : wireText; }

    // The value of one SQL expression, read back as UTF-8.
    Value evaluate(const std::string& expression) {
        const Value value = db_->scalar("SELECT " + wire(expression) + " FROM RDB$DATABASE");
        if (!value) return value;
        return readable(*value);
    }

    struct ExpressionCase {
        const char* expression;
        const char* expected;
    };

    void expect(std::initializer_list<ExpressionCase> cases) {
        for (const auto& c : cases) {
            const Value value = evaluate(c.expression);
            ASSERT_TRUE(value.has_value()) << c.expression;
            EXPECT_EQ(*value, c.expected) << c.expression;
        }
    }

    std::string path_;
    std::unique_ptr<Connection> db_;
};

TEST_P(SqlFunctions, EveryFunction) {
    expect({
        {"GETFIO('Иванов Иван Иванович')", "Иванов И.И."},
        {"GETFIO('Ivanov Ivan')", "Ivanov I."},
        {"GETFIO('Ivanov  Ivan')", "Ivanov I.v."},
        {"GETFIO('Петров')", "Петров"},
        {"LOWER1251('ИВАНОВ Иван Ёлкин')", "иванов иван ёлкин"},
        {"LOWER1251('ЎЇҐЄІЂЉЊЌЋЏ ABC')", "ўїґєіђљњќћџ abc"},
        {"REPSUB('Москва МОСКВА москва', 'москва', 'X')", "Москва МОСКВА X"},
        {"REPSUB('Hello World', 'world', 'There')", "Hello There"},
        {"REPSUB('ab', 'a', 'ab')", "abb"},
        {"REPSUB('xaab', 'ab', 'b')", "xb"},
        {"REPSUB('1;2;3', ';', ', ')", "1, 2, 3"},
        {"GETPALATA('Палата 1;Палата 2;Палата 3;', 2)", "Палата 2"},
        {"GETPALATA('A;;B;', 3)", "B"},
        {"GETPALATA('Ward1;Ward2', 2)", ""},
        {"GETPALATA('x;0123456789012345678901234567890123456789;', 2)", "012345678901234567890123456789"},
        {"GETHBS(1)", "+"},
        {"GETHBS(0)", "-"},
        {"GETHBS(257)", "-"},
        {"GETBRIGADA('Петров', 'Сидоров', 'Кузнецов', 'Смирнов', 3)", "Пет,Сид,Куз,Сми"},
        {"GETBRIGADA('Петров', 'Сидоров', '', 'Смирнов', 3)", "Пет,Сид"},
        {"GETBRIGADA('Petrov', 'Sidorov', 'Kuznetsov', 'Smirnov', -1)", ",,,"},
        {"GETAGESTR('1960-05-17', '2001-05-17')", "41"},
        {"GETAGESTR('2001-01-01', '2001-12-31')", ""},
        {"GETAGE('1960-05-17', '2001-05-16')", "40"},
        {"GETAGE('-001-06-01', '2001-05-01')", "2001"},
        {"GETAGE(' 960-05-17', '2001-05-17')", "1041"},
        {"GETAGESTR(' 960-05-17', '2001-05-17')", ""},
        {"GETALIAS('Имя', 'Псевдоним')", "Псевдоним"},
        {"GETALIAS('Имя', '')", "Имя"},
        {"GETALIAS('Имя', ' ')", " "},
        // A text ends at its first zero byte, in both editions.
        {"GETFIO('Ivanov' || ASCII_CHAR(0) || ' Ivan')", "Ivanov"},
        {"CHAR_LENGTH(GETALIAS('Ivanov' || ASCII_CHAR(0) || ' Ivan', ''))", "6"},
    });
}

// An SQL NULL reaches the functions as the empty text or as 0.
TEST_P(SqlFunctions, NullArguments) {
    expect({
        {"GETFIO(NULL)", ""},
        {"LOWER1251(NULL)", ""},
        {"REPSUB(NULL, 'a', 'b')", ""},
        {"REPSUB('abc', NULL, 'x')", "abc"},
        {"REPSUB('abc', 'b', NULL)", "ac"},
        {"GETPALATA(NULL, 1)", ""},
        {"GETPALATA('A;B;', NULL)", ""},
        {"GETHBS(NULL)", "-"},
        {"GETBRIGADA('Петров', NULL, 'Кузнецов', 'Смирнов', 3)", "Пет"},
        {"GETBRIGADA('Петров', 'Сидоров', NULL, NULL, NULL)", ","},
        {"GETAGE(NULL, '2001-05-17')", "0"},
        {"GETAGESTR('1960-05-17', NULL)", ""},
        {"GETALIAS('Имя', NULL)", "Имя"},
        {"GETALIAS(NULL, NULL)", ""},
        {"GETALIAS(NULL, 'Псевдоним')", "Псевдоним"},
    });
}

TEST_P(SqlFunctions, SeveralAndNestedCalls) {
    expect({
        {"GETFIO('Иванов Иван Иванович') || '/' || GETFIO('Петров Пётр')", "Иванов И.И./Петров П."},
        {"GETAGESTR('1960-05-17', '2001-05-17') || '|' || GETAGESTR('1990-01-01', '2001-05-17')", "41|11"},
        {"GETBRIGADA(LOWER1251('ПЕТРОВ'), LOWER1251('СИДОРОВ'), LOWER1251(''), 'X', 2)", "пе,си"},
        {"REPSUB(REPSUB('a-b-c', '-', '+'), '+', '')", "abc"},
        {"GETFIO(LOWER1251(REPSUB('ИВАНОВ_ИВАН_ИВАНОВИЧ', '_', ' ')))", "иванов и.и."},
        {"GETPALATA(REPSUB('a,b,c,', ',', ';'), GETAGE('1999-01-01', '2001-01-01'))", "b"},
    });
}

// Dates come in as the server's own text of a DATE or TIMESTAMP value.
TEST_P(SqlFunctions, DateAndTimestampValues) {
    db_->execute("CREATE TABLE PEOPLE (BORN DATE, BORN_AT TIMESTAMP, SEEN DATE, SEEN_AT TIMESTAMP)");
    db_->execute("INSERT INTO PEOPLE VALUES (DATE '1960-05-17', TIMESTAMP '1960-05-17 10:00:00', "
                 "DATE '2001-05-16', TIMESTAMP '2001-05-17 09:00:00')");
    expect({
        {"(SELECT GETAGE(BORN, SEEN) FROM PEOPLE)", "40"},
        {"(SELECT GETAGESTR(BORN_AT, SEEN_AT) FROM PEOPLE)", "41"},
        {"(SELECT GETAGE(BORN, SEEN_AT) FROM PEOPLE)", "41"},
        {"GETAGE(DATE '2000-02-29', DATE '2001-02-28')", "0"},
        {"GETAGE(DATE '2000-02-29', DATE '2001-03-01')", "1"},
        // Relative to today: exactly 41 years ago is 41, a day later still 40.
        {"GETAGE(DATEADD(-41 YEAR TO CURRENT_DATE), CURRENT_DATE)", "41"},
        {"GETAGE(DATEADD(1 DAY TO DATEADD(-41 YEAR TO CURRENT_DATE)), CURRENT_DATE)", "40"},
        {"GETAGESTR(DATEADD(-7 YEAR TO CURRENT_TIMESTAMP), CURRENT_TIMESTAMP)", "7"},
        {"GETAGE(CURRENT_DATE, CURRENT_DATE)", "0"},
    });
}

// Inputs the functions cannot use still give an answer, and the server
// goes on.
TEST_P(SqlFunctions, UnusableInputs) {
    expect({
        {"REPSUB('a', 'a', 'aa')", "a"},
        {"REPSUB('a.b.c', '.', '..')", "a.b.c"},
        {"GETAGE('abcd-ef-gh', '2001-05-17')", "0"},
        {"GETAGESTR('1960-5-17', '2001-05-17')", ""},
        {"GETAGE('1960', '2001-05-17')", "0"},
    });
    // An argument longer than its declared length is the server's own
    // truncation error; the connection stays usable.
    try {
        evaluate("GETFIO('" + std::string(251, 'x') + "')");
        ADD_FAILURE() << "an over-long argument was accepted";
    } catch (const DatabaseError& error) {
        EXPECT_NE(std::string(error.what()).find("truncation"), std::string::npos) << error.what();
    }
    EXPECT_EQ(evaluate("GETFIO('Ivanov Ivan')"), "Ivanov I.");
    // The longest declared argument and result pass whole.
    const std::string longText(5000, 'a');
    EXPECT_EQ(evaluate("REPSUB(CAST('" + longText + "' AS VARCHAR(5000)), 'b', 'c')"), longText);
    EXPECT_EQ(evaluate("CHAR_LENGTH(REPSUB(CAST('" + std::string(4999, 'a') + "b' AS VARCHAR(5000)), 'b', 'cd'))"),
              "5000");
}

INSTANTIATE_TEST_SUITE_P(Settings, SqlFunctions, testing::ValuesIn(kSettings),
                         [](const testing::TestParamInfo<Setting>& info) { return std::string(info.param.name); });

// GetFio over a table of people, in one UPDATE, checked row by row against
// the removals its results are defined by.
TEST(SqlBulk, UpdateOfAHundredThousandRows) {
    const std::string path = workDir() + "/bulk.fdb";
    createDeclaredDatabase(path, "WIN1251");
    Connection db(path, "WIN1251");
    db.execute("CREATE TABLE PERSON (ID INTEGER NOT NULL PRIMARY KEY, FULL_NAME VARCHAR(120), SHORT_NAME VARCHAR(200))");
    // Names from three lists of parts, with a space doubled, a fourth word or
    // a word missing now and then.
    const std::string block = test::cp1251(
        "EXECUTE BLOCK AS "
        "DECLARE I INTEGER = 0; "
        "DECLARE S VARCHAR(40); DECLARE G VARCHAR(40); DECLARE P VARCHAR(40); "
        "BEGIN "
        "  WHILE (I < 100000) DO BEGIN "
        "    S = DECODE(MOD(I, 7), 0, 'Иванов', 1, 'Петрова', 2, 'Сидоренко', 3, 'Ёлкин', 4, 'Smith', "
        "               5, 'Кузнецова-Водкина', 'Ли'); "
        "    G = DECODE(MOD(I / 7, 5), 0, 'Иван', 1, 'Мария', 2, 'Ёжик', 3, 'John', 'Александра'); "
        "    P = DECODE(MOD(I / 35, 6), 0, 'Иванович', 1, 'Петровна', 2, '', 3, 'Paul', 4, 'Ильич Junior', "
        "               'Константинопольский'); "
        "    INSERT INTO PERSON (ID, FULL_NAME) VALUES (:I, "
        "      CASE MOD(:I, 11) WHEN 0 THEN :S WHEN 1 THEN :S || '  ' || :G ELSE :S || ' ' || :G || "
        "        IIF(:P = '', '', ' ' || :P) END); "
        "    I = I + 1; "
        "  END "
        "END");
    db.execute(block);
    db.execute("UPDATE PERSON SET SHORT_NAME = GETFIO(FULL_NAME)");
    const Rows rows = db.query("SELECT FULL_NAME, SHORT_NAME FROM PERSON ORDER BY ID");
    ASSERT_EQ(rows.size(), 100000u);
    std::size_t wrong = 0;
    for (const Row& row : rows) {
        ASSERT_TRUE(row[0] && row[1]);
        if (*row[1] != test::fioByRemovals(*row[0])) {
            if (++wrong <= 5) ADD_FAILURE() << test::utf8(*row[0]) << " -> " << test::utf8(*row[1]);
        }
    }
    EXPECT_EQ(wrong, 0u);
}

}  // namespace
}  // namespace sanvel::sql
