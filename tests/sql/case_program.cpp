/*
 * Prepares a test database and runs the shared SQL case tables against it, counting each outcome
 * in passed and failed. A caller first makes the database with declaredDatabase, then runs
 * runCaseTables on it once for each connection setting. Most checks end in expect, which prints
 * failures and carries on, so one wrong value does not hide the next. callMatches only reports to
 * its caller and leaves the counting there.
 */
#include "case_program.h"

#include <cstdio>
#include <fstream>
#include <span>
#include <sstream>
#include <vector>

#include "cp1251.h"

namespace sanvel::sql::program {

std::atomic<int> passed{0}, failed{0};

void expect(bool ok, const std::string& what) {
    if (ok) {
        ++passed;
    } else {
        ++failed;
        std::printf("FAILED: %s\n", what.c_str());
        // Flushed at once, so that the line is not lost if the process dies in a later call.
        std::fflush(stdout);
    }
}

// A file that cannot be opened gives an empty text, not an exception.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Returns false only when something throws. A wrong number of statements counts as a failure, but
// the database is still filled and used.
bool declaredDatabase(const std::string& path, const char* charset, const std::string& script) {
    std::remove(path.c_str());
    try {
        createDatabase(path, charset);
        Connection db(path, "NONE");
        const std::vector<std::string> statements = statementsOf(readFile(script));
        expect(statements.size() == 9, script + ": " + std::to_string(statements.size()) + " statements, not 9");
        for (const std::string& statement : statements) db.execute(statement);
        for (const char* statement : cases::kPeopleTable) db.execute(statement);
        return true;
    } catch (const std::exception& error) {
        expect(false, path + ": " + error.what());
        return false;
    }
}

namespace {

class CaseRun {
public:
    CaseRun(Connection& db, const Setting& setting, std::string label)
        : db_(db), win1251_(std::string(setting.connectionCharset) == "WIN1251"), label_(std::move(label)) {}

    void expectValue(const std::string& expression, const std::string& expected) {
        try {
            const Value value = db_.scalar("SELECT " + wire(expression) + " FROM RDB$DATABASE");
            const std::string text = value ? readable(*value) : "(NULL)";
            // A NULL result fails whatever was expected; "(NULL)" is only for the message.
            expect(value && text == expected, label_ + ": " + expression.substr(0, 80) + " gave [" + text.substr(0, 80) +
                                                  "], not [" + expected.substr(0, 80) + "]");
        } catch (const std::exception& error) {
            expect(false, label_ + ": " + expression.substr(0, 80) + ": " + error.what());
        }
    }

    void expectTable(std::span<const cases::ExpressionCase> table) {
        for (const auto& c : table) expectValue(c.expression, c.expected);
    }

    // Passes only when the database refuses the call with the truncation message. An exception of
    // another type leaves this method and ends the remaining tables in runCaseTables.
    void expectTruncation(const std::string& expression) {
        try {
            db_.scalar("SELECT " + expression + " FROM RDB$DATABASE");
            expect(false, label_ + ": an over-long argument was accepted");
        } catch (const DatabaseError& error) {
            expect(std::string(error.what()).find(cases::kTruncation) != std::string::npos,
                   label_ + ": over-long argument: " + error.what());
        }
    }

private:
    // The tables are written in UTF-8. A WIN1251 connection gets the expression converted, and
    // readable() turns its answer back, so the comparison is in UTF-8 for both settings.
    std::string wire(const std::string& utf8Text) const { return win1251_ ? test::cp1251(utf8Text) : utf8Text; }
    std::string readable(const std::string& wireText) const { return win1251_ ? test::utf8(wireText) : wireText; }

    Connection& db_;
    bool win1251_;
    std::string label_;
};

}  // namespace

void runCaseTables(const std::string& path, const Setting& setting, const std::string& label) {
    try {
        Connection db(path, setting.connectionCharset);
        CaseRun run(db, setting, label);
        run.expectTable(cases::kEveryFunction);
        run.expectTable(cases::kNullArguments);
        run.expectTable(cases::kSeveralAndNestedCalls);
        run.expectTable(cases::kDateAndTimestampValues);
        run.expectTable(cases::kTextsFromARow);
        run.expectTable(cases::kUnusableInputs);
        run.expectTruncation(cases::overlongArgument());
        // Runs on the connection that has just refused a call, so it also shows that the
        // connection still answers after an error.
        run.expectValue("GETFIO('Ivanov Ivan')", "Ivanov I.");
        for (const auto& c : cases::longestTexts()) run.expectValue(c.expression, c.expected);
    } catch (const std::exception& error) {
        expect(false, label + ": " + error.what());
    }
}

// Exactly one row must come back; the size is tested first because rows[0] does not exist in an
// empty result. Database errors pass to the caller.
bool callMatches(Connection& db, const cases::Call& call) {
    const Rows rows = db.query(call.sql);
    return rows.size() == 1 && rows[0] == call.expected;
}

}  // namespace sanvel::sql::program
