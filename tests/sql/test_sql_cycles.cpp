// The module in a real embedded Firebird that attaches, calls all nine
// functions and detaches 2 000 times, as a database whose users all leave
// and come back does. The server unloads SANVEL.so at each detach and loads
// it again at the next call; the process must go on, every result must be
// right, and its memory and mappings must stay flat.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cycle_calls.h"
#include "process_memory.h"
#include "fbclient.h"
#include "harness.h"

namespace sanvel::sql {
namespace {

constexpr int kCycles = 2000;
constexpr int kWarmUp = 50;
constexpr long kMemoryBound = 1024 * 1024;

using test::residentBytes;

// The module as the server maps it, from whatever folder it is set up to use.
test::Mappings moduleMappings() { return test::mappings("/SANVEL.so"); }

TEST(SqlCycles, AttachCallDetachTwoThousandTimes) {
    const std::string path = workDir() + "/cycles.fdb";
    createDeclaredDatabase(path, "WIN1251");
    const test::CycleCase c(5);
    const std::string query =
        "SELECT LOWER1251(" + literal(c.upper) + "), REPSUB(" + literal(c.text) + ", 'world', 'There'), GETPALATA(" +
        literal(c.list) + ", 37), GETHBS(1), GETBRIGADA(" + literal(c.member) +
        ", 'Sidorov', 'Kuznetsov', 'Smirnov', 4), GETAGESTR(" + literal(c.birth) + ", '2001-05-17'), GETAGE(" +
        literal(c.birth) + ", '2001-05-17'), GETFIO(" + literal(c.fullName) + "), GETALIAS(" + literal(c.fullName) +
        ", '') FROM RDB$DATABASE";
    const Row expected = {c.lower, c.replaced, c.item, "+", c.line, std::to_string(c.years),
                          std::to_string(c.years), c.shortName, c.fullName};

    long wrong = 0, unloads = 0, baseResident = 0, baseLines = 0;
    for (int i = 1; i <= kCycles; ++i) {
        {
            Connection db(path, "WIN1251");
            const Rows rows = db.query(query);
            if (rows.size() != 1 || rows[0] != expected) ++wrong;
        }
        if (moduleMappings().ofFile == 0) ++unloads;
        if (i == kWarmUp) {
            baseResident = residentBytes();
            baseLines = moduleMappings().lines;
        }
    }
    EXPECT_EQ(wrong, 0);
    // Each detach unloads the module: the cycles did load it again and again.
    EXPECT_EQ(unloads, kCycles);
    const long growth = residentBytes() - baseResident;
    EXPECT_LT(growth, kMemoryBound) << "resident bytes grew after cycle " << kWarmUp;
    EXPECT_LE(moduleMappings().lines, baseLines + 4) << "mappings grew after cycle " << kWarmUp;
    std::printf("%d attach/call/detach cycles, %ld unloads: resident %+ld KB, mappings %ld -> %ld after cycle %d\n",
                kCycles, unloads, growth / 1024, baseLines, moduleMappings().lines, kWarmUp);
}

}  // namespace
}  // namespace sanvel::sql
