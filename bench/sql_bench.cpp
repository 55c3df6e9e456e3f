// Per-row cost of the functions inside Firebird, embedded, over a table of
// people, against a plain scan, the server's own built-in functions, the
// peer UDF library that ships with some servers (ib_udf), a no-op call of
// each edition with the same kinds of argument (GETALIAS(s, '') returns its
// argument without work) and the UDR edition of the functions (named
// UDR_...). Times are CPU time of this process, which runs the embedded
// engine (steadier than wall time on a shared machine). Every query is run
// several times, interleaved, and its median taken; times are per row, net
// of the scan. A query the server cannot run (no ib_udf, an edition it does
// not load) is reported as such and left out.
//   sanvel_sql_bench DATABASE [ROWS] [REPEATS] [DECLARATIONS_DIR]
// A missing DATABASE is created (WIN1251) with both editions declared from
// DECLARATIONS_DIR (default: sql/ of the source tree) and filled.
// FIREBIRD must name a server root whose UdfAccess allows the module's
// folder (and the server's UDF folder, for ib_udf) and whose UDR engine
// finds libsanvel_udr (bench/sql_bench.sh makes one).
// Two settings for servers that cannot run both editions embedded
// (bench/sql_bench_tarball.sh sets them): SANVEL_BENCH_EDITIONS=legacy or
// udr declares one edition only (Firebird 2.5 has no UDR; the 6.0 engine
// fails legacy UDF calls, and crashes on an INTEGER BY VALUE result, so
// ib_udf is not declared either); SANVEL_BENCH_SERVER_PID, with DATABASE
// given as host/port:path, times the CPU of that server process in place of
// this one's (2.5 has no embedded engine).
#include <algorithm>
#include <ctime>
#include <iterator>
#include <unistd.h>
#include <fstream>
#include <sstream>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cp1251.h"
#include "fbclient.h"

