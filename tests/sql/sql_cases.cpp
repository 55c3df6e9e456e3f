/*
 * Builds the test inputs that are too long or too variable for a constant table, with the results
 * they must give. callFor() derives its texts from the client and round numbers and takes several
 * expected values from separate reference routines, so concurrent callers can each recognise their
 * own row.
 */
#include "sql_cases.h"

#include <cstdint>

#include "boundary/text.h"
#include "text_ops.h"
#include "cp1251.h"
#include "oracles.h"

namespace sanvel::sql::cases {

// One more than the 250 characters GETFIO is declared with.
std::string overlongArgument() { return "GETFIO('" + std::string(251, 'x') + "')"; }

// The first text has no 'b' and comes back unchanged. In the second, 4999 letters and "cd" would
// make 5001, so the result is cut to 5000.
std::vector<LongCase> longestTexts() {
    const std::string longText(5000, 'a');
    return {
        {"REPSUB(CAST('" + longText + "' AS VARCHAR(5000)), 'b', 'c')", longText},
        {"CHAR_LENGTH(REPSUB(CAST('" + std::string(4999, 'a') + "b' AS VARCHAR(5000)), 'b', 'cd'))", "5000"},
    };
}

Call callFor(int client, int round) {
    const std::string n = std::to_string(client) + "x" + std::to_string(round);
    const std::string surname = test::cp1251("Иванов") + n;
    const std::string name = surname + test::cp1251(" Пётр Ильич");
    const std::string upper = test::cp1251("ЁЛКА-") + n;
    const std::string text = "a-" + n + "-b-" + n;
    const std::string list = "w1;" + n + ";w3;";
    // Client 1 in round 2 gives 1909, with "1x2" as its mark.
    const int year = 1900 + (client * 7 + round) % 100;
    const std::string birth = std::to_string(year) + "-06-15";
    const std::int16_t flag = static_cast<std::int16_t>(round % 3);
    const std::int16_t prefix = static_cast<std::int16_t>(1 + client % 5);

    Call call;
    call.sql = "SELECT GETFIO(" + literal(name) + "), LOWER1251(" + literal(upper) + "), REPSUB(" + literal(text) +
               ", '-', '+'), GETPALATA(" + literal(list) + ", 2), GETHBS(" + std::to_string(flag) + "), GETBRIGADA(" +
               literal(surname) + ", " + literal(n) + ", '', 'x', " + std::to_string(prefix) + "), GETAGESTR(" +
               literal(birth) + ", '2001-06-14'), GETAGE(" + literal(birth) + ", '2001-06-15'), GETALIAS(" +
               literal(n) + ", " + (round % 2 ? literal(surname) : "''") + ") FROM RDB$DATABASE";
    std::string lowered(upper);
    for (char& c : lowered) c = lowerByCodePage(c);
    // In the order of the SELECT list. The GETAGESTR date is the day before the birthday, hence
    // one year less: for 1909 it gives 91 and GETAGE 92.
    call.expected = {test::fioByRemovals(name),
                     lowered,
                     *test::repSubByPasses(text, "-", "+", 5000),
                     n,
                     flag == 1 ? "+" : "-",
                     surname.substr(0, static_cast<std::size_t>(prefix)) + "," + n.substr(0, static_cast<std::size_t>(prefix)),
                     2001 - year - 1 > 0 ? std::to_string(2001 - year - 1) : "",
                     std::to_string(2001 - year),
                     round % 2 ? surname : n};
    return call;
}

}  // namespace sanvel::sql::cases
