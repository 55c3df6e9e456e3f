// The check of a database's own declarations (sql/check_sanvel.sql), run
// with isql as an administrator runs it, on databases declared the ways old
// installations declared the functions: each case holds its declarations and
// the exact lines the check must print. The suite runs once per server
// version the tests are registered for (Debian's Firebird and each pinned
// official runtime), embedded, and through the Firebird 2.5 server and on
// the 6.0 snapshot of the runtimes folder (scripts/tarball_runtime.sh):
// the same verdicts on each, but for the cases of an edition a server
// cannot run (UDR before 3.0, legacy UDFs on 6.0), which are skipped there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>

#include "fbclient.h"
#include "harness.h"

namespace sanvel::sql {
namespace {

// What the check prints on a database, as isql prints it.
std::string checkOutput(const std::string& database) {
    // The file is named after the database, so tests with databases of their own do not write over
    // each other's output.
    const std::string out = database + ".check.txt";
    // Output left by an earlier run must not be read as this run's.
    std::remove(out.c_str());
    // With -bail the first statement that fails ends isql with a non-zero code, so a check that
    // breaks off halfway throws here and its partial output is never compared.
    if (run({SANVEL_ISQL, "-q", "-bail", "-i", shippedScript("check_sanvel.sql"), "-o", out, dsn(database)}) != 0)
        throw std::runtime_error("the check failed on " + database);
    return readFile(out);
}

// The check's output with wrapped lines joined and each run of blanks made
// one blank.
std::vector<std::string> runCheck(const std::string& database) {
    // The expected texts in the case table are written as single lines, while isql's output has
    // padded columns and long messages wrapped. This brings the output into the table's form.
    std::istringstream in(checkOutput(database));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // Eight leading blanks mark the rest of a wrapped message. This has to be tested before
        // the blanks are squeezed, which would leave a single one. The first line can't continue
        // anything, hence the check for an empty list.
        const bool continued = line.rfind("        ", 0) == 0 && !lines.empty();
        line = std::regex_replace(line, std::regex(" +"), " ");
        // After the squeezing at most one blank is left at either end.
        line = std::regex_replace(line, std::regex("^ | $"), "");
        // Blank lines, also those made of blanks alone, are dropped before the joining, so they
        // add nothing to the message above them.
        if (line.empty()) continue;
        if (continued)
            lines.back() += " " + line;
        else
            lines.push_back(line);
    }
    return lines;
}

// The lines from the first finding to the summary.
std::vector<std::string> verdicts(const std::vector<std::string>& lines) {
    std::vector<std::string> found;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        found.push_back(lines[i]);
        if (lines[i].rfind("Summary:", 0) == 0) break;
    }
    return found;
}

// The fix statements the check prints after its summary, comments included.
std::string fixStatements(const std::vector<std::string>& lines) {
    std::string statements;
    // The flag is tested before it is set, so the heading line itself is not part of the result.
    // Without that heading the result stays empty, which is how the tests recognise a check that
    // had nothing to fix.
    bool fixing = false;
    for (const auto& line : lines) {
        if (fixing) statements += line + "\n";
        if (line.rfind("-- To fix the errors", 0) == 0) fixing = true;
    }
    return statements;
}

// One database to check: how it is declared and what must be printed. A case runs in its own
// database in both SqlCheck tests and once more in dialect 1, so its declarations must hold in
// either dialect.
struct Case {
    // Also part of the test's name and of its file names, so it must be unique and made of letters
    // and digits.
    const char* name;
    // 6: the cases of Firebird 6.0, on 6.0 only; 0: every other server.
    const char* charset;              // the database's default
    // Run with INPUT before the declarations, so those can add to what the shipped script made, as
    // SchemasOnFirebird6 does.
    std::vector<std::string> shipped;  // shipped scripts run first
    std::string declarations;          // then these; {module_dir} is the module's folder
    // In the form runCheck() gives: wrapped lines joined, single blanks, from the first finding
    // through the summary. The module folder placeholder is replaced here as well.
    std::vector<std::string> expected;
    // notRunHere() tests this for 6 and nothing else. A case left at 0 still runs on 6.0 when it
    // has no legacy declarations, as ShippedUdrInNone does.
    int since = 0;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages;
// without it, it would dump the bytes of the struct.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// Applied both to the script and to the expected lines, so the two name the same folder wherever
// the module is installed or built.
std::string withModuleDir(std::string text) {
    return std::regex_replace(text, std::regex("\\{module_dir\\}"), moduleDir("SANVEL_TEST_UDF_DIR"));
}

// Why a case is not run on this server, or nothing: the UDR edition needs
// Firebird 3.0 or newer, and the 6.0 engine fails every legacy UDF call, so
// the legacy cases are not run there (the check's own 6.0 cases are).
std::optional<std::string> notRunHere(const Case& c) {
    // 0 when the run does not name its version. Such a run is treated as 3.0 or newer but not 6.0:
    // the tests for old servers below ask for a known version, the one for a 6.0 case does not.
    const int major = serverMajor();
    // The edition is recognised by the text of the declarations, so a case needs no field for it.
    // Both flags can be true for a mixed case.
    bool udr = c.declarations.find("ENGINE UDR") != std::string::npos;
    bool legacy = c.declarations.find("DECLARE EXTERNAL FUNCTION") != std::string::npos;
    // Any shipped script other than the UDR one counts as legacy.
    for (const auto& script : c.shipped) (script == kUdrScript ? udr : legacy) = true;
    if (c.since == 6 && major < 6) return "a case of Firebird 6.0";
    // The 6.0 cases are exempt: LegacyOnFirebird6 declares legacy functions on purpose, and the
    // check only reads the declarations.
    if (c.since != 6 && major >= 6 && legacy)
        return "legacy UDFs fail in the Firebird 6.0 engine itself: the legacy cases are not run on 6.0";
    if (udr && major != 0 && major < 3) return "no UDR before Firebird 3.0";
    // UDR cases on an old server have returned already, so this concerns functions written in
    // PSQL, like the GETAGE in OtherModulesLeftOut.
    if (c.declarations.find("CREATE FUNCTION") != std::string::npos && major != 0 && major < 3)
        return "no PSQL functions before Firebird 3.0";
    return std::nullopt;
}

// The lines a case expects, its module folder filled in.
std::vector<std::string> expectedVerdicts(const Case& c) {
    // Only the placeholder is filled in; the order of the lines is part of what the tests compare.
    std::vector<std::string> expected;
    for (const auto& line : c.expected) expected.push_back(withModuleDir(line));

    return expected;
}

// These texts are compared whole with the check's output, so a change of wording in
// check_sanvel.sql has to be made here too.
const std::string kFreeIt =
    "the result is FREE_IT, but the module's results are not the server's to free: Firebird 3 and later refuse "
    "every call (\"Bad written UDF detected\"), older servers corrupt their memory; declare it without FREE_IT";
// Expected for each of the nine functions in LegacyOnFirebird6, instead of any finding about their
// arguments.
const std::string kLegacyOn6 =
    "legacy UDFs fail in the Firebird 6.0 engine tested (a text result fails at prepare with \"Data type unknown\", "
    "an INTEGER BY VALUE one crashes the server), whatever the module: declare the UDR edition "
    "(declare_sanvel_udr.sql), which works there";
const std::string kAllNineOk = "Every one of the nine entry points is declared.";
// The last verdict for a database with one of the shipped editions; RunOnAReadOnlyDatabase
// compares this line alone.
const std::string kAllNineFine = "Summary: 9 functions, 9 ok, 0 with warnings, 0 with errors.";
// What the check prints for the shipped legacy declarations.
const std::vector<std::string> kShippedLegacyVerdicts = {
    "GETAGE GetAge ok", "GETAGESTR GetAgeStr ok", "GETALIAS GetAlias ok", "GETBRIGADA GetBrigada ok",
    "GETFIO GetFio ok", "GETHBS GetHBS ok", "GETPALATA GetPalata ok", "LOWER1251 Lower ok", "REPSUB RepSub ok",
    kAllNineOk, kAllNineFine};

// Texts without a character set beside one with it: the same declarations
// are wrong in a UTF8 database and right in a NONE one.
const std::string kTextsWithoutCharacterSet = R"(
DECLARE EXTERNAL FUNCTION GETFIO CSTRING(250) RETURNS CSTRING(200) ENTRY_POINT 'GetFio' MODULE_NAME 'SANVEL';
DECLARE EXTERNAL FUNCTION GETHBS SMALLINT RETURNS CSTRING(1) ENTRY_POINT 'GetHBS' MODULE_NAME 'SANVEL';
DECLARE EXTERNAL FUNCTION LOWER1251 CSTRING(200) CHARACTER SET WIN1251
    RETURNS CSTRING(200) CHARACTER SET WIN1251 ENTRY_POINT 'Lower' MODULE_NAME 'SANVEL';)";