namespace {

using sanvel::sql::Connection;

struct Query {
    std::string name;
    std::string expression;  // evaluated for every row, inside MAX(...)
    std::string group;       // ours, builtin, peer, floor
    // The no-op call whose arguments the server converts the same way
    // (dates become text, a longer text is passed); empty for the plain one.
    std::string matchedFloor = {};
};

const std::string kFloor = "no-op GETALIAS(s, '')";

// Each built-in expression that gives a function's results, and the function.
const std::vector<std::pair<std::string, std::string>> kBuiltInEquivalents = {
    {"built-in LOWER", "LOWER1251"},
    {"built-in IIF as GETHBS", "GETHBS"},
    {"built-in IIF as GETALIAS", "GETALIAS"},
};

const std::vector<Query> kQueries = {
    {"scan", "CHAR_LENGTH(FULL_NAME)", "floor"},
    {kFloor, "CHAR_LENGTH(GETALIAS(FULL_NAME, ''))", "floor"},
    {"no-op GETALIAS(date, timestamp)", "CHAR_LENGTH(GETALIAS(BORN, SEEN))", "floor"},
    {"no-op GETALIAS(note, '')", "CHAR_LENGTH(GETALIAS(NOTE, ''))", "floor"},
    // RepSub's own declaration with an empty search text, which returns the
    // text at once: what the server's handling of its arguments and result
    // costs, without the replacement.
    {"no-op REPSUB(note, '', '')", "CHAR_LENGTH(REPSUB(NOTE, '', ''))", "floor"},
    {"GETFIO", "CHAR_LENGTH(GETFIO(FULL_NAME))", "ours"},
    {"LOWER1251", "CHAR_LENGTH(LOWER1251(FULL_NAME))", "ours"},
    {"REPSUB", "CHAR_LENGTH(REPSUB(NOTE, 'a', 'b'))", "ours", "no-op REPSUB(note, '', '')"},
    {"GETPALATA", "CHAR_LENGTH(GETPALATA(WARDS, 3))", "ours"},
    {"GETBRIGADA", "CHAR_LENGTH(GETBRIGADA(TEAM1, TEAM2, TEAM3, TEAM4, 3))", "ours"},
    {"GETHBS", "CHAR_LENGTH(GETHBS(HBS))", "ours"},
    {"GETAGE", "GETAGE(BORN, SEEN)", "ours", "no-op GETALIAS(date, timestamp)"},
    {"GETAGESTR", "CHAR_LENGTH(GETAGESTR(BORN, SEEN))", "ours", "no-op GETALIAS(date, timestamp)"},
    {"GETALIAS", "CHAR_LENGTH(GETALIAS(FULL_NAME, NICK))", "ours"},
    {"built-in LOWER", "CHAR_LENGTH(LOWER(FULL_NAME))", "builtin"},
    {"built-in REPLACE", "CHAR_LENGTH(REPLACE(NOTE, 'a', 'b'))", "builtin"},
    {"built-in SUBSTRING", "CHAR_LENGTH(SUBSTRING(WARDS FROM 1 FOR 30))", "builtin"},
    {"built-in POSITION", "POSITION(';' IN WARDS)", "builtin"},
    {"built-in DATEDIFF", "DATEDIFF(YEAR FROM BORN TO SEEN)", "builtin"},
    // The built-in expressions that give GETHBS's and GETALIAS's results.
    {"built-in IIF as GETHBS", "CHAR_LENGTH(IIF(HBS = 1, '+', '-'))", "builtin"},
    {"built-in IIF as GETALIAS", "CHAR_LENGTH(COALESCE(IIF(CHAR_LENGTH(NICK) > 0, NICK, FULL_NAME), ''))", "builtin"},
    {"ib_udf lower", "CHAR_LENGTH(IB_LOWER(FULL_NAME))", "peer"},
    {"ib_udf strlen", "IB_STRLEN(FULL_NAME)", "peer"},
    {"UDR no-op GETALIAS(s, '')", "CHAR_LENGTH(UDR_GETALIAS(FULL_NAME, ''))", "udr floor"},
    {"UDR no-op GETALIAS(date, timestamp)", "CHAR_LENGTH(UDR_GETALIAS(BORN, SEEN))", "udr floor"},
    {"UDR no-op GETALIAS(note, '')", "CHAR_LENGTH(UDR_GETALIAS(NOTE, ''))", "udr floor"},
    {"UDR no-op REPSUB(note, '', '')", "CHAR_LENGTH(UDR_REPSUB(NOTE, '', ''))", "udr floor"},
    {"UDR GETFIO", "CHAR_LENGTH(UDR_GETFIO(FULL_NAME))", "udr"},
    {"UDR LOWER1251", "CHAR_LENGTH(UDR_LOWER1251(FULL_NAME))", "udr"},
    {"UDR REPSUB", "CHAR_LENGTH(UDR_REPSUB(NOTE, 'a', 'b'))", "udr", "UDR no-op REPSUB(note, '', '')"},
    {"UDR GETPALATA", "CHAR_LENGTH(UDR_GETPALATA(WARDS, 3))", "udr"},
    {"UDR GETBRIGADA", "CHAR_LENGTH(UDR_GETBRIGADA(TEAM1, TEAM2, TEAM3, TEAM4, 3))", "udr"},
    {"UDR GETHBS", "CHAR_LENGTH(UDR_GETHBS(HBS))", "udr"},
    {"UDR GETAGE", "UDR_GETAGE(BORN, SEEN)", "udr", "UDR no-op GETALIAS(date, timestamp)"},
    {"UDR GETAGESTR", "CHAR_LENGTH(UDR_GETAGESTR(BORN, SEEN))", "udr", "UDR no-op GETALIAS(date, timestamp)"},
    {"UDR GETALIAS", "CHAR_LENGTH(UDR_GETALIAS(FULL_NAME, NICK))", "udr"},
};

// The UDR function of a query through its no-op twin of the bench-only module
// (NOOP_<name>: the same declaration and arguments, no work).
std::string sameDeclarationNoOp(const std::string& expression) {
    std::string noOp = expression;
    for (std::size_t at = noOp.find("UDR_"); at != std::string::npos; at = noOp.find("UDR_", at))
        noOp.replace(at, 4, "NOOP_");
    return noOp;
}

// kQueries and, after each UDR function, its no-op twin.
std::vector<Query> allQueries() {
    std::vector<Query> all;
    for (const Query& q : kQueries) {
        all.push_back(q);
        if (q.group == "udr")
            all.push_back({"no-op twin of " + q.name, sameDeclarationNoOp(q.expression), "udr twin"});
    }
    // GetPalata's twin with the list declared VARCHAR(200), not 4000.
    all.push_back({"no-op twin of UDR GETPALATA, list of 200", "CHAR_LENGTH(NOOP_LIST200(WARDS, 3))", "udr twin"});
    return all;
}

// Which editions are declared: "legacy", "udr" or "both".
std::string edition() {
    const char* given = std::getenv("SANVEL_BENCH_EDITIONS");
    return given != nullptr && *given != 0 ? given : "both";
}

void fill(Connection& db, long rows) {
    db.execute("CREATE TABLE PEOPLE (ID INTEGER NOT NULL, FULL_NAME VARCHAR(60), NOTE VARCHAR(200), "
               "WARDS VARCHAR(200), TEAM1 VARCHAR(30), TEAM2 VARCHAR(30), TEAM3 VARCHAR(30), TEAM4 VARCHAR(30), "
               "HBS SMALLINT, BORN DATE, SEEN TIMESTAMP, NICK VARCHAR(30))");
    db.execute(sanvel::test::cp1251(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < " + std::to_string(rows) + ") DO BEGIN "
        "INSERT INTO PEOPLE VALUES (:I, "
        "DECODE(MOD(:I, 4), 0, 'Иванов Иван Иванович', 1, 'Петрова Мария Сергеевна', 2, 'Ким Юрий', "
        "  'Константинопольская Александра Игоревна') || :I, "
        "'Поступил в Москву, далее a-b-c: переведён в палату ' || MOD(:I, 50) || ', анализы a и b в норме', "
        "'Палата 1;Палата 2;Палата 3;Палата 4;Палата 5;', 'Петров', 'Сидоров', 'Кузнецов', 'Смирнов', MOD(:I, 2), "
        "DATEADD(-MOD(:I, 30000) DAY TO DATE '2001-05-17'), TIMESTAMP '2026-01-01 10:00:00', "
        "IIF(MOD(:I, 3) = 0, 'Ваня', '')); "
        "I = I + 1; END END"));
    // Declared on every server that runs legacy UDFs; only a server that
    // ships ib_udf runs them.
    if (edition() == "udr") return;
    db.execute("DECLARE EXTERNAL FUNCTION IB_LOWER CSTRING(255) RETURNS CSTRING(255) FREE_IT "
               "ENTRY_POINT 'IB_UDF_lower' MODULE_NAME 'ib_udf'");
    db.execute("DECLARE EXTERNAL FUNCTION IB_STRLEN CSTRING(32767) RETURNS INTEGER BY VALUE "
               "ENTRY_POINT 'IB_UDF_strlen' MODULE_NAME 'ib_udf'");
}

