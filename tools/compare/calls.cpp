/*
 * Turns calls and results into tab-separated text, and rows of that text back into calls. The
 * signature table drives both directions: a call keeps only the index of its entry point, and the
 * table tells which arguments are numbers and which are texts. parseRow splits a row at its tabs,
 * matches it against the table by name and argument count, then decodes it argument by argument;
 * formatCall writes the same form from a finished call. Escaping doubles a backslash, which leaves
 * forms with a single one free to mark null, a crash and a timeout.
 */
#include "calls.h"

#include <charconv>

namespace sanvel::compare {

namespace {

constexpr ArgKind T = ArgKind::Text;
constexpr ArgKind I = ArgKind::SmallInteger;

constexpr char kHex[] = "0123456789ABCDEF";

// Bytes that show as themselves: printable ASCII and the letters and signs
// of Windows-1251. 0x98 is no character there; the no-break space and the
// soft hyphen would not be seen.
bool printable(unsigned char b) {
    if (b < 0x20 || b == 0x7F) return false;
    return b != 0x98 && b != 0xA0 && b != 0xAD;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Gives at least one field, even for an empty line, so parseRow can read fields[0] without a test.
// The fields are views into line and last only as long as its characters do.
std::vector<std::string_view> splitTabs(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        if (tab == std::string_view::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
}

// Decimal, with an optional sign, and nothing else.
std::optional<std::int16_t> readSmallInteger(std::string_view field) {
    // from_chars takes a minus but no plus, so one plus is removed first. The look at the next
    // character keeps "+-5" from being read as -5.
    if (field.size() > 1 && field[0] == '+' && field[1] != '-') field.remove_prefix(1);
    int value = 0;
    const char* end = field.data() + field.size();
    const auto [at, error] = std::from_chars(field.data(), end, value);
    // The test of at refuses trailing characters: "12x" stops at the x. The range is tested on the
    // int, before the cast could turn 32768 into -32768.
    if (field.empty() || error != std::errc() || at != end || value < -32768 || value > 32767) return std::nullopt;
    return static_cast<std::int16_t>(value);
}

}  // namespace

// A row's position is the number kept in Call::function and also the case number in
// RandomCalls::next, so reordering the rows means changing that switch too. The table is built on
// the first call and stays, so references to it remain valid.
const std::vector<Signature>& signatures() {
    static const std::vector<Signature> table = {
        {"Lower", {T}, ResultKind::Text},
        {"RepSub", {T, T, T}, ResultKind::Text},
        {"GetPalata", {T, I}, ResultKind::Text},
        {"GetHBS", {I}, ResultKind::Text},
        {"GetBrigada", {T, T, T, T, I}, ResultKind::Text},
        {"GetAgeStr", {T, T}, ResultKind::Text},
        {"GetAge", {T, T}, ResultKind::Integer},
        {"GetFio", {T}, ResultKind::Text},
        {"GetAlias", {T, T}, ResultKind::Text},
    };
    return table;
}

std::optional<std::size_t> functionIndex(std::string_view name) {
    const auto& table = signatures();
    for (std::size_t i = 0; i < table.size(); ++i)
        if (name == table[i].name) return i;
    return std::nullopt;
}

std::string escapeField(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        // The unsigned value is needed for the shifts: 0xA0 gives the digits 10 and 0, where a
        // negative char would index before kHex.
        const auto b = static_cast<unsigned char>(c);
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default:
                if (printable(b)) {
                    out += c;
                } else {
                    out += "\\x";
                    out += kHex[b >> 4];
                    out += kHex[b & 15];
                }
        }
    }
    return out;
}

std::optional<std::string> unescapeField(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') {
            out += field[i];
            continue;
        }
        // A backslash at the very end has nothing to escape and makes the field malformed.
        if (++i == field.size()) return std::nullopt;
        switch (field[i]) {
            case '\\': out += '\\'; break;
            case 't': out += '\t'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 'x': {
                // The bounds tests make a cut-off "\x4" fail instead of reading past the field.
                // "\x41" gives 4 * 16 + 1 = 65, the letter A.
                const int high = i + 1 < field.size() ? hexValue(field[i + 1]) : -1;
                const int low = i + 2 < field.size() ? hexValue(field[i + 2]) : -1;
                if (high < 0 || low < 0) return std::nullopt;
                const char byte = static_cast<char>(high * 16 + low);
                if (byte == '\0') return std::nullopt;  // a text ends at its zero
                out += byte;
                // i stands on the x; two steps bring it to the second digit, and the loop's own
                // step passes that.
                i += 2;
                break;
            }
            default: return std::nullopt;
        }
    }
    return out;
}

