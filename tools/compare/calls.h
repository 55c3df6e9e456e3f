// sanvel-compare: the calls both modules get, their results, and the
// tab-separated text form both the input rows and the report use.
//
// The text form of one field: bytes as they are (Windows-1251), except
//   \\ a backslash, \t a tab, \n a line feed, \r a carriage return,
//   \xNN any byte (two hex digits), and a field that is exactly \N: null
//   (the address 0 in place of a text or small integer).
// A small integer is written in decimal, -32768 to 32767.
#ifndef SANVEL_TOOLS_COMPARE_CALLS_H
#define SANVEL_TOOLS_COMPARE_CALLS_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sanvel::compare {

enum class ArgKind { Text, SmallInteger };
enum class ResultKind { Text, Integer };

// One entry point: its exported name, the kinds of its arguments in order,
// and the kind of its result.
struct Signature {
    const char* name;
    std::vector<ArgKind> args;
    ResultKind result;
};

// The nine entry points, in the order of their ordinals.
const std::vector<Signature>& signatures();
std::optional<std::size_t> functionIndex(std::string_view name);

struct Arg {
    bool null = false;
    std::string text;          // ArgKind::Text
    std::int16_t number = 0;   // ArgKind::SmallInteger
};

struct Call {
    std::uint8_t function = 0;  // index into signatures()
    std::vector<Arg> args;
};

// What one module gave for one call.
enum class Outcome : std::uint8_t {
    Text = 0,         // bytes up to the zero
    Integer = 1,      // bytes hold the number in decimal
    NullPointer = 2,  // a text function returned the address 0
    Crashed = 3,      // the worker died in this call
    TimedOut = 4,     // the call did not return in time
};

struct Result {
    Outcome outcome = Outcome::Text;
    std::string bytes;
    bool operator==(const Result&) const = default;
};

// The field's text form and back; unescape gives nothing for a malformed field.
std::string escapeField(std::string_view bytes);
std::optional<std::string> unescapeField(std::string_view field);

std::string formatArgs(const Call& call);      // the arguments, tab-separated
std::string formatResult(const Result& result);
std::string formatCall(const Call& call);      // name, then the arguments: an input row

// One row of an --inputs file: "Name<TAB>arg<TAB>arg...". After the last
// argument a row may carry one more tab followed by nothing but spaces,
// which is dropped: isql pads its lines with spaces, and the tab keeps the
// last argument's own trailing spaces. A carriage return at the end of the
// line is dropped. Gives an error message for a malformed row.
struct ParsedRow {
    std::optional<Call> call;
    std::string error;
};
ParsedRow parseRow(std::string_view line);

// Empty lines, lines of spaces only and lines starting with "#" hold no call.
bool isBlankOrComment(std::string_view line);

// The built-in table of rules and edges, and count seeded random calls that
// are the same for the same seed on every platform.
std::vector<Call> builtinCalls();
std::vector<Call> randomCalls(std::size_t count, std::uint64_t seed);

}  // namespace sanvel::compare

#endif
