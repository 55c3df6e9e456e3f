// The SQL cases both SQL suites run: the Linux one (test_sql_functions.cpp,
// test_sql_server.cpp) against Debian's Firebird and the Windows program
// (tests/windows/test_sql.cpp) against the official Windows runtimes. Texts
// are UTF-8; each suite sends them in its connection's character set.
#ifndef SANVEL_TESTS_SQL_CASES_H
#define SANVEL_TESTS_SQL_CASES_H

#include <string>
#include <vector>

#include "fbclient.h"

namespace sanvel::sql::cases {

// One SQL expression and the text its value reads as.
struct ExpressionCase {
    const char* expression;
    const char* expected;
};

inline constexpr ExpressionCase kEveryFunction[] = {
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
};

// An SQL NULL reaches the functions as the empty text or as 0.
inline constexpr ExpressionCase kNullArguments[] = {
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
};

inline constexpr ExpressionCase kSeveralAndNestedCalls[] = {
    {"GETFIO('Иванов Иван Иванович') || '/' || GETFIO('Петров Пётр')", "Иванов И.И./Петров П."},
    {"GETAGESTR('1960-05-17', '2001-05-17') || '|' || GETAGESTR('1990-01-01', '2001-05-17')", "41|11"},
    {"GETBRIGADA(LOWER1251('ПЕТРОВ'), LOWER1251('СИДОРОВ'), LOWER1251(''), 'X', 2)", "пе,си"},
    {"REPSUB(REPSUB('a-b-c', '-', '+'), '+', '')", "abc"},
    {"GETFIO(LOWER1251(REPSUB('ИВАНОВ_ИВАН_ИВАНОВИЧ', '_', ' ')))", "иванов и.и."},
    {"GETPALATA(REPSUB('a,b,c,', ',', ';'), GETAGE('1999-01-01', '2001-01-01'))", "b"},
};

// Dates come in as the server's own text of a DATE or TIMESTAMP value; the
// first date cases and the row cases read the table these statements make.
inline constexpr const char* kPeopleTable[] = {
    "CREATE TABLE PEOPLE (BORN DATE, BORN_AT TIMESTAMP, SEEN DATE, SEEN_AT TIMESTAMP, FULL_NAME VARCHAR(100), "
    "WARDS VARCHAR(100))",
    "INSERT INTO PEOPLE VALUES (DATE '1960-05-17', TIMESTAMP '1960-05-17 10:00:00', "
    "DATE '2001-05-16', TIMESTAMP '2001-05-17 09:00:00', 'Ivanov Ivan Ivanovich', 'W1;W2;')",
};

// Texts read from a table row, as the server passes a column.
inline constexpr ExpressionCase kTextsFromARow[] = {
    {"(SELECT GETFIO(FULL_NAME) FROM PEOPLE)", "Ivanov I.I."},
    {"(SELECT LOWER1251(FULL_NAME) FROM PEOPLE)", "ivanov ivan ivanovich"},
    {"(SELECT GETPALATA(WARDS, 2) || GETALIAS(FULL_NAME, WARDS) FROM PEOPLE)", "W2W1;W2;"},
};

inline constexpr ExpressionCase kDateAndTimestampValues[] = {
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
};

// Inputs the functions cannot use still give an answer.
inline constexpr ExpressionCase kUnusableInputs[] = {
    {"REPSUB('a', 'a', 'aa')", "a"},
    {"REPSUB('a.b.c', '.', '..')", "a.b.c"},
    {"GETAGE('abcd-ef-gh', '2001-05-17')", "0"},
    {"GETAGESTR('1960-5-17', '2001-05-17')", ""},
    {"GETAGE('1960', '2001-05-17')", "0"},
};

// An argument one character longer than its declaration: the server's own
// error, whose text holds kTruncation, before the function is called.
std::string overlongArgument();
inline constexpr const char* kTruncation = "truncation";

// The longest declared argument and result pass whole.
struct LongCase {
    std::string expression;
    std::string expected;
};
std::vector<LongCase> longestTexts();

// One row of inputs of a client's own, all nine functions in one SELECT
// (WIN1251 texts), and the results they must give.
struct Call {
    std::string sql;
    Row expected;
};
Call callFor(int client, int round);

}  // namespace sanvel::sql::cases

#endif