// The expected lines go by function name, and within one function its errors come before its
// warnings. The summary counts a function once, under its worst finding: in FreeIt GETAGE has one
// error and two warnings, yet the summary says 0 with warnings and 3 with errors. Functions of
// other modules are neither listed nor counted, so OtherModulesLeftOut ends with 1 function. A
// declaration under another module's name also leaves its entry point in the "Not declared" line.
const Case kCases[] = {
    {"Shipped", "WIN1251", {kLegacyScript}, "", kShippedLegacyVerdicts},
    {"ShippedInUtf8", "UTF8", {kLegacyScript}, "", kShippedLegacyVerdicts},
    {"ShippedUdrInNone", "NONE", {kUdrScript}, "",
     {"GETAGE sanvel_udr!GetAge ok", "GETAGESTR sanvel_udr!GetAgeStr ok", "GETALIAS sanvel_udr!GetAlias ok",
      "GETBRIGADA sanvel_udr!GetBrigada ok", "GETFIO sanvel_udr!GetFio ok", "GETHBS sanvel_udr!GetHBS ok",
      "GETPALATA sanvel_udr!GetPalata ok", "LOWER1251 sanvel_udr!Lower ok", "REPSUB sanvel_udr!RepSub ok",
      kAllNineOk, kAllNineFine}},
    {"FreeIt", "WIN1251", {}, R"(
DECLARE EXTERNAL FUNCTION GETFIO CSTRING(250) CHARACTER SET WIN1251
    RETURNS CSTRING(200) CHARACTER SET WIN1251 FREE_IT ENTRY_POINT 'GetFio' MODULE_NAME 'SANVEL';
DECLARE EXTERNAL FUNCTION GETHBS SMALLINT
    RETURNS CSTRING(1) CHARACTER SET WIN1251 FREE_IT ENTRY_POINT 'GetHBS' MODULE_NAME 'SANVEL';
DECLARE EXTERNAL FUNCTION GETAGE CSTRING(30) CHARACTER SET WIN1251, CSTRING(30) CHARACTER SET WIN1251
    RETURNS INTEGER FREE_IT ENTRY_POINT 'GetAge' MODULE_NAME 'SANVEL';)",
     {
      "GETAGE GetAge error: " + kFreeIt,
      // The dates as the older scripts declared them: too short for the
      // texts of TIMESTAMP WITH TIME ZONE values.
      "GETAGE GetAge warning: argument 1 holds 30 characters (declare_sanvel.sql: 64): a longer value fails with the server's string truncation error",
      "GETAGE GetAge warning: argument 2 holds 30 characters (declare_sanvel.sql: 64): a longer value fails with the server's string truncation error",
      "GETFIO GetFio error: " + kFreeIt,
      "GETHBS GetHBS error: " + kFreeIt,
      "Not declared: Lower, RepSub, GetPalata, GetBrigada, GetAgeStr, GetAlias.",
      "Summary: 3 functions, 0 ok, 0 with warnings, 3 with errors."}},
    {"LowerCaseEntryPoints", "WIN1251", {}, R"(
DECLARE EXTERNAL FUNCTION GETFIO CSTRING(250) CHARACTER SET WIN1251
    RETURNS CSTRING(200) CHARACTER SET WIN1251 ENTRY_POINT 'getfio' MODULE_NAME 'SANVEL';
DECLARE EXTERNAL FUNCTION LOWER1251 CSTRING(200) CHARACTER SET WIN1251
    RETURNS CSTRING(200) CHARACTER SET WIN1251 ENTRY_POINT 'LOWER' MODULE_NAME 'SANVEL';
DECLARE EXTERNAL FUNCTION GETFIO2 CSTRING(250) CHARACTER SET WIN1251
    RETURNS CSTRING(200) CHARACTER SET WIN1251 ENTRY_POINT 'GetFio2' MODULE_NAME 'SANVEL';)",
     {
      "GETFIO getfio error: entry point 'getfio' is not exported: the module exports 'GetFio' (case matters)",
      "GETFIO2 GetFio2 error: entry point 'GetFio2' is not exported by the module",
      "LOWER1251 LOWER error: entry point 'LOWER' is not exported: the module exports 'Lower' (case matters)",
      "Not declared: RepSub, GetPalata, GetHBS, GetBrigada, GetAgeStr, GetAge, GetAlias.",
      "Summary: 3 functions, 0 ok, 0 with warnings, 3 with errors."}},
    {"IntegerForSmallint", "WIN1251", {}, R"(
DECLARE EXTERNAL FUNCTION GETHBS INTEGER
    RETURNS CSTRING(1) CHARACTER SET WIN1251 ENTRY_POINT 'GetHBS' MODULE_NAME 'SANVEL';
DECLARE EXTERNAL FUNCTION GETPALATA CSTRING(4000) CHARACTER SET WIN1251, INTEGER
    RETURNS CSTRING(30) CHARACTER SET WIN1251 ENTRY_POINT 'GetPalata' MODULE_NAME 'SANVEL';
DECLARE EXTERNAL FUNCTION GETBRIGADA CSTRING(200) CHARACTER SET WIN1251, CSTRING(200) CHARACTER SET WIN1251,
    CSTRING(200) CHARACTER SET WIN1251, CSTRING(200) CHARACTER SET WIN1251, DOUBLE PRECISION
    RETURNS CSTRING(200) CHARACTER SET WIN1251 ENTRY_POINT 'GetBrigada' MODULE_NAME 'SANVEL';)",
     {
      "GETBRIGADA GetBrigada error: argument 5 is DOUBLE PRECISION: the entry point reads a 16-bit integer; declare SMALLINT",
      "GETHBS GetHBS warning: argument 1 is INTEGER: the module reads its low 16 bits, so a value outside -32768..32767 gives another value's answer; SMALLINT is what it reads",
      "GETPALATA GetPalata warning: argument 2 is INTEGER: the module reads its low 16 bits, so a value outside -32768..32767 gives another value's answer; SMALLINT is what it reads",
      "Not declared: Lower, RepSub, GetAgeStr, GetAge, GetFio, GetAlias.",
      "Summary: 3 functions, 0 ok, 2 with warnings, 1 with errors."}},
    {"ShortLengths", "WIN1251", {}, R"(
DECLARE EXTERNAL FUNCTION GETFIO CSTRING(100) CHARACTER SET WIN1251
    RETURNS CSTRING(50) CHARACTER SET WIN1251 ENTRY_POINT 'GetFio' MODULE_NAME 'SANVEL';
DECLARE EXTERNAL FUNCTION GETALIAS CSTRING(250) CHARACTER SET WIN1251, CSTRING(250) CHARACTER SET WIN1251
    RETURNS CSTRING(100) CHARACTER SET WIN1251 ENTRY_POINT 'GetAlias' MODULE_NAME 'SANVEL';
DECLARE EXTERNAL FUNCTION LOWER1251 CSTRING(80) CHARACTER SET WIN1251
    RETURNS CSTRING(80) CHARACTER SET WIN1251 ENTRY_POINT 'Lower' MODULE_NAME 'SANVEL';)",
     {
      "GETALIAS GetAlias warning: the result holds 100 characters, the function can give 250: a longer result fails with the server's string truncation error",
      "GETFIO GetFio warning: argument 1 holds 100 characters (declare_sanvel.sql: 250): a longer value fails with the server's string truncation error",
      "GETFIO GetFio warning: the result holds 50 characters, the function can give 101: a longer result fails with the server's string truncation error",
      "LOWER1251 Lower warning: argument 1 holds 80 characters (declare_sanvel.sql: 200): a longer value fails with the server's string truncation error",
      "Not declared: RepSub, GetPalata, GetHBS, GetBrigada, GetAgeStr, GetAge.",
      "Summary: 3 functions, 0 ok, 3 with warnings, 0 with errors."}},
    {"NoCharacterSetInUtf8", "UTF8", {}, kTextsWithoutCharacterSet,
     {
      "GETFIO GetFio warning: argument 1 is in UTF8 (a text declared without a character set is in the database's): Cyrillic reaches the module as other bytes than Windows-1251; declare CHARACTER SET WIN1251",
      "GETFIO GetFio warning: the result is in UTF8 (a text declared without a character set is in the database's): the module's Windows-1251 Cyrillic is read as other characters or refused; declare CHARACTER SET WIN1251",
      "GETHBS GetHBS warning: the result is in UTF8 (a text declared without a character set is in the database's): the module's Windows-1251 Cyrillic is read as other characters or refused; declare CHARACTER SET WIN1251",
      "LOWER1251 Lower ok",
      "Not declared: RepSub, GetPalata, GetBrigada, GetAgeStr, GetAge, GetAlias.",
      "Summary: 3 functions, 1 ok, 2 with warnings, 0 with errors."}},
    {"NoCharacterSetInNone", "NONE", {}, kTextsWithoutCharacterSet,
     {
      "GETFIO GetFio ok",
      "GETHBS GetHBS ok",
      "LOWER1251 Lower ok",
      "Not declared: RepSub, GetPalata, GetBrigada, GetAgeStr, GetAge, GetAlias.",
      "Summary: 3 functions, 3 ok, 0 with warnings, 0 with errors."}},
    {"NoCharacterSetInWin1251", "WIN1251", {}, R"(
DECLARE EXTERNAL FUNCTION GETFIO CSTRING(250) RETURNS CSTRING(200) ENTRY_POINT 'GetFio' MODULE_NAME 'SANVEL';
DECLARE EXTERNAL FUNCTION GETHBS SMALLINT RETURNS CSTRING(1) ENTRY_POINT 'GetHBS' MODULE_NAME 'SANVEL';)",
     {
      "GETFIO GetFio ok",
      "GETHBS GetHBS ok",
      "Not declared: Lower, RepSub, GetPalata, GetBrigada, GetAgeStr, GetAge, GetAlias.",
      "Summary: 2 functions, 2 ok, 0 with warnings, 0 with errors."}},
    {"Udr", "UTF8", {}, R"(
CREATE FUNCTION GETPALATA (LIST VARCHAR(100), ITEM INTEGER) RETURNS VARCHAR(30)
    EXTERNAL NAME 'sanvel_udr!GetPalata' ENGINE UDR;
CREATE FUNCTION GETHBS (FLAG SMALLINT) RETURNS INTEGER EXTERNAL NAME 'sanvel_udr!GetHBS' ENGINE UDR;
CREATE FUNCTION GETFIO (FULL_NAME VARCHAR(300)) RETURNS VARCHAR(200)
    EXTERNAL NAME 'sanvel_udr!GetFio' ENGINE UDR;
CREATE FUNCTION GETAGE (BIRTH DATE, REFERENCE DATE) RETURNS SMALLINT
    EXTERNAL NAME 'sanvel_udr!GetAge' ENGINE UDR;)",
     {
      "GETAGE sanvel_udr!GetAge warning: the result is SMALLINT: an age over 32767 fails with the server's numeric overflow error",
      "GETFIO sanvel_udr!GetFio warning: argument 1 holds 300 characters, the entry point takes 250: a longer value fails with the server's string truncation error",
      "GETHBS sanvel_udr!GetHBS error: the result is INTEGER: the function's text does not convert to it; declare RETURNS VARCHAR(1)",
      "GETPALATA sanvel_udr!GetPalata warning: argument 1 holds 100 characters (declare_sanvel_udr.sql: 4000): a longer value fails with the server's string truncation error",
      "GETPALATA sanvel_udr!GetPalata warning: argument 2 is INTEGER: the server converts it to SMALLINT, and a value outside -32768..32767 fails with its numeric overflow error",
      "Not declared: Lower, RepSub, GetBrigada, GetAgeStr, GetAlias.",
      "Summary: 4 functions, 0 ok, 3 with warnings, 1 with errors."}},
    {"OtherModulesLeftOut", "WIN1251", {}, R"(
DECLARE EXTERNAL FUNCTION STRLEN CSTRING(32767) RETURNS INTEGER BY VALUE
    ENTRY_POINT 'IB_UDF_strlen' MODULE_NAME 'ib_udf';
DECLARE EXTERNAL FUNCTION GETFIO CSTRING(250) RETURNS CSTRING(200) FREE_IT
    ENTRY_POINT 'getfio' MODULE_NAME 'SANVEL2';
DECLARE EXTERNAL FUNCTION GETALIAS CSTRING(250) RETURNS CSTRING(200) FREE_IT
    ENTRY_POINT 'getalias' MODULE_NAME 'MYSANVEL';
SET TERM ^;
CREATE FUNCTION GETAGE (BIRTH VARCHAR(30), REFERENCE VARCHAR(30)) RETURNS INTEGER AS BEGIN RETURN 0; END^
SET TERM ;^
DECLARE EXTERNAL FUNCTION GETHBS SMALLINT RETURNS CSTRING(1) CHARACTER SET WIN1251
    ENTRY_POINT 'GetHBS' MODULE_NAME 'SANVEL';)",
     {
      "GETHBS GetHBS ok",
      "Not declared: Lower, RepSub, GetPalata, GetBrigada, GetAgeStr, GetAge, GetFio, GetAlias.",
      "Summary: 1 function, 1 ok, 0 with warnings, 0 with errors."}},
    {"KindsTheEntryPointsCannotRead", "WIN1251", {}, R"(
DECLARE EXTERNAL FUNCTION GETHBS CSTRING(10) RETURNS CSTRING(1) ENTRY_POINT 'GetHBS' MODULE_NAME 'SANVEL';
DECLARE EXTERNAL FUNCTION GETPALATA CSTRING(4000), NUMERIC(9,2) RETURNS CSTRING(30)
    ENTRY_POINT 'GetPalata' MODULE_NAME 'SANVEL';
DECLARE EXTERNAL FUNCTION GETFIO VARCHAR(250) RETURNS CSTRING(200) ENTRY_POINT 'GetFio' MODULE_NAME 'SANVEL';
DECLARE EXTERNAL FUNCTION GETALIAS CHAR(250), CSTRING(250) RETURNS CHAR(250)
    ENTRY_POINT 'GetAlias' MODULE_NAME 'SANVEL';
DECLARE EXTERNAL FUNCTION GETAGE CSTRING(64), CSTRING(64) RETURNS INTEGER ENTRY_POINT 'GetAge' MODULE_NAME 'SANVEL';
DECLARE EXTERNAL FUNCTION GETAGESTR CSTRING(64), CSTRING(64) RETURNS CSTRING(3) BY DESCRIPTOR
    ENTRY_POINT 'GetAgeStr' MODULE_NAME 'SANVEL';
DECLARE EXTERNAL FUNCTION LOWER1251 CSTRING(200) BY DESCRIPTOR RETURNS CSTRING(200)
    ENTRY_POINT 'Lower' MODULE_NAME 'SANVEL';
DECLARE EXTERNAL FUNCTION REPSUB CSTRING(5000), CSTRING(255), CSTRING(255) RETURNS PARAMETER 1
    ENTRY_POINT 'RepSub' MODULE_NAME 'SANVEL';
DECLARE EXTERNAL FUNCTION GETBRIGADA CSTRING(200), CSTRING(200), CSTRING(200), SMALLINT RETURNS CSTRING(200)
    ENTRY_POINT 'GetBrigada' MODULE_NAME 'SANVEL';)",
     {
      "GETAGE GetAge error: the result is INTEGER by reference: the server would read the age as an address and crash; declare RETURNS INTEGER BY VALUE",
      "GETAGESTR GetAgeStr error: the result is passed by descriptor: the entry point returns the address of a text",
      "GETALIAS GetAlias error: argument 1 is CHAR(250), which the server pads with blanks and need not end with a zero byte: the module reads the blanks as text; declare CSTRING(250)",
      "GETALIAS GetAlias error: the result is CHAR(250): the server reads all 250 bytes, past the end of the text; declare CSTRING(250)",
      "GETBRIGADA GetBrigada error: argument 4 is SMALLINT: the entry point reads a text; declare CSTRING(200)",
      "GETBRIGADA GetBrigada error: 4 arguments declared, the entry point reads 5: it would read addresses that were never passed",
      "GETFIO GetFio error: argument 1 is VARCHAR(250), which starts with its length and has no end byte: declare CSTRING(250)",
      "GETHBS GetHBS error: argument 1 is CSTRING(10): the entry point reads a 16-bit integer; declare SMALLINT",
      "GETPALATA GetPalata error: argument 2 is NUMERIC(9,2): the module reads the unscaled number (1 arrives as 100); declare SMALLINT",
      "LOWER1251 Lower error: argument 1 is passed by descriptor: the entry point reads the address of a text",
      "REPSUB RepSub error: the result is RETURNS PARAMETER 1: the module never writes into its arguments, it returns its result",
      kAllNineOk,
      "Summary: 9 functions, 0 ok, 0 with warnings, 9 with errors."}},
    {"ModuleNames", "WIN1251", {}, R"(
DECLARE EXTERNAL FUNCTION GETFIO CSTRING(250) RETURNS CSTRING(200) ENTRY_POINT 'GetFio' MODULE_NAME 'sanvel';
DECLARE EXTERNAL FUNCTION GETHBS SMALLINT RETURNS CSTRING(1) ENTRY_POINT 'GetHBS' MODULE_NAME 'SANVEL.dll';
DECLARE EXTERNAL FUNCTION LOWER1251 CSTRING(200) RETURNS CSTRING(200) ENTRY_POINT 'Lower' MODULE_NAME 'SANVEL.so';
DECLARE EXTERNAL FUNCTION GETALIAS CSTRING(250), CSTRING(250) RETURNS CSTRING(250)
    ENTRY_POINT 'GetAlias' MODULE_NAME 'sanvel.so';
DECLARE EXTERNAL FUNCTION GETAGESTR CSTRING(64), CSTRING(64) RETURNS CSTRING(3)
    ENTRY_POINT 'GetAgeStr' MODULE_NAME '{module_dir}/SANVEL';)",
     {
      "GETAGESTR GetAgeStr warning: module name '{module_dir}/SANVEL' names a folder: the server loads it from there only where that folder exists and UdfAccess allows it",
      "GETALIAS GetAlias error: module name 'sanvel.so' is found on no system: Linux looks for sanvel.so, the module is SANVEL.so, and Windows for a DLL",
      // Every server of these tests is a Linux one: 'sanvel' and
      // 'SANVEL.dll' fail every call there.
      "GETFIO GetFio error: module name 'sanvel' is found on Windows only: Linux looks for sanvel.so, the module is SANVEL.so; declare MODULE_NAME 'SANVEL'",
      "GETHBS GetHBS error: module name 'SANVEL.dll' is not found on Linux, where the module is SANVEL.so; declare MODULE_NAME 'SANVEL'",
      "LOWER1251 Lower warning: module name 'SANVEL.so' is found on Linux only; 'SANVEL' is found on both",
      "Not declared: RepSub, GetPalata, GetBrigada, GetAge.",
      "Module names judged for Linux: the database file name starts with /.",
      "Summary: 5 functions, 0 ok, 2 with warnings, 3 with errors."}},
    // Texts longer than the module reads or gives back: cut without a word.
    {"LongerThanTheModuleReads", "WIN1251", {}, R"(
DECLARE EXTERNAL FUNCTION LOWER1251 CSTRING(255) CHARACTER SET WIN1251
    RETURNS CSTRING(255) CHARACTER SET WIN1251 ENTRY_POINT 'Lower' MODULE_NAME 'SANVEL';
DECLARE EXTERNAL FUNCTION REPSUB CSTRING(6000) CHARACTER SET WIN1251, CSTRING(255) CHARACTER SET WIN1251,
    CSTRING(255) CHARACTER SET WIN1251 RETURNS CSTRING(6000) CHARACTER SET WIN1251
    ENTRY_POINT 'RepSub' MODULE_NAME 'SANVEL';)",
     {
      "LOWER1251 Lower error: argument 1 holds 255 characters, the module reads only 200: a longer text comes back cut to 200 without an error; declare CSTRING(200)",
      "REPSUB RepSub error: argument 1 holds 6000 characters, the module gives back only 5000: a longer text comes back cut to 5000 without an error; declare CSTRING(5000)",
      "Not declared: GetPalata, GetHBS, GetBrigada, GetAgeStr, GetAge, GetFio, GetAlias.",
      "Summary: 2 functions, 0 ok, 0 with warnings, 2 with errors."}},
    // Firebird 6.0: the shipped legacy declarations, which its engine
    // fails, and the same names in two schemas, each judged in its own.
    {"LegacyOnFirebird6", "UTF8", {kLegacyScript}, "",
     {"GETAGE GetAge error: " + kLegacyOn6, "GETAGESTR GetAgeStr error: " + kLegacyOn6,
      "GETALIAS GetAlias error: " + kLegacyOn6, "GETBRIGADA GetBrigada error: " + kLegacyOn6,
      "GETFIO GetFio error: " + kLegacyOn6, "GETHBS GetHBS error: " + kLegacyOn6,
      "GETPALATA GetPalata error: " + kLegacyOn6, "LOWER1251 Lower error: " + kLegacyOn6,
      "REPSUB RepSub error: " + kLegacyOn6, kAllNineOk,
      "Summary: 9 functions, 0 ok, 0 with warnings, 9 with errors."},
     6},
    {"SchemasOnFirebird6", "UTF8", {kUdrScript}, R"(
CREATE SCHEMA S2;
COMMIT;
CREATE FUNCTION S2.GETFIO (FULL_NAME VARCHAR(100) CHARACTER SET WIN1251) RETURNS VARCHAR(200) CHARACTER SET WIN1251
    EXTERNAL NAME 'sanvel_udr!GetFio' ENGINE UDR;
CREATE FUNCTION S2.GETHBS (FLAG SMALLINT) RETURNS INTEGER EXTERNAL NAME 'sanvel_udr!GetHBS' ENGINE UDR;)",
     {"GETAGE sanvel_udr!GetAge ok", "GETAGESTR sanvel_udr!GetAgeStr ok", "GETALIAS sanvel_udr!GetAlias ok",
      "GETBRIGADA sanvel_udr!GetBrigada ok", "GETFIO sanvel_udr!GetFio ok", "GETHBS sanvel_udr!GetHBS ok",
      "GETPALATA sanvel_udr!GetPalata ok", "LOWER1251 sanvel_udr!Lower ok", "REPSUB sanvel_udr!RepSub ok",
      "S2.GETFIO sanvel_udr!GetFio warning: argument 1 holds 100 characters (declare_sanvel_udr.sql: 250): a longer value fails with the server's string truncation error",
      "S2.GETHBS sanvel_udr!GetHBS error: the result is INTEGER: the function's text does not convert to it; declare RETURNS VARCHAR(1)",
      kAllNineOk, "Summary: 11 functions, 9 ok, 1 with warnings, 1 with errors."},
     6},
};