std::string formatArgs(const Call& call) {
    // The call must hold a valid function index and no more arguments than its signature, as
    // neither is checked here.
    const Signature& signature = signatures()[call.function];
    std::string out;
    for (std::size_t i = 0; i < call.args.size(); ++i) {
        if (i > 0) out += '\t';
        const Arg& arg = call.args[i];
        // Null is tested before the kind, since an argument of either kind can be null.
        if (arg.null) {
            out += "\\N";
        } else if (signature.args[i] == ArgKind::SmallInteger) {
            out += std::to_string(arg.number);
        } else {
            out += escapeField(arg.text);
        }
    }
    return out;
}

std::string formatCall(const Call& call) {
    return std::string(signatures()[call.function].name) + '\t' + formatArgs(call);
}

std::string formatResult(const Result& result) {
    switch (result.outcome) {
        // A text that itself reads \N comes out with two backslashes, so it cannot be mistaken for
        // the null pointer below.
        case Outcome::Text: return escapeField(result.bytes);
        case Outcome::Integer: return result.bytes;
        case Outcome::NullPointer: return "\\N";
        case Outcome::Crashed: return "\\!crashed";
        case Outcome::TimedOut: return "\\!timeout";
    }
    return "";
}

bool isBlankOrComment(std::string_view line) {
    // Dropped first, so that a line holding only a carriage return counts as blank.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && line[0] == '#') return true;
    return line.find_first_not_of(' ') == std::string_view::npos;
}

ParsedRow parseRow(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::vector<std::string_view> fields = splitTabs(line);
    const auto index = functionIndex(fields[0]);
    if (!index) return {std::nullopt, "no entry point named \"" + escapeField(fields[0]) + "\""};
    const Signature& signature = signatures()[*index];
    const std::size_t expected = signature.args.size() + 1;
    // Only a row with exactly one field too many loses its blank last field. "Lower", "abc" and a
    // field of spaces become two fields, while a blank argument in a row of the right length is
    // kept.
    if (fields.size() == expected + 1 && fields.back().find_first_not_of(' ') == std::string_view::npos)
        fields.pop_back();
    if (fields.size() != expected)
        return {std::nullopt, std::string(signature.name) + " takes " + std::to_string(expected - 1) +
                                  " arguments, the row has " + std::to_string(fields.size() - 1)};
    Call call;
    call.function = static_cast<std::uint8_t>(*index);
    for (std::size_t i = 1; i < fields.size(); ++i) {
        Arg arg;
        const std::string position = "argument " + std::to_string(i);
        // This comparison has to come before unescapeField, which refuses \N as an unknown escape.
        if (fields[i] == "\\N") {
            arg.null = true;
        } else if (signature.args[i - 1] == ArgKind::SmallInteger) {
            const auto number = readSmallInteger(fields[i]);
            if (!number)
                return {std::nullopt, position + " \"" + escapeField(fields[i]) +
                                          "\" is no small integer (-32768 to 32767) nor \\N"};
            arg.number = *number;
        } else {
            auto text = unescapeField(fields[i]);
            if (!text)
                return {std::nullopt, position + " \"" + escapeField(fields[i]) +
                                          "\" has a backslash that is none of \\\\ \\t \\n \\r \\xNN (\\x00 excluded)"};
            arg.text = std::move(*text);
        }
        call.args.push_back(std::move(arg));
    }
    return {std::move(call), ""};
}

}  // namespace sanvel::compare