// A declarations script's statements.
std::vector<std::string> statements(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::stringstream script;
    script << in.rdbuf();
    return sanvel::sql::statementsOf(script.str());
}

// The UDR declarations renamed: PREFIX<name>, and the module's name replaced
// when module is given.
void declareUdr(Connection& db, const std::string& declarations, const std::string& prefix,
                const std::string& module = "") {
    const std::string create = "CREATE OR ALTER FUNCTION ";
    for (std::string statement : statements(declarations + "/declare_sanvel_udr.sql")) {
        const std::size_t at = statement.find(create);
        if (at != std::string::npos) statement.insert(at + create.size(), prefix);
        const std::size_t name = statement.find("'sanvel_udr!");
        if (!module.empty() && name != std::string::npos) statement.replace(name + 1, 10, module);
        db.execute(sanvel::test::cp1251(statement));
    }
}

// Both editions side by side: the UDR functions renamed UDR_<name>.
void declareBothEditions(Connection& db, const std::string& declarations) {
    if (edition() != "udr")
        for (const std::string& statement : statements(declarations + "/declare_sanvel.sql"))
            db.execute(sanvel::test::cp1251(statement));
    if (edition() != "legacy") declareUdr(db, declarations, "UDR_");
}

// The CPU time of another process, from the kernel's clock ticks.
double processCpuSeconds(const char* pid) {
    std::ifstream in(std::string("/proc/") + pid + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t end = stat.rfind(')');
    if (end == std::string::npos) throw std::runtime_error(std::string("no process ") + pid);
    std::istringstream fields(stat.substr(end + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; fields >> field && i <= 15; ++i)
        if (i == 14 || i == 15) ticks += std::stod(field);  // utime, stime
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double cpuSeconds() {
    static const char* const server = std::getenv("SANVEL_BENCH_SERVER_PID");
    if (server != nullptr && *server != 0) return processCpuSeconds(server);
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double seconds(Connection& db, const Query& q) {
    const double start = cpuSeconds();
    db.query("SELECT MAX(" + q.expression + ") FROM PEOPLE");
    return cpuSeconds() - start;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

// The no-op of a query's own edition with the same kinds of argument.
std::string noOpFor(const Query& q) {
    const bool udr = q.group.starts_with("udr");
    const std::string floor = q.matchedFloor.empty() ? kFloor : q.matchedFloor;
    return udr && !floor.starts_with("UDR ") ? "UDR " + floor : floor;
}

bool fileExists(const std::string& path) { return std::ifstream(path).good(); }

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DATABASE [ROWS] [REPEATS] [DECLARATIONS_DIR]\n", argv[0]);
        return 2;
    }
    const std::string database = argv[1];
    const long rows = argc > 2 ? std::atol(argv[2]) : 1000000;
    const int repeats = argc > 3 ? std::atoi(argv[3]) : 5;
    const std::string declarations = argc > 4 ? argv[4] : SANVEL_SOURCE_DIR "/sql";
    try {
        // A server's database, host/port:path, is a file of this machine.
        const std::size_t colon = database.find(":/");
        const std::string file = colon == std::string::npos ? database : database.substr(colon + 1);
        if (!fileExists(file)) {
            sanvel::sql::createDatabase(database, "WIN1251");
            Connection db(database, "WIN1251");
            declareBothEditions(db, declarations);
            fill(db, rows);
        }
        if (edition() != "legacy") {
            // Declared on every run, so a database of an earlier run has them too.
            Connection db(database, "WIN1251");
            declareUdr(db, declarations, "NOOP_", "sanvel_bench_udr");
            db.execute("CREATE OR ALTER FUNCTION NOOP_LIST200 (LIST VARCHAR(200) CHARACTER SET WIN1251, ITEM SMALLINT) "
                       "RETURNS VARCHAR(30) CHARACTER SET WIN1251 EXTERNAL NAME 'sanvel_bench_udr!ListOf200' ENGINE UDR");
        }
        Connection db(database, "WIN1251");
        const double rowCount = std::stod(*db.scalar("SELECT COUNT(*) FROM PEOPLE"));
        const std::string engine =
            db.scalar("SELECT RDB$GET_CONTEXT('SYSTEM', 'ENGINE_VERSION') FROM RDB$DATABASE").value_or("?");

        // Warm the cache and load the modules; a query that fails is left out.
        std::vector<Query> queries;
        std::map<std::string, std::string> failed;
        const std::vector<Query> candidates = allQueries();
        for (const Query& q : candidates) {
            // Queries of an edition not declared are not tried.
            const bool udrQuery = q.group.starts_with("udr");
            const bool legacyQuery = !udrQuery && q.group != "builtin" && q.name != "scan";
            if ((edition() == "udr" && legacyQuery) || (edition() == "legacy" && udrQuery)) continue;
            try {
                seconds(db, q);
                queries.push_back(q);
            } catch (const std::exception& error) {
                failed[q.name] = std::string(error.what()).substr(0, 160);
            }
        }
        std::map<std::string, std::vector<double>> times;
        for (int r = 0; r < repeats; ++r)
            for (const Query& q : queries) times[q.name].push_back(seconds(db, q));

        std::map<std::string, double> perRow;  // CPU microseconds per row
        for (const Query& q : queries) perRow[q.name] = median(times[q.name]) / rowCount * 1e6;
        const double scan = perRow["scan"];
        const auto has = [&](const std::string& name) { return perRow.count(name) > 0; };
        const auto net = [&](const std::string& name) { return perRow[name] - scan; };

        const char* server = std::getenv("SANVEL_BENCH_SERVER_PID");
        std::printf("\nFirebird %s, %s. %.0f rows, %d runs of each query interleaved, medians of the "
                    "%s CPU time.\n\n",
                    engine.c_str(), server != nullptr ? "through its server" : "embedded", rowCount, repeats,
                    server != nullptr ? "server process's" : "process's");
        std::printf("| query | CPU us/row | net of scan | / no-op of its edition with the same arguments |\n");
        std::printf("|---|---:|---:|---:|\n");
        for (const Query& q : kQueries) {
            if (!has(q.name)) {
                std::printf("| %s | not run | | |\n", q.name.c_str());
                continue;
            }
            if (q.name == "scan") {
                std::printf("| %s | %.3f | | |\n", q.name.c_str(), perRow[q.name]);
                continue;
            }
            std::printf("| %s | %.3f | %.3f |", q.name.c_str(), perRow[q.name], net(q.name));
            const std::string noOp = noOpFor(q);
            const bool ours = q.group == "ours" || q.group == "udr";
            if (ours && has(noOp))
                std::printf(" %.2f (%s) |\n", net(q.name) / net(noOp), noOp.c_str());
            else
                std::printf(" |\n");
        }
        std::printf("\n| function | legacy us/row net | UDR us/row net | UDR / legacy |\n|---|---:|---:|---:|\n");
        for (const Query& q : kQueries) {
            if (q.group != "ours") continue;
            const std::string udr = "UDR " + q.name;
            const auto cell = [&](const std::string& name) {
                if (!has(name)) return std::string("not run");  // before net(), which would add it
                char text[32];
                std::snprintf(text, sizeof text, "%.3f", net(name));
                return std::string(text);
            };
            std::printf("| %s | %s | %s |", q.name.c_str(), cell(q.name).c_str(), cell(udr).c_str());
            if (has(q.name) && has(udr)) std::printf(" %.2f |\n", net(udr) / net(q.name));
            else std::printf(" |\n");
        }
        std::printf("\n| built-in | us/row net | function | / UDR call | / legacy call |\n|---|---:|---|---:|---:|\n");
        for (const auto& [builtIn, function] : kBuiltInEquivalents) {
            if (!has(builtIn)) continue;
            std::printf("| %s | %.3f | %s |", builtIn.c_str(), net(builtIn), function.c_str());
            for (const std::string& call : {"UDR " + function, function}) {
                if (has(call)) std::printf(" %.3f |", net(builtIn) / net(call));
                else std::printf(" not run |");
            }
            std::printf("\n");
        }
        // A function and its twin run one after the other in every round: the
        // ratio is taken round by round, each net of that round's scan, and
        // its median shown, which a change of the machine's load between
        // rounds moves less than the ratio of the medians.
        const auto roundRatio = [&](const std::string& name, const std::string& twin) {
            std::vector<double> ratios;
            for (int r = 0; r < repeats; ++r)
                ratios.push_back((times[name][r] - times["scan"][r]) / (times[twin][r] - times["scan"][r]));
            return median(ratios);
        };
        std::printf("\n| UDR function | us/row net | its no-op twin us/row net | / twin, median of the rounds |\n"
                    "|---|---:|---:|---:|\n");
        for (const Query& q : kQueries) {
            const std::string twin = "no-op twin of " + q.name;
            if (q.group != "udr" || !has(q.name) || !has(twin)) continue;
            std::printf("| %s | %.3f | %.3f | %.2f |\n", q.name.substr(4).c_str(), net(q.name), net(twin),
                        roundRatio(q.name, twin));
        }
        const std::string list200 = "no-op twin of UDR GETPALATA, list of 200";
        if (has(list200) && has("no-op twin of UDR GETPALATA"))
            std::printf("\nGETPALATA's no-op twin with the list declared VARCHAR(200): %.3f us/row net, "
                        "VARCHAR(4000): %.3f; the plain text no-op: %.3f.\n",
                        net(list200), net("no-op twin of UDR GETPALATA"), net("UDR " + kFloor));
        if (edition() != "both")
            std::printf("\nOnly the %s edition was declared (SANVEL_BENCH_EDITIONS); the other's queries were "
                        "not run.\n", edition().c_str());
        for (const auto& [name, error] : failed) std::printf("\nnot run: %s: %s", name.c_str(), error.c_str());
        std::printf("\n");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