// A database declared as the case says, in SQL dialect 3 or 1 (the dialect
// of many databases from InterBase's time).
std::string declaredDatabase(const Case& c, const std::string& path, int dialect = 3) {
    // isql creates the file itself, and CREATE DATABASE refuses one that exists.
    std::remove(path.c_str());
    const std::string script = path + ".create.sql";
    {
        // The stream lives in a block of its own so that it is flushed and closed before isql
        // reads the script.
        std::ofstream out(script);
        // The dialect must be set before CREATE DATABASE, because the new database takes its
        // dialect from the session that creates it.
        out << "SET SQL DIALECT " << dialect << ";\nCREATE DATABASE '" << dsn(path) << "' DEFAULT CHARACTER SET "
            << c.charset << ";\n";
        // The shipped scripts come first; the case's own statements may rely on them.
        for (const auto& name : c.shipped) out << "INPUT '" << shippedScript(name) << "';\n";
        // The COMMIT covers statements that the case leaves uncommitted. The line break before it
        // keeps it apart from a declaration text that ends without one.
        out << withModuleDir(c.declarations) << "\nCOMMIT;\n";
    }
    // With -bail a declaration the server refuses ends up here, so a mistake in a case shows as a
    // failed setup and not as a wrong verdict.
    if (run({SANVEL_ISQL, "-q", "-bail", "-i", script}) != 0) throw std::runtime_error("isql-fb could not create " + path);
    return path;
}

