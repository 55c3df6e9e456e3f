// The declarations' lengths are written in four places: the two scripts
// (sql/declare_sanvel.sql, sql/declare_sanvel_udr.sql), the UDR edition's
// messages (boundary/udr.cpp) and the check (sql/check_sanvel.sql). The
// server converts between a UDR declaration and the module's messages
// without a word, so a mismatch would only show as cut or refused values.
// These tests read the four files and hold them to one another, and hold the
// comments above the functions (udr.cpp's statements, the legacy script's C
// signatures, exports.cpp's example) to the statements and to
// boundary/exports.h.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace sanvel::test {
namespace {

// Parses the scripts, the UDR source and the C header with regular expressions and compares what
// they say about each function. Sources loads the texts, a file that can't be opened giving an
// empty one. The parsers turn them into maps keyed by entry point, with SQL types and message
// macros reduced to the same kind strings, so plain string comparison is enough. mismatches walks
// the legacy declarations and collects a line per disagreement. One test expects no lines; the
// other alters a loaded text in memory and expects at least one.
std::string readSource(const std::string& relative) {
    std::ifstream in(std::string(SANVEL_SOURCE_DIR) + "/" + relative);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The members read their files as the object is built, so each new Sources starts from the texts
// on disk and a test can alter one without touching the file.
struct Sources {
    std::string legacy = readSource("sql/declare_sanvel.sql");
    std::string udr = readSource("sql/declare_sanvel_udr.sql");
    std::string module = readSource("boundary/udr.cpp");
    std::string check = readSource("sql/check_sanvel.sql");
    std::string exports = readSource("boundary/exports.h");
    std::string entryPoints = readSource("boundary/exports.cpp");
};

// An argument or a result: "text 200", "smallint" or "integer".
using Kinds = std::vector<std::string>;

struct Declaration {
    std::string sqlName;
    Kinds arguments;
    std::string result;
    std::string statement;  // as the script writes it
};

// Both patterns passed in must keep the same groups: 2 holds a text length, 3 matches only for a
// smallint, and a match with neither counts as an integer. CSTRING(200) gives "text 200".
Kinds kindsIn(const std::string& text, const std::regex& pattern) {
    Kinds kinds;
    for (std::sregex_iterator at(text.begin(), text.end(), pattern), end; at != end; ++at) {
        const std::smatch& m = *at;
        kinds.push_back(m[2].matched ? "text " + m[2].str() : (m[3].matched ? "smallint" : "integer"));
    }
    return kinds;
}

// CSTRING and VARCHAR both become "text", so legacy and UDR text arguments compare by length
// alone.
const std::regex kSqlKind(R"(\b(CSTRING|VARCHAR)\((\d+)\)|\b(SMALLINT)\b|\bINTEGER\b)");
const std::regex kMessageKind(R"((FB_INTL_VARCHAR)\((\d+),|(FB_SMALLINT)\b|FB_INTEGER\b)");

// The declarations of a script by entry point.
std::map<std::string, Declaration> declarations(const std::string& script, const std::regex& statementPattern) {
    std::map<std::string, Declaration> found;
    for (std::sregex_iterator at(script.begin(), script.end(), statementPattern), end; at != end; ++at) {
        const std::smatch& m = *at;
        const std::string statement = m[0];
        // Kinds before RETURNS are arguments, those from it on the result. Only the first result
        // kind is kept, and "none" stands for a result with no known kind.
        const std::size_t returns = statement.find("RETURNS");
        Declaration d{m[1], kindsIn(statement.substr(0, returns), kSqlKind), "", statement};
        const Kinds result = kindsIn(statement.substr(returns), kSqlKind);
        d.result = result.empty() ? "none" : result.front();
        // An entry point declared twice overwrites its first declaration, so nine statements
        // naming eight entry points leave a map of 8, which the count in mismatches reports.
        found[m[2]] = d;
    }
    return found;
}

std::map<std::string, Declaration> legacyDeclarations(const Sources& s) {
    // [^;] keeps a match within one statement, so a declaration without an entry point clause
    // can't borrow the next one's.
    return declarations(s.legacy, std::regex(R"(DECLARE EXTERNAL FUNCTION (\w+)[^;]*?ENTRY_POINT '(\w+)'[^;]*;)"));
}

std::map<std::string, Declaration> udrDeclarations(const Sources& s) {
    return declarations(s.udr, std::regex(R"(CREATE OR ALTER FUNCTION (\w+)[^;]*?'sanvel_udr!(\w+)' ENGINE UDR;)"));
}

struct UdrFunction {
    Kinds in, out;
    std::string comment;  // the comment lines right above it, "// " taken off
};

std::map<std::string, UdrFunction> udrFunctions(const std::string& module) {
    std::map<std::string, UdrFunction> found;
    // The iterator keeps a pointer to the regex, so it must be a named object that lasts through
    // the loop. Group 1 takes only comment lines that touch BEGIN_FUNCTION; a blank line between
    // them leaves the comment empty.
    const std::regex block(R"((?:^|\n)((?://[^\n]*\n)*)BEGIN_FUNCTION\((\w+)\)([\s\S]*?)FB_UDR_END_FUNCTION)");
    for (std::sregex_iterator at(module.begin(), module.end(), block), end; at != end; ++at) {
        const std::smatch& m = *at;
        const std::string body = m[3];
        const std::size_t out = body.find("MESSAGE(OutMessage");
        // The output message ends where the execute part begins; type macros in the function's
        // code after that must not count as results.
        const std::size_t execute = body.find("FB_UDR_EXECUTE_FUNCTION");
        // At most one space after the slashes is removed, so a comment line written with five
        // keeps four and can still match the script's indentation.
        UdrFunction f{kindsIn(body.substr(0, out), kMessageKind), kindsIn(body.substr(out, execute - out), kMessageKind),
                      std::regex_replace(m[1].str(), std::regex(R"((^|\n)// ?)"), "$1")};
        // The script's statement ends at its semicolon, so the newline after the last comment line
        // has to go before the two are compared.
        if (!f.comment.empty() && f.comment.back() == '\n') f.comment.pop_back();
        found[m[2]] = f;
    }
    return found;
}

// One of the check's CASE expressions, "ARG_LENGTH = CASE CANON WHEN 'Lower'
// THEN 200 WHEN 'RepSub' THEN IIF(POS = 1, 5000, 255) ... ELSE 250 END", evaluated.
std::optional<int> checkValue(const std::string& check, const std::string& function, const std::string& entry,
                              int position = 0) {
    const std::size_t start = check.find(function + " = CASE CANON ");
    if (start == std::string::npos) return std::nullopt;
    const std::size_t stop = check.find("END;", start);
    const std::string body = check.substr(start, stop - start);
    // Group 1 is the entry point, 2 to 4 the parts of an IIF and 5 a plain number. For RepSub with
    // IIF(POS = 1, 5000, 255), position 1 gives 5000 and positions 2 and 3 give 255.
    const std::regex when(R"(WHEN '(\w+)' THEN (?:IIF\(POS = (\d+), (\d+), (\d+)\)|(\d+)))");
    for (std::sregex_iterator at(body.begin(), body.end(), when), end; at != end; ++at) {
        const std::smatch& m = *at;
        if (m[1] != entry) continue;
        if (m[5].matched) return std::stoi(m[5]);
        return position == std::stoi(m[2]) ? std::stoi(m[3]) : std::stoi(m[4]);
    }
    std::smatch otherwise;
    if (std::regex_search(body, otherwise, std::regex(R"(ELSE (\d+))"))) return std::stoi(otherwise[1]);
    return std::nullopt;
}

// The C signatures of boundary/exports.h, "const char* Lower(const char* text);".
std::map<std::string, std::string> cSignatures(const std::string& header) {
    std::map<std::string, std::string> found;
    const std::regex declaration(R"(\nSANVEL_API ([^\n]*?) SANVEL_CALL (\w+)\(([^)]*)\) SANVEL_NOEXCEPT;)");
    for (std::sregex_iterator at(header.begin(), header.end(), declaration), end; at != end; ++at) {
        const std::smatch& m = *at;
        found[m[2]] = m[1].str() + " " + m[2].str() + "(" + std::regex_replace(m[3].str(), std::regex(R"(\s+)"), " ") +
                      ");";
    }
    return found;
}

// The C signature in the comment right above a legacy declaration.
std::string cCommentAbove(const std::string& script, const std::string& statement) {
    const std::size_t at = script.find(statement);
    // Searching backwards finds the nearest such comment, which may belong to an earlier
    // declaration; the test below accepts it only if nothing but spaces and newlines lies between
    // it and the statement.
    const std::size_t open = script.rfind("/* C: ", at);
    const std::size_t close = script.find(" */", open);
    if (at == std::string::npos || open == std::string::npos || close == std::string::npos ||
        script.find_first_not_of(" \n", close + 3) != at)
        return "(none)";
    return std::regex_replace(script.substr(open + 6, close - open - 6), std::regex(R"(\s*\n \*\s*)"), " ");
}

// Every disagreement among the four places, one line each.
std::vector<std::string> mismatches(const Sources& s) {
    std::vector<std::string> found;
    const auto report = [&](const std::string& entry, const std::string& what, const std::string& a,
                            const std::string& b) {
        if (a != b) found.push_back(entry + ": " + what + ": " + a + " against " + b);
    };
    const auto legacy = legacyDeclarations(s);
    const auto udr = udrDeclarations(s);
    const auto module = udrFunctions(s.module);
    const auto c = cSignatures(s.exports);
    // The loop below visits legacy entry points only. With all three counts at 9, an entry point
    // found only in another place means a legacy one is missing there, and that lookup reports it.
    report("all", "legacy declarations", std::to_string(legacy.size()), "9");
    report("all", "UDR declarations", std::to_string(udr.size()), "9");
    report("all", "udr.cpp functions", std::to_string(module.size()), "9");
    for (const auto& [entry, l] : legacy) {
        // "(none)" differs from the kinds kindsIn produces, so a missing entry point shows as a
        // mismatch instead of an exception from at().
        const Declaration u = udr.count(entry) ? udr.at(entry) : Declaration{"(none)", {}, "(none)", ""};
        const UdrFunction f = module.count(entry) ? module.at(entry) : UdrFunction{{}, {"(none)"}, ""};
        report(entry, "SQL name, legacy and UDR", l.sqlName, u.sqlName);
        report(entry, "result, legacy and UDR", l.result, u.result);
        report(entry, "result, UDR and udr.cpp", u.result, f.out.empty() ? "(none)" : f.out.front());
        report(entry, "arguments, legacy and UDR", std::to_string(l.arguments.size()), std::to_string(u.arguments.size()));
        report(entry, "arguments, UDR and udr.cpp", std::to_string(u.arguments.size()), std::to_string(f.in.size()));
        // Surplus UDR arguments lie outside this loop; the count comparisons above catch them.
        for (std::size_t i = 0; i < l.arguments.size(); ++i) {
            const std::string position = "argument " + std::to_string(i + 1);
            report(entry, position + ", legacy and UDR", l.arguments[i], i < u.arguments.size() ? u.arguments[i] : "(none)");
            report(entry, position + ", UDR and udr.cpp", i < u.arguments.size() ? u.arguments[i] : "(none)",
                   i < f.in.size() ? f.in[i] : "(none)");
            // The check's lengths are compared for text arguments only, and POS counts from 1,
            // hence i + 1. A value the check lacks becomes "text -1", which no declaration can
            // equal.
            if (l.arguments[i].starts_with("text "))
                report(entry, position + ", legacy and the check", l.arguments[i],
                       "text " + std::to_string(checkValue(s.check, "ARG_LENGTH", entry, static_cast<int>(i + 1)).value_or(-1)));
        }
        report(entry, "arguments, legacy and the check", std::to_string(l.arguments.size()),
               std::to_string(checkValue(s.check, "ARG_COUNT", entry).value_or(-1)));
        if (l.result.starts_with("text "))
            report(entry, "result, legacy and the check", l.result,
                   "text " + std::to_string(checkValue(s.check, "RESULT_LENGTH", entry).value_or(-1)));
        report(entry, "udr.cpp's comment and the UDR statement", f.comment, u.statement);
        if (entry == "GetFio") {
            // The example is the statement with "//   " before each line, so a line indented by
            // four spaces is sought with seven after the slashes.
            const std::string example = std::regex_replace(l.statement, std::regex("(^|\n)"), "$1//   ");
            report(entry, "exports.cpp's example and the legacy statement",
                   s.entryPoints.find(example) == std::string::npos ? "(not found)" : "found", "found");
        }
        report(entry, "the legacy script's C signature and exports.h", cCommentAbove(s.legacy, l.statement),
               c.count(entry) ? c.at(entry) : "(none)");
    }
    return found;
}

// One string lets a failing EXPECT_EQ print the whole list, and an empty list gives an empty
// string.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

TEST(Declarations, TheScriptsTheUdrMessagesAndTheCheckAgree) {
    const Sources sources;
    ASSERT_FALSE(sources.legacy.empty() || sources.udr.empty() || sources.module.empty() || sources.check.empty());
    EXPECT_EQ(joined(mismatches(sources)), "");
}

// One change in any of the places is found: the comparison reads what it
// says it reads.
TEST(Declarations, AChangeInAnyOnePlaceIsFound) {
    struct Change {
        std::string Sources::*file;
        std::string from, to;
    };
    const Change changes[] = {
        {&Sources::legacy, "CSTRING(4000)", "CSTRING(3999)"},
        {&Sources::legacy, "RETURNS CSTRING(30)", "RETURNS CSTRING(31)"},
        {&Sources::udr, "LIST VARCHAR(4000)", "LIST VARCHAR(400)"},
        {&Sources::udr, "    RETURNS VARCHAR(3)", "    RETURNS VARCHAR(4)"},
        {&Sources::module, "FB_INTL_VARCHAR(250, kWin1251), fullName", "FB_INTL_VARCHAR(200, kWin1251), fullName"},
        {&Sources::module, "(FB_SMALLINT, prefix)", "(FB_INTEGER, prefix)"},
        {&Sources::module, "//     EXTERNAL NAME 'sanvel_udr!GetAge' ENGINE UDR;", "//     EXTERNAL NAME 'x' ENGINE UDR;"},
        {&Sources::check, "WHEN 'GetPalata' THEN 4000", "WHEN 'GetPalata' THEN 400"},
        {&Sources::check, "IIF(POS = 1, 5000, 255)", "IIF(POS = 1, 5000, 256)"},
        {&Sources::check, "WHEN 'GetAgeStr' THEN 3", "WHEN 'GetAgeStr' THEN 4"},
        {&Sources::exports, "int32_t SANVEL_CALL GetAge", "int16_t SANVEL_CALL GetAge"},
        {&Sources::entryPoints, "//       CSTRING(250) CHARACTER SET WIN1251", "//       CSTRING(400) CHARACTER SET WIN1251"},
    };
    for (const Change& change : changes) {
        // Read anew for each change, so an earlier change can't be the mismatch that is found.
        Sources sources;
        std::string& text = sources.*change.file;
        const std::size_t at = text.find(change.from);
        // If the old text is gone from the file, there is nothing to alter and the row has to be
        // updated. Only the first occurrence is replaced.
        ASSERT_NE(at, std::string::npos) << change.from;
        text.replace(at, change.from.size(), change.to);
        EXPECT_FALSE(mismatches(sources).empty()) << change.from << " -> " << change.to;
    }
}

}  // namespace
}  // namespace sanvel::test
