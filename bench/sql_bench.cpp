// Per-row cost of the functions inside Firebird, embedded, over a table of
// people (1 000 000 rows by default), against a plain scan, the server's
// own built-in functions, the peer UDF library that ships with the server
// (ib_udf), a no-op call of our own (GETALIAS(s, '') returns its argument
// without work) and the UDR edition of the functions (named UDR_...). Every query is run several times, interleaved,
// and its median taken; times are per row, net of the scan.
//   sanvel_sql_bench DATABASE [ROWS] [REPEATS]
// FIREBIRD must name a server root whose UdfAccess allows the module's
// folder and the server's UDF folder (bench/sql_bench.sh makes one).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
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

const std::vector<Query> kQueries = {
    {"scan", "CHAR_LENGTH(FULL_NAME)", "floor"},
    {kFloor, "CHAR_LENGTH(GETALIAS(FULL_NAME, ''))", "floor"},
    {"no-op GETALIAS(date, timestamp)", "CHAR_LENGTH(GETALIAS(BORN, SEEN))", "floor"},
    {"no-op GETALIAS(note, '')", "CHAR_LENGTH(GETALIAS(NOTE, ''))", "floor"},
    {"GETFIO", "CHAR_LENGTH(GETFIO(FULL_NAME))", "ours"},
    {"LOWER1251", "CHAR_LENGTH(LOWER1251(FULL_NAME))", "ours"},
    {"REPSUB", "CHAR_LENGTH(REPSUB(NOTE, 'a', 'b'))", "ours", "no-op GETALIAS(note, '')"},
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
    {"ib_udf lower", "CHAR_LENGTH(IB_LOWER(FULL_NAME))", "peer"},
    {"ib_udf strlen", "IB_STRLEN(FULL_NAME)", "peer"},
    {"UDR no-op GETALIAS(s, '')", "CHAR_LENGTH(UDR_GETALIAS(FULL_NAME, ''))", "udr"},
    {"UDR GETFIO", "CHAR_LENGTH(UDR_GETFIO(FULL_NAME))", "udr"},
    {"UDR LOWER1251", "CHAR_LENGTH(UDR_LOWER1251(FULL_NAME))", "udr"},
    {"UDR REPSUB", "CHAR_LENGTH(UDR_REPSUB(NOTE, 'a', 'b'))", "udr"},
    {"UDR GETPALATA", "CHAR_LENGTH(UDR_GETPALATA(WARDS, 3))", "udr"},
    {"UDR GETBRIGADA", "CHAR_LENGTH(UDR_GETBRIGADA(TEAM1, TEAM2, TEAM3, TEAM4, 3))", "udr"},
    {"UDR GETHBS", "CHAR_LENGTH(UDR_GETHBS(HBS))", "udr"},
    {"UDR GETAGE", "UDR_GETAGE(BORN, SEEN)", "udr"},
    {"UDR GETAGESTR", "CHAR_LENGTH(UDR_GETAGESTR(BORN, SEEN))", "udr"},
    {"UDR GETALIAS", "CHAR_LENGTH(UDR_GETALIAS(FULL_NAME, NICK))", "udr"},
};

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
    db.execute("DECLARE EXTERNAL FUNCTION IB_LOWER CSTRING(255) RETURNS CSTRING(255) FREE_IT "
               "ENTRY_POINT 'IB_UDF_lower' MODULE_NAME 'ib_udf'");
    db.execute("DECLARE EXTERNAL FUNCTION IB_STRLEN CSTRING(32767) RETURNS INTEGER BY VALUE "
               "ENTRY_POINT 'IB_UDF_strlen' MODULE_NAME 'ib_udf'");
}

double seconds(Connection& db, const Query& q) {
    const auto start = std::chrono::steady_clock::now();
    db.query("SELECT MAX(" + q.expression + ") FROM PEOPLE");
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DATABASE [ROWS] [REPEATS]\n", argv[0]);
        return 2;
    }
    const std::string database = argv[1];
    const long rows = argc > 2 ? std::atol(argv[2]) : 1000000;
    const int repeats = argc > 3 ? std::atoi(argv[3]) : 5;
    try {
        Connection db(database, "WIN1251");
        if (!db.scalar("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'PEOPLE'").value_or("0").starts_with("1"))
            fill(db, rows);
        const double rowCount = std::stod(*db.scalar("SELECT COUNT(*) FROM PEOPLE"));

        std::map<std::string, std::vector<double>> times;
        for (const Query& q : kQueries) seconds(db, q);  // warm the cache and load the modules
        for (int r = 0; r < repeats; ++r)
            for (const Query& q : kQueries) times[q.name].push_back(seconds(db, q));

        std::map<std::string, double> perRow;  // microseconds per row
        for (const Query& q : kQueries) perRow[q.name] = median(times[q.name]) / rowCount * 1e6;
        const double scan = perRow["scan"];
        const auto net = [&](const std::string& name) { return perRow[name] - scan; };

        std::printf("\n%.0f rows, %d runs of each query interleaved, medians.\n\n", rowCount, repeats);
        std::printf("| query | us/row | us/row net of scan | ratio to %s | ratio to the no-op with the same arguments |\n",
                    kFloor.c_str());
        std::printf("|---|---:|---:|---:|---:|\n");
        for (const Query& q : kQueries) {
            if (q.name == "scan") {
                std::printf("| %s | %.4f | | | |\n", q.name.c_str(), perRow[q.name]);
                continue;
            }
            std::printf("| %s | %.4f | %.4f | %.2f |", q.name.c_str(), perRow[q.name], net(q.name), net(q.name) / net(kFloor));
            if (!q.matchedFloor.empty()) std::printf(" %.2f (%s) |\n", net(q.name) / net(q.matchedFloor), q.matchedFloor.c_str());
            else std::printf(" |\n");
        }
        std::printf("\nLOWER1251 / ib_udf lower, net of scan: %.2f (target <= 1.05)\n", net("LOWER1251") / net("ib_udf lower"));
        for (const Query& q : kQueries) {
            if (q.group != "ours") continue;
            const std::string& floor = q.matchedFloor.empty() ? kFloor : q.matchedFloor;
            const double ratio = net(q.name) / net(floor);
            std::printf("%-12s / no-op with the same arguments: %.2f (target <= 1.10) %s\n", q.name.c_str(), ratio,
                        ratio <= 1.10 ? "met" : "MISSED");
        }
        std::printf("\nUDR edition / legacy edition, net of scan (target <= 0.33 for LOWER1251, GETFIO, REPSUB):\n");
        for (const Query& q : kQueries) {
            if (q.group != "udr" || q.name.find("no-op") != std::string::npos) continue;
            const std::string legacy = q.name.substr(4);
            const double ratio = net(q.name) / net(legacy);
            const bool targeted = legacy == "LOWER1251" || legacy == "GETFIO" || legacy == "REPSUB";
            std::printf("%-12s %.2f %s\n", legacy.c_str(), ratio, targeted ? (ratio <= 0.33 ? "met" : "MISSED") : "");
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