// Gives each test of each case a database of its own, made by the test body and not by SetUp.
class SqlCheck : public testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so no database is made for a case this
        // server can't run.
        if (const auto reason = notRunHere(GetParam())) GTEST_SKIP() << *reason;
    }
    std::string declaredDatabase() {
        // The qualified name is needed: inside the class, the plain one means this member. The
        // test's own name in the path keeps the two tests of one case apart, even when they run at
        // the same time.
        return sql::declaredDatabase(GetParam(), workDir() + "/" + testFileName() + ".fdb");
    }
};

TEST_P(SqlCheck, GivesTheVerdicts) {
    const Case& c = GetParam();
    const std::string database = declaredDatabase();
    const auto lines = runCheck(database);
    // An ASSERT, because the next line reads the first element.
    ASSERT_FALSE(lines.empty());
    // The heading names the database's default character set, against which texts declared without
    // one are judged.
    EXPECT_EQ(lines[0], std::string("SANVEL declarations (database character set ") + c.charset + "):");
    EXPECT_EQ(verdicts(lines), expectedVerdicts(c));
}

// The statements printed for the errors, run on the database, leave no error
// but those of entry points that are none of the nine; and without errors
// nothing is printed.
TEST_P(SqlCheck, ItsStatementsFixTheErrors) {
    // Declares the case anew, since the fixes change the database.
    const std::string database = declaredDatabase();
    const auto before = runCheck(database);
    const std::string statements = fixStatements(before);
    // The blanks and the colon matter: the summary's "with errors." must not count as a finding.
    const bool errors = std::any_of(before.begin(), before.end(),
                                    [](const std::string& line) { return line.find(" error: ") != std::string::npos; });
    // Checks both directions at once: errors without statements fail, and so do statements without
    // errors. Warnings alone must print none.
    ASSERT_EQ(statements.empty(), !errors);
    if (!errors) return;
    const std::string script = database + ".fix.sql";
    // The temporary stream closes at the end of this line, so the file is complete before isql
    // opens it.
    std::ofstream(script) << statements;
    // -bail turns the first refused statement into a non-zero code; the statements are shown with
    // the failure.
    ASSERT_EQ(runScript(database, script), 0) << statements;
    // A second check on the repaired database. In LowerCaseEntryPoints, GetFio2 may stay an error,
    // since it is none of the module's entry points. 'getfio' has to be gone: its message reads
    // "is not exported: the module exports", which the text looked for below does not match.
    for (const auto& line : runCheck(database))
        if (line.find(" error: ") != std::string::npos)
            EXPECT_NE(line.find("is not exported by the module"), std::string::npos) << line;
}

