// sanvel-compare run as an administrator runs it: on the module against
// itself, against test-only builds with one rule changed, with a crash and a
// hang, with an entry point missing, and on malformed input rows. The
// tool's own row format (calls.h) is tested on its own first.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "calls.h"
#include "frames.h"
#include "tests/cp1251.h"

namespace {

using namespace sanvel::compare;
using sanvel::test::cp1251;

// A status of -1 means that the shell did not exit normally; it equals none of the codes the tests
// expect (0, 1 and 2).
struct ToolRun {
    int status = -1;
    std::string out, err;
};

// Quotes an argument for the POSIX shell behind std::system. Nothing can be escaped inside single
// quotes, so a quote in the argument closes them, adds an escaped quote and opens them again: it's
// becomes 'it'\''s'.
std::string quoted(const std::string& arg) {
    std::string out = "'";
    for (char c : arg) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Binary mode keeps Windows-1251 bytes and carriage returns as they are. A file that cannot be
// opened reads as the empty text, not as an error.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A file of the test's own in the work folder.
std::string workFile(const std::string& suffix) {
    const std::string dir = SANVEL_COMPARE_WORK_DIR;
    std::filesystem::create_directories(dir);
    // The running test's name keeps the files of different tests apart. The same suffix names the
    // same file again within one test, which lets a test read back what it told the tool to write.
    // Call it only inside a test: current_test_info() is null elsewhere.
    return dir + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + suffix;
}

void writeFile(const std::string& path, const std::string& bytes) {
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // a tool run that reads it starts.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Waits for the tool to end. A second run in the same test writes over the same two output files,
// so their contents are copied into the ToolRun before returning.
ToolRun runTool(const std::vector<std::string>& args) {
    std::string command = quoted(SANVEL_COMPARE_TOOL);
    for (const std::string& arg : args) command += " " + quoted(arg);
    const std::string out = workFile(".stdout"), err = workFile(".stderr");
    const int raw = std::system((command + " >" + quoted(out) + " 2>" + quoted(err)).c_str());
    ToolRun run;
    // std::system gives a wait status, not the exit code itself, so the code has to be taken out
    // with the macros.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = readFile(out);
    run.err = readFile(err);
    return run;
}

// A newline at the end adds no empty line: "a\nb\n" gives two lines and the empty text gives none.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// -1 is no count that a summary line can hold, since its pattern takes digits only. crashed starts
// at 0 because its part of the line may be absent.
struct Tally {
    long calls = -1, differ = -1, crashed = 0;
};

// The nine summary lines, by function; the rest of the output in rows.
std::map<std::string, Tally> summary(const std::string& out, std::vector<std::string>* rows = nullptr) {
    // Group 4 exists only to make the crash part optional; its number is group 5. "GetFio: 5
    // calls, 2 differ, 2 crashed" gives the tally {5, 2, 2}, and without the last part crashed is
    // 0.
    static const std::regex line(R"(^(\w+): (\d+) calls, (\d+) differ(, (\d+) crashed)?$)");
    std::map<std::string, Tally> tallies;
    for (const std::string& l : lines(out)) {
        std::smatch m;
        // Once every function has its tally, a later line is a row even if it looks like a summary
        // line. A line that does not match goes to the rows too, so unexpected output fails the
        // tests that check them.
        if (tallies.size() < signatures().size() && std::regex_match(l, m, line)) {
            tallies[m[1]] = {std::stol(m[2]), std::stol(m[3]), m[5].matched ? std::stol(m[5]) : 0};
        } else if (rows != nullptr) {
            rows->push_back(l);
        }
    }
    return tallies;
}

// A difference row without its two results: the call as an input row.
std::string callOfRow(const std::string& row) {
    // Tabs inside a field are escaped, so the last two tabs are the ones before the results. In
    // "GetPalata\tA;\t1\tx\ty", b is the tab before y and a the one before x, which leaves
    // "GetPalata\tA;\t1". The row must have both results.
    const std::size_t b = row.rfind('\t');
    const std::size_t a = row.rfind('\t', b - 1);
    return row.substr(0, a);
}

// Empty fields are kept, so n tabs give n + 1 fields and the list is never empty.
std::vector<std::string> fields(const std::string& row) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t tab; (tab = row.find('\t', start)) != std::string::npos; start = tab + 1)
        out.push_back(row.substr(start, tab - start));
    out.push_back(row.substr(start));
    return out;
}

// The item GetPalata chooses, by the rule itself: the item-th of the
// ";"-terminated items, or none.
std::string palataItem(const std::string& list, int item) {
    std::vector<std::string> items;
    std::size_t start = 0;
    // Only text closed by ";" becomes an item: "a;b" has the one item "a". An empty item and a
    // missing one both come back as "", which is enough for a caller that asks only whether the
    // item has 30 characters or more.
    for (std::size_t end; (end = list.find(';', start)) != std::string::npos; start = end + 1)
        items.push_back(list.substr(start, end - start));
    return item >= 1 && item <= static_cast<int>(items.size()) ? items[item - 1] : "";
}

TEST(CompareRows, EveryByteEscapesAndComesBack) {
    std::string all;
    // Byte 0 is left out because a C string argument cannot carry it; its escape is among the
    // refused ones below. The counter is an int, as a char could never reach 256.
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    const std::string escaped = escapeField(all);
    // A raw tab would split the field, and a raw line break the row.
    EXPECT_EQ(escaped.find_first_of("\t\n\r"), std::string::npos);
    EXPECT_NE(escaped.find("\\x01"), std::string::npos);
    EXPECT_NE(escaped.find("\\\\"), std::string::npos);
    EXPECT_NE(escaped.find(cp1251("Ж")), std::string::npos) << "Cyrillic stays as it is";
    EXPECT_EQ(unescapeField(escaped), all);
    // In turn: a lone backslash, an unknown escape letter, one hex digit instead of two, a digit
    // that is not hex, the zero byte, and a backslash at the end.
    for (const char* bad : {"\\", "\\q", "\\x4", "\\xG0", "\\x00", "a\\"}) EXPECT_FALSE(unescapeField(bad)) << bad;
}

TEST(CompareRows, IsqlPaddingAfterTheLastTabIsDropped) {
    // The tab closes the name, so its own trailing space stays while the spaces and the carriage
    // return after the tab go. Without that tab, as in the next row, trailing spaces belong to the
    // value.
    const auto padded = parseRow("GetFio\tIvanov \t      \r");
    ASSERT_TRUE(padded.call) << padded.error;
    EXPECT_EQ(padded.call->args[0].text, "Ivanov ");
    const auto plain = parseRow("GetFio\tIvanov  ");
    ASSERT_TRUE(plain.call);
    EXPECT_EQ(plain.call->args[0].text, "Ivanov  ");
    // The five fields are a null, an empty text, the two-character text \N (written with its
    // backslash doubled), "x" and a null. Null and empty must stay apart.
    const auto nulls = parseRow("GetBrigada\t\\N\t\t\\\\N\tx\t\\N");
    ASSERT_TRUE(nulls.call) << nulls.error;
    EXPECT_TRUE(nulls.call->args[0].null);
    EXPECT_FALSE(nulls.call->args[1].null);
    EXPECT_EQ(nulls.call->args[2].text, "\\N");
    EXPECT_TRUE(nulls.call->args[4].null);
    EXPECT_FALSE(parseRow("GetFio\ta\tb").call) << "an extra field that is not padding";
}

TEST(CompareRows, EveryCallComesBackFromItsRow) {
    for (const Call& call : randomCalls(3000, 11)) {
        const auto row = parseRow(formatCall(call));
        ASSERT_TRUE(row.call) << row.error;
        EXPECT_EQ(formatCall(*row.call), formatCall(call));
    }
}

TEST(CompareFrames, CallsAndResultsComeBackAndACutFrameIsRefused) {
    const std::vector<Call> calls = randomCalls(500, 4);
    const std::string payload = encodeCalls(calls.data(), calls.size());
    const auto decoded = decodeCalls(payload);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->size(), calls.size());
    for (std::size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(formatCall((*decoded)[i]), formatCall(calls[i]));
    // The cuts lose the last byte, lose half the payload, and leave just three bytes. A surplus
    // byte is refused as well, so a payload has to be used up exactly.
    for (std::size_t cut : {payload.size() - 1, payload.size() / 2, std::size_t{3}})
        EXPECT_FALSE(decodeCalls(payload.substr(0, cut))) << cut;
    EXPECT_FALSE(decodeCalls(payload + "x"));

    // The zero byte inside the first text shows that results do not end at a terminator. The
    // explicit length 3 is needed, or the string would stop after "a".
    const std::vector<Result> results = {{Outcome::Text, std::string("a\0b", 3)}, {Outcome::Integer, "41"},
                                         {Outcome::NullPointer, ""}};
    EXPECT_EQ(decodeResults(encodeResults(results)), results);
    std::string crashed = encodeResults({{Outcome::Text, ""}});
    // Offset 4 holds the outcome of the first result.
    crashed[4] = static_cast<char>(Outcome::Crashed);  // a worker never reports its own crash
    EXPECT_FALSE(decodeResults(crashed));
    EXPECT_EQ(decodeHello(encodeHello("")), "");
    EXPECT_EQ(decodeHello(encodeHello("no entry point GetFio")), "no entry point GetFio");
}

TEST(Compare, ModuleAgainstItselfDiffersNowhere) {
    const ToolRun run = runTool({SANVEL_MODULE_PATH, SANVEL_MODULE_PATH, "--random", "20000", "--seed", "3"});
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> rows;
    const auto tallies = summary(run.out, &rows);
    ASSERT_EQ(tallies.size(), signatures().size()) << run.out;
    long calls = 0;
    for (const auto& [name, t] : tallies) {
        // Without enough calls for each function, a count of 0 differences would prove little.
        EXPECT_GT(t.calls, 100) << name;
        EXPECT_EQ(t.differ, 0) << name;
        calls += t.calls;
    }
    // Random calls are added to the built-in table and do not replace it.
    EXPECT_EQ(calls, static_cast<long>(builtinCalls().size()) + 20000);
    // rows.front() is evaluated only when the check fails, that is, when there is a first row.
    EXPECT_TRUE(rows.empty()) << rows.front();
}

// The plain fallbacks that a server without SSE2 runs give what the vector
// code gives, on the table and on calls around every edge.
TEST(Compare, PlainBuildAgreesWithTheVectorBuild) {
    const ToolRun run = runTool({SANVEL_MODULE_PATH, SANVEL_PLAIN_MODULE, "--random", "100000", "--seed", "12"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const auto tallies = summary(run.out);
    // This must come before the loop, which would pass on an empty map.
    ASSERT_EQ(tallies.size(), signatures().size()) << run.out;
    for (const auto& [name, t] : tallies) EXPECT_EQ(t.differ, 0) << name;
}

TEST(Compare, RandomCallsFollowTheSeed) {
    const ToolRun first = runTool({"--list-calls", "--random", "500", "--seed", "5"});
    const ToolRun again = runTool({"--list-calls", "--random", "500", "--seed", "5"});
    const ToolRun other = runTool({"--list-calls", "--random", "500", "--seed", "6"});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(lines(first.out).size(), builtinCalls().size() + 500);
    EXPECT_EQ(first.out, again.out);
    // The built-in calls take no seed, so the change has to come from the random ones.
    EXPECT_NE(first.out, other.out);
}

// GetPalata cut at 29: exactly the GetPalata calls whose item has 30
// characters or more differ, by the built-in table and the random calls.
TEST(Compare, ChangedRuleDiffersOnExactlyTheCallsItDecides) {
    // Both the listing and the comparison get these arguments, so the expected set is worked out
    // from the same calls that are compared.
    const std::vector<std::string> args = {"--random", "30000", "--seed", "9"};
    std::vector<std::string> listArgs = {"--list-calls"};
    listArgs.insert(listArgs.end(), args.begin(), args.end());
    std::set<std::string> expected;
    for (const std::string& row : lines(runTool(listArgs).out)) {
        const auto parsed = parseRow(row);
        ASSERT_TRUE(parsed.call) << row;
        const Call& call = *parsed.call;
        if (std::string(signatures()[call.function].name) != "GetPalata") continue;
        // A null item number counts as 0, which chooses no item, so such a call is never expected
        // to differ.
        const int item = call.args[1].null ? 0 : call.args[1].number;
        // With 29 characters or fewer neither cut changes the item. From 30 on, one module returns
        // 30 characters and the other 29.
        if (palataItem(call.args[0].text, item).size() >= 30) expected.insert(row);
    }
    ASSERT_GT(expected.size(), 20u) << "the calls reach the rule";

    // --out sends the difference rows to the file, while the summary stays on standard output.
    std::vector<std::string> compared = {SANVEL_MODULE_PATH, SANVEL_CHANGED_MODULE, "--out", workFile(".tsv")};
    compared.insert(compared.end(), args.begin(), args.end());
    const ToolRun run = runTool(compared);
    EXPECT_EQ(run.status, 1) << run.err;
    for (const auto& [name, t] : summary(run.out)) {
        EXPECT_EQ(t.differ, name == "GetPalata" ? static_cast<long>(expected.size()) : 0) << name;
        EXPECT_EQ(t.crashed, 0) << name;
    }
    std::set<std::string> differing;
    for (const std::string& row : lines(readFile(workFile(".tsv")))) {
        differing.insert(callOfRow(row));
        const auto f = fields(row);
        // The last two fields are the results of module A and module B, here the real module and
        // the changed one.
        const std::string a = *unescapeField(f[f.size() - 2]), b = *unescapeField(f.back());
        EXPECT_EQ(a.size(), 30u) << row;
        EXPECT_EQ(b, a.substr(0, 29)) << row;
    }
    // Comparing whole sets catches both a difference that was missed and one that should not be
    // there.
    EXPECT_EQ(differing, expected);
}

TEST(Compare, InputRowsAreCalledAsWritten) {
    const std::string inputs = workFile(".in");
    const std::string item29(29, 'x'), item30(30, 'y'), item31(31, 'z');
    // The four GetPalata items have 29, 30 and 31 characters, and the last call is all nulls; only
    // 30 and 31 can differ. The comment and the blank line are no calls, and the carriage return
    // and the padding after the last tab must not spoil the item number.
    writeFile(inputs, "# GetPalata items around the cut\n"
                      "GetPalata\ta;" + item29 + ";\t2\n"
                      "GetPalata\t" + item30 + ";\t1\r\n"
                      "\n"
                      "GetPalata\t" + item31 + ";b;\t1\t   \n"
                      "GetPalata\t\\N\t\\N\n"
                      "GetFio\t" + cp1251("Иванов Иван Иванович") + "\n"
                      "GetAge\t1960-05-17\t2001-05-17\n");
    const ToolRun run = runTool({SANVEL_MODULE_PATH, SANVEL_CHANGED_MODULE, "--inputs", inputs});
    EXPECT_EQ(run.status, 1) << run.err;
    std::vector<std::string> rows;
    const auto tallies = summary(run.out, &rows);
    EXPECT_EQ(tallies.at("GetPalata").calls, 4);
    EXPECT_EQ(tallies.at("GetPalata").differ, 2);
    EXPECT_EQ(tallies.at("GetFio").calls, 1);
    EXPECT_EQ(tallies.at("GetAge").calls, 1);
    EXPECT_EQ(tallies.at("Lower").calls, 0) << "no random calls with --inputs unless asked";
    // The rows come back without the carriage return and the padding of the input. As item30 is
    // one repeated letter, dropping its first character gives the same text as cutting it to 29.
    const std::vector<std::string> expected = {"GetPalata\t" + item30 + ";\t1\t" + item30 + "\t" + item30.substr(1),
                                               "GetPalata\t" + item31 + ";b;\t1\t" + std::string(30, 'z') + "\t" +
                                                   std::string(29, 'z')};
    EXPECT_EQ(rows, expected);
}

TEST(Compare, CrashAndHangAreNamedAndTheRestCompared) {
    const std::string inputs = workFile(".in");
    writeFile(inputs, "GetFio\tIvanov Ivan\n"
                      "GetFio\tcrash here\n"
                      "Lower\tABC\n"
                      "GetFio\thang here\n"
                      "GetFio\tprint here\n"
                      "GetFio\tPetrov Petr Petrovich\n"
                      "GetHBS\t1\n");
    // The faulty module is tried on each side, since the messages and the order of the two results
    // depend on it.
    for (const bool faultyFirst : {true, false}) {
        const std::string a = faultyFirst ? SANVEL_FAULTY_MODULE : SANVEL_MODULE_PATH;
        const std::string b = faultyFirst ? SANVEL_MODULE_PATH : SANVEL_FAULTY_MODULE;
        // The time limit is what ends the wait for "hang here".
        const ToolRun run = runTool({a, b, "--inputs", inputs, "--timeout", "1"});
        EXPECT_EQ(run.status, 1) << run.err;
        std::vector<std::string> rows;
        const auto tallies = summary(run.out, &rows);
        EXPECT_EQ(tallies.at("GetFio").calls, 5);
        EXPECT_EQ(tallies.at("GetFio").differ, 2);
        // The hang counts as crashed too, and both calls also count as differing. "print here" is
        // in neither count: its printed line must not disturb the result. The GetHBS row, the last
        // of the input, shows that the run goes on after both failures.
        EXPECT_EQ(tallies.at("GetFio").crashed, 2);
        EXPECT_EQ(tallies.at("Lower").differ, 0);
        EXPECT_EQ(tallies.at("GetHBS").calls, 1);
        const std::string side = faultyFirst ? "module A" : "module B";
        EXPECT_NE(run.err.find(side + " (" + (faultyFirst ? a : b) + ") crashed on GetFio\tcrash here"), std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find("did not return from GetFio\thang here"), std::string::npos) << run.err;
        // The sound module gives "crash h.": the surname, the initial of "here" and a point, with
        // "ere" taken out. A backslash in a real result is written doubled, so no text can be
        // mistaken for the \! markers.
        const std::vector<std::string> expected =
            faultyFirst ? std::vector<std::string>{"GetFio\tcrash here\t\\!crashed\tcrash h.", "GetFio\thang here\t\\!timeout\thang h."}
                        : std::vector<std::string>{"GetFio\tcrash here\tcrash h.\t\\!crashed", "GetFio\thang here\thang h.\t\\!timeout"};
        EXPECT_EQ(rows, expected);
    }
}

TEST(Compare, MissingEntryPointStopsBeforeAnyCall) {
    const ToolRun run = runTool({SANVEL_MODULE_PATH, SANVEL_MISSING_MODULE});
    EXPECT_EQ(run.status, 2);
    // Not even a summary is printed, and status 2 sets this apart from 1, which means that
    // differences were found.
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(std::string("module B: ") + SANVEL_MISSING_MODULE + " has no entry point GetAlias"),
              std::string::npos)
        << run.err;
}

TEST(Compare, WhatIsNoModuleStopsWithItsName) {
    const std::string text = workFile(".txt");
    writeFile(text, "not a module\n");
    struct Case { std::string module, message; };
    // The module's first bytes only: its header is read, the loader crashes.
    const std::string damaged = workFile(".so");
    writeFile(damaged, readFile(SANVEL_MODULE_PATH).substr(0, 4096));
    // Each case is passed as module B beside a good module A. The expected messages are searched
    // for as parts of the error output, so they may stop before the wording ends.
    const Case cases[] = {{text, text + " is not a module"},
                          {text + ".gone", "cannot open " + text + ".gone"},
                          {SANVEL_COMPARE_TOOL, std::string("module B: cannot load ") + SANVEL_COMPARE_TOOL},
                          {damaged, "module B (" + damaged + "): its worker"},
#ifdef SANVEL_UDR_MODULE_PATH
                          {SANVEL_UDR_MODULE_PATH, std::string(SANVEL_UDR_MODULE_PATH) +
                                                       " has none of the nine entry points: it is no SANVEL module"},
#endif
    };
    for (const Case& c : cases) {
        const ToolRun run = runTool({SANVEL_MODULE_PATH, c.module});
        EXPECT_EQ(run.status, 2) << c.module;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

TEST(Compare, MalformedInputRowStopsWithItsLineNumber) {
    struct Case { std::string row, message; };
    // 40000 is above 32767, the largest 16-bit value. " 1" is refused although strtol would skip
    // the space. In the messages the argument appears with its backslash doubled, so a\qb is shown
    // as a\\qb.
    const Case cases[] = {
        {"Getfio\tIvanov", "no entry point named \"Getfio\""},
        {"GetFio", "GetFio takes 1 arguments, the row has 0"},
        {"GetFio\ta\tb", "GetFio takes 1 arguments, the row has 2"},
        {"GetHBS\t40000", "argument 1 \"40000\" is no small integer"},
        {"GetHBS\t+-1", "argument 1 \"+-1\" is no small integer"},
        {"GetHBS\t 1", "argument 1 \" 1\" is no small integer"},
        {"GetPalata\tA;\tone", "argument 2 \"one\" is no small integer"},
        {"Lower\ta\\qb", "argument 1 \"a\\\\qb\" has a backslash"},
        {"Lower\t\\x00", "argument 1 \"\\\\x00\" has a backslash"},
    };
    for (const Case& c : cases) {
        const std::string inputs = workFile(".in");
        writeFile(inputs, "# a good row, then a blank line, then the bad one\nGetHBS\t1\n\n" + c.row + "\n");
        const ToolRun run = runTool({SANVEL_MODULE_PATH, SANVEL_MODULE_PATH, "--inputs", inputs});
        EXPECT_EQ(run.status, 2) << c.row;
        EXPECT_EQ(run.out, "") << c.row;
        EXPECT_NE(run.err.find(inputs + ":4: " + c.message), std::string::npos) << run.err;
    }
}

TEST(Compare, Utf8InputFileIsRefused) {
    const std::string inputs = workFile(".in");
    // The first three bytes are the UTF-8 byte order mark. The escape \xBF ends before "GetFio"
    // because G is no hex digit. The name is UTF-8 as well, whose bytes would stand for other
    // letters in Windows-1251.
    writeFile(inputs, "\xEF\xBB\xBFGetFio\t\xD0\x98\xD0\xB2\n");
    const ToolRun run = runTool({SANVEL_MODULE_PATH, SANVEL_MODULE_PATH, "--inputs", inputs});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(inputs + ":1: the file starts as UTF-8 text does"), std::string::npos) << run.err;
}

}  // namespace
