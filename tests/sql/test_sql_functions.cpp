// The nine functions answering from SQL in a real embedded Firebird, in
// WIN1251 and UTF8 databases and over WIN1251 and UTF8 connections. The
// case texts are written in UTF-8 and sent in the connection's character
// set; the results must be the same in every setting.
#include <gtest/gtest.h>

#include <span>

#include "cp1251.h"
#include "fbclient.h"
#include "harness.h"
#include "oracles.h"
#include "sql_cases.h"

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
        db_ = std::make_unique<Connection>(dsn(path_), setting.connectionCharset);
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

    void expect(std::span<const cases::ExpressionCase> table) {
        for (const auto& c : table) {
            const Value value = evaluate(c.expression);
            ASSERT_TRUE(value.has_value()) << c.expression;
            EXPECT_EQ(*value, c.expected) << c.expression;
        }
    }

    std::string path_;
    std::unique_ptr<Connection> db_;
};

TEST_P(SqlFunctions, EveryFunction) {
    expect(cases::kEveryFunction);
}

// An SQL NULL reaches the functions as the empty text or as 0.
TEST_P(SqlFunctions, NullArguments) {
    expect(cases::kNullArguments);
}

TEST_P(SqlFunctions, SeveralAndNestedCalls) {
    expect(cases::kSeveralAndNestedCalls);
}

// Dates come in as the server's own text of a DATE or TIMESTAMP value;
// texts from a table row as the column's.
TEST_P(SqlFunctions, DateAndTimestampValues) {
    for (const char* statement : cases::kPeopleTable) db_->execute(statement);
    expect(cases::kDateAndTimestampValues);
    expect(cases::kTextsFromARow);
}

// Inputs the functions cannot use still give an answer, and the server
// goes on.
TEST_P(SqlFunctions, UnusableInputs) {
    expect(cases::kUnusableInputs);
    // An argument longer than its declared length is the server's own
    // truncation error; the connection stays usable.
    try {
        evaluate(cases::overlongArgument());
        ADD_FAILURE() << "an over-long argument was accepted";
    } catch (const DatabaseError& error) {
        EXPECT_NE(std::string(error.what()).find(cases::kTruncation), std::string::npos) << error.what();
    }
    EXPECT_EQ(evaluate("GETFIO('Ivanov Ivan')"), "Ivanov I.");
    // The longest declared argument and result pass whole.
    for (const auto& c : cases::longestTexts()) EXPECT_EQ(evaluate(c.expression), c.expected);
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