// GoogleTest would otherwise number the cases; with this a failure reads
// SqlCheck.GivesTheVerdicts/FreeIt.
std::string caseName(const testing::TestParamInfo<Case>& info) { return info.param.name; }

// Makes both tests above once for each entry of the table.
INSTANTIATE_TEST_SUITE_P(Declarations, SqlCheck, testing::ValuesIn(kCases), caseName);

// The declarations in a database, as isql lists them from the system tables.
std::string declarationsIn(const std::string& database) {
    // The listing is used to compare two databases, so it is ordered by function and argument
    // position and leaves out system functions. From 3.0 on an argument's type can stand in
    // RDB$FIELDS, reached through its field source. The LEFT JOIN keeps arguments that have no
    // such row, and COALESCE takes the argument's own value where there is one. Argument names are
    // listed only in that newer query, which also serves a run that names no version.
    const std::string query = database + ".list.sql";
    // 2.5 keeps every type in the argument's own row.
    if (serverMajor() != 0 && serverMajor() < 3)
        std::ofstream(query) << "SET HEADING OFF;\n"
                                "SELECT TRIM(F.RDB$FUNCTION_NAME), TRIM(F.RDB$MODULE_NAME), TRIM(F.RDB$ENTRYPOINT),\n"
                                "  F.RDB$RETURN_ARGUMENT, A.RDB$ARGUMENT_POSITION, A.RDB$MECHANISM, A.RDB$FIELD_TYPE,\n"
                                "  A.RDB$CHARACTER_LENGTH, A.RDB$CHARACTER_SET_ID\n"
                                "FROM RDB$FUNCTIONS F\n"
                                "JOIN RDB$FUNCTION_ARGUMENTS A ON A.RDB$FUNCTION_NAME = F.RDB$FUNCTION_NAME\n"
                                "WHERE F.RDB$SYSTEM_FLAG = 0 ORDER BY 1, 5;\n";
    else
    std::ofstream(query) << "SET HEADING OFF;\n"
                            "SELECT TRIM(F.RDB$FUNCTION_NAME), TRIM(F.RDB$MODULE_NAME), TRIM(F.RDB$ENTRYPOINT),\n"
                            "  F.RDB$RETURN_ARGUMENT, A.RDB$ARGUMENT_POSITION, TRIM(A.RDB$ARGUMENT_NAME),\n"
                            "  A.RDB$MECHANISM, COALESCE(A.RDB$FIELD_TYPE, D.RDB$FIELD_TYPE),\n"
                            "  COALESCE(A.RDB$CHARACTER_LENGTH, D.RDB$CHARACTER_LENGTH),\n"
                            "  COALESCE(A.RDB$CHARACTER_SET_ID, D.RDB$CHARACTER_SET_ID)\n"
                            "FROM RDB$FUNCTIONS F\n"
                            "JOIN RDB$FUNCTION_ARGUMENTS A ON A.RDB$FUNCTION_NAME = F.RDB$FUNCTION_NAME\n"
                            "LEFT JOIN RDB$FIELDS D ON D.RDB$FIELD_NAME = A.RDB$FIELD_SOURCE\n"
                            "WHERE F.RDB$SYSTEM_FLAG = 0 ORDER BY 1, 5;\n";
    const std::string out = database + ".list.txt";
    // As in checkOutput(), an older listing must not be mistaken for this one.
    std::remove(out.c_str());
    if (run({SANVEL_ISQL, "-q", "-bail", "-i", query, "-o", out, dsn(database)}) != 0)
        throw std::runtime_error("cannot list the declarations of " + database);
    // Only the words matter for the comparison, not the width of isql's columns.
    return std::regex_replace(readFile(out), std::regex(" +"), " ");
}

// The statements the check prints are the shipped declarations: nine broken
// declarations, fixed by them, are what the shipped script declares.
TEST(SqlCheckStatements, AreTheShippedDeclarations) {
    // A script and the pattern of a faulty declaration for it: %N stands for the SQL name and %E
    // for the entry point.
    struct Edition {
        const char* script;
        const char* broken;  // every declaration with an error, by entry point
    };
    // One shape serves functions with quite different arguments, since it only has to be wrong for
    // each of them. The check judges the declaration and never calls the function.
    const Edition editions[] = {
        {kLegacyScript, "DECLARE EXTERNAL FUNCTION %N SMALLINT BY DESCRIPTOR RETURNS CSTRING(1) "
                        "ENTRY_POINT '%E' MODULE_NAME 'SANVEL';"},
        // UDR declarations whose result cannot take the text; GETAGE has none.
        {kUdrScript, "CREATE FUNCTION %N (A VARCHAR(10), B VARCHAR(10), C VARCHAR(10), D VARCHAR(10), "
                     "E SMALLINT) RETURNS DATE EXTERNAL NAME 'sanvel_udr!%E' ENGINE UDR;"},
    };
    // SQL name and entry point differ in more than case for one of them: LOWER1251 is Lower in the
    // module.
    const std::pair<const char*, const char*> functions[] = {
        {"LOWER1251", "Lower"},   {"REPSUB", "RepSub"},       {"GETPALATA", "GetPalata"},
        {"GETHBS", "GetHBS"},     {"GETBRIGADA", "GetBrigada"}, {"GETAGESTR", "GetAgeStr"},
        {"GETAGE", "GetAge"},     {"GETFIO", "GetFio"},       {"GETALIAS", "GetAlias"}};
    for (const Edition& edition : editions) {
        const bool udr = std::string(edition.script) == kUdrScript;
        // Goes on to the other edition instead of skipping the test, so a server that can run one
        // edition still tests that one.
        if (udr && serverMajor() != 0 && serverMajor() < 3) continue;  // no UDR before 3.0
        if (!udr && serverMajor() >= 6) continue;  // the legacy edition fails on 6.0
        // The script's name is part of the file name, which keeps the two editions' databases
        // apart.
        const std::string broken = workDir() + "/fix-" + edition.script + ".fdb";
        const std::string declarations = broken + ".declare.sql";
        {
            std::ofstream out(declarations);
            for (const auto& [name, entry] : functions) {
                // GETAGE is declared right from the start, because the shape used for the others
                // is no error for it and would get no fix. It is still compared at the end,
                // argument names included, so this text must agree with the shipped script.
                if (udr && std::string(entry) == "GetAge") {
                    out << "CREATE FUNCTION GETAGE (BIRTH VARCHAR(64) CHARACTER SET WIN1251, REFERENCE VARCHAR(64) "
                           "CHARACTER SET WIN1251) RETURNS INTEGER EXTERNAL NAME 'sanvel_udr!GetAge' ENGINE UDR;\n";
                    continue;
                }
                // For Lower in the legacy edition the two replacements give DECLARE EXTERNAL
                // FUNCTION LOWER1251 ... ENTRY_POINT 'Lower'.
                std::string statement = std::regex_replace(edition.broken, std::regex("%N"), name);
                out << std::regex_replace(statement, std::regex("%E"), entry) << "\n";
            }
            out << "COMMIT;\n";
        }
        // UTF8 on purpose: a printed statement that left out CHARACTER SET WIN1251 would take the
        // database's character set and differ from the shipped declaration in the listing.
        createDeclaredDatabase(broken, "UTF8", {declarations});
        const std::string script = broken + ".fix.sql";
        // The file is closed at the end of this line, before isql reads it below.
        std::ofstream(script) << fixStatements(runCheck(broken));
        // Comparing the listings makes sense only once the fixes have gone through.
        ASSERT_EQ(runScript(broken, script), 0) << edition.script;

        const std::string shipped = workDir() + "/fix-shipped-" + edition.script + ".fdb";
        createDeclaredDatabase(shipped, "UTF8", {shippedScript(edition.script)});
        // Whole listings are compared, so an extra function, a missing one or a different length
        // shows, not merely an error that remains.
        EXPECT_EQ(declarationsIn(broken), declarationsIn(shipped)) << edition.script;
    }
}

// The check changes nothing: it runs on a database the server keeps read-only.
TEST(SqlCheckStatements, RunOnAReadOnlyDatabase) {
    const std::string path = workDir() + "/check-read-only.fdb";
    // 6.0 gets the UDR edition, because there the legacy one would give nine errors and not the
    // summary expected below.
    createDeclaredDatabase(path, "WIN1251", {shippedScript(serverMajor() >= 6 ? kUdrScript : kLegacyScript)});
    // Embedded this is plain service_mgr; with a server it has the address in front, as database
    // names do.
    const std::string service = dsn("service_mgr");
    std::vector<std::string> command = {"fbsvcmgr", service, "user", "SYSDBA"};
    // Where the run has a server, dsn() has set ISC_PASSWORD by now. Embedded access needs no
    // password, so the argument is left out when there is none.
    if (const char* password = std::getenv("ISC_PASSWORD")) command.insert(command.end(), {"password", password});
    // The database is given by its plain path, because the service manager named before it already
    // says which server opens it.
    command.insert(command.end(), {"action_properties", "dbname", path, "prp_access_mode", "prp_am_readonly"});
    ASSERT_EQ(run(command), 0);
    // The verdicts end with the summary, so back() is enough to show that the check ran to its end
    // and found nothing.
    EXPECT_EQ(verdicts(runCheck(path)).back(), kAllNineFine);
}

// The README shows the check's output, as isql prints it, on a database
// whose only fault is GETFIO declared FREE_IT.
TEST(SqlCheckStatements, TheReadmeShowsWhatTheCheckPrints) {
    if (serverMajor() >= 6) GTEST_SKIP() << "the README's example is a legacy database, whose UDFs fail on 6.0";
    // The name is simply joined to the script folder, so this reads the README one level above the
    // scripts.
    const std::string readme = readFile(shippedScript("../README.md"));
    // The fence and the heading together pick out the one code block that shows the check's
    // output.
    const std::string marker = "```\nSANVEL declarations";
    const auto start = readme.find(marker);
    ASSERT_NE(start, std::string::npos);
    // The search starts behind the opening fence, whose four characters are three backquotes and a
    // line break.
    const auto end = readme.find("\n```\n", start + 4);
    // Cuts out the lines between the fences with their last line break. With the marker at 100 and
    // the end found at 500, it takes 397 characters from 104 on, the last one being the line break
    // at 500.
    const std::string shown = readme.substr(start + 4, end - start - 4 + 1);

    const std::string path = workDir() + "/check-readme.fdb";
    const std::string own = path + ".declare.sql";
    // The shipped script has declared GETFIO already, so it must be dropped before it can be
    // declared with FREE_IT.
    std::ofstream(own) << "DROP EXTERNAL FUNCTION GETFIO;\n"
                          "DECLARE EXTERNAL FUNCTION GETFIO CSTRING(250) CHARACTER SET WIN1251\n"
                          "    RETURNS CSTRING(200) CHARACTER SET WIN1251 FREE_IT\n"
                          "    ENTRY_POINT 'GetFio' MODULE_NAME 'SANVEL';\nCOMMIT;\n";
    // The order counts: the second script changes what the first one made.
    createDeclaredDatabase(path, "WIN1251", {shippedScript(kLegacyScript), own});
    // The raw output and not runCheck(), since the README shows the columns and wrapped lines as
    // they are printed.
    std::istringstream in(checkOutput(path));
    std::string printed;
    for (std::string line; std::getline(in, line);) {
        // Blanks at the end of a line and empty lines are the two things the comparison ignores.
        line = std::regex_replace(line, std::regex(" +$"), "");
        if (!line.empty()) printed += line + "\n";
    }
    EXPECT_EQ(printed, shown);
}

// UDR lines keep their columns: the entry point column is as wide as the
// longest shown ('sanvel_udr!GetBrigada'), so every verdict starts at the
// same place, and no line is longer than 78 characters.
TEST(SqlCheckStatements, UdrLinesKeepTheirColumns) {
    if (serverMajor() != 0 && serverMajor() < 3) GTEST_SKIP() << "no UDR before Firebird 3.0";
    const std::string path = workDir() + "/check-udr-columns.fdb";
    createDeclaredDatabase(path, "WIN1251", {shippedScript(kUdrScript)});
    // Raw output again: runCheck() would squeeze the very columns this test measures.
    std::istringstream in(checkOutput(path));
    std::vector<std::size_t> verdictColumns;
    for (std::string line; std::getline(in, line);) {
        // isql's padding at the end of a line would otherwise count towards the length.
        line = std::regex_replace(line, std::regex(" +$"), "");
        EXPECT_LE(line.size(), 78u) << line;
        // The column where "ok" begins, counted from 0. A UDR line without " ok" gives 0 here,
        // because npos plus 1 wraps around, and so fails the comparison below.
        if (line.find(" sanvel_udr!") != std::string::npos) verdictColumns.push_back(line.rfind(" ok") + 1);
    }
    // One line for each function; without this, an output with no UDR lines would pass the loop
    // below unnoticed.
    ASSERT_EQ(verdictColumns.size(), 9u);
    // 15 characters before the entry point column, 21 for its longest name and one blank: 37.
    const std::size_t expected = 15 + std::string("sanvel_udr!GetBrigada").size() + 1;
    for (std::size_t column : verdictColumns) EXPECT_EQ(column, expected);
}

// What the check calls an error is one: LOWER1251 declared CSTRING(255)
// gives a 250-character text back cut to 200, without an error.
TEST(SqlCheckStatements, ATextLongerThanTheModuleReadsComesBackCut) {
    if (serverMajor() >= 6) GTEST_SKIP() << "legacy UDFs fail in the Firebird 6.0 engine itself";
    const std::string path = workDir() + "/check-cut.fdb";
    const std::string own = path + ".declare.sql";
    // The database gets this one declaration and not the shipped script, whose 200 characters
    // would make the server refuse the longer text.
    std::ofstream(own) << "DECLARE EXTERNAL FUNCTION LOWER1251 CSTRING(255) CHARACTER SET WIN1251\n"
                          "    RETURNS CSTRING(255) CHARACTER SET WIN1251 ENTRY_POINT 'Lower' MODULE_NAME 'SANVEL';\n"
                          "COMMIT;\n";
    createDeclaredDatabase(path, "WIN1251", {own});
    Connection db(dsn(path), "WIN1251");
    // 250 characters fit the declared 255, so the server raises no truncation error and the module
    // gets the whole text. The length comes back as the text "200", because scalar() reads each
    // value as text.
    EXPECT_EQ(db.scalar("SELECT CHAR_LENGTH(LOWER1251(CAST(RPAD('', 250, 'A') AS VARCHAR(250)))) FROM RDB$DATABASE"),
              "200");
}

// The same verdicts in dialect 1 databases.
TEST(SqlCheckStatements, GivesTheSameVerdictsInDialect1) {
    for (const Case& c : kCases) {
        // Passes over one case; GTEST_SKIP would end the test for those that follow.
        if (notRunHere(c)) continue;
        // The prefix keeps these files apart from the dialect 3 databases of the same cases.
        const std::string path = workDir() + "/dialect1-" + c.name + ".fdb";
        // EXPECT and not ASSERT, so one case that differs does not hide the others; the name tells
        // which it was.
        EXPECT_EQ(verdicts(runCheck(declaredDatabase(c, path, 1))), expectedVerdicts(c)) << c.name;
    }
}

}  // namespace
}  // namespace sanvel::sql
