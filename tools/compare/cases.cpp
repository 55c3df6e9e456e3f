// The calls sanvel-compare makes when no --inputs file is given: a table of
// each function's rules and edges, and seeded random calls around them.
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

#include "calls.h"

namespace sanvel::compare {

namespace {

// The table's Russian texts, written in UTF-8 here, in Windows-1251: ASCII,
// А to я, Ё and ё; any other character becomes "?".
std::string cp1251(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the length of the whole sequence, so a three-byte or four-byte
        // character is stepped over at once and leaves a single "?".
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if (lead < 0x80) {
            out += static_cast<char>(lead);
        } else if (length == 2 && i + 1 < utf8.size()) {
            // Joins five bits of the lead byte with six of the next. The bytes D0 90 give 0x10 *
            // 64 + 0x10 = 0x410, which is "А" and becomes 0xC0; "я", 0x44F, becomes 0xFF.
            const unsigned code = ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
            if (code == 0x401) out += '\xA8';
            else if (code == 0x451) out += '\xB8';
            else if (code >= 0x410 && code <= 0x44F) out += static_cast<char>(0xC0 + (code - 0x410));
            else out += '?';
        } else {
            out += '?';
        }
        i += length;
    }
    return out;
}

// The number stays 0 for a text, and the text stays empty for a number; which of the two counts is
// decided by the signature, not by the Arg.
Arg text(std::string bytes) { return Arg{false, std::move(bytes), 0}; }
Arg cyr(const char* utf8) { return text(cp1251(utf8)); }
Arg number(std::int16_t value) { return Arg{false, "", value}; }
Arg null() { return Arg{true, "", 0}; }

// The name must be one in signatures(): the index is dereferenced without a test. The arguments
// are not checked against the signature either.
Call call(const char* name, std::initializer_list<Arg> args) {
    return Call{static_cast<std::uint8_t>(*functionIndex(name)), std::vector<Arg>(args)};
}

std::string repeat(std::string_view piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// Every byte from first to last, in order.
std::string byteRun(int first, int last) {
    // The counter is an int because a byte-sized one could never pass 255 and the loop up to 255
    // would not end.
    std::string out;
    for (int b = first; b <= last; ++b) out += static_cast<char>(b);
    return out;
}

// The lengths gather around 200: runs of 199, 200 and 201 letters, and 200 Cyrillic letters with a
// "Z" as the 201st. The byte runs 1 to 200 and 56 to 255 are 200 bytes each and together hold
// every byte but zero; the last text has 5200 characters.
void addLower(std::vector<Call>& calls) {
    for (Arg a : {text("ABC Def"), text("123-XYZ"), cyr("ИВАНОВ Иван"), cyr("Ё ё Ж ж Я я А а"), text(""), null(),
                  text(byteRun(1, 200)), text(byteRun(56, 255)), text(byteRun(0x80, 0xFF)),
                  text(repeat("A", 199)), text(repeat("A", 200)), text(repeat("A", 201)),
                  text(repeat(cp1251("Я"), 200) + "Z"), text(repeat("Ab", 2600))})
        calls.push_back(call("Lower", {a}));
}

void addRepSub(std::vector<Call>& calls) {
    const char* table[][3] = {
        {"Hello World", "world", "There"}, {"abcabc", "b", "xy"}, {"a-b-c", "-", ""}, {"aaaa", "aa", "a"},
        {"aaaa", "a", ""}, {"abab", "ab", ""}, {"abc", "", "x"}, {"", "a", "b"}, {"aXb", "x", "X"},
        {"ab", "a", "ab"}, {"xaab", "ab", "b"}, {"abcABC", "ABC", "x"}, {"Hello", "HELLO", "bye"},
        {"1;2;3", ";", ", "}, {"ab", "abc", "x"}, {"a", "a", "aa"}, {"a", "a", "ba"}, {"a.b.c", ".", ".."},
        {"aaa", "a", "aa"}, {"abc", "abc", "abc"}, {"abc", "B", "b"}, {"zzz", "Z", "z"},
    };
    // The rows are plain ASCII and go through text() as they are; the Cyrillic calls below need
    // cyr() to reach Windows-1251.
    for (const auto& row : table) calls.push_back(call("RepSub", {text(row[0]), text(row[1]), text(row[2])}));
    calls.push_back(call("RepSub", {cyr("Москва МОСКВА москва"), cyr("москва"), text("X")}));
    calls.push_back(call("RepSub", {cyr("Ёлка ёлка"), cyr("ёлка"), cyr("ель")}));
    calls.push_back(call("RepSub", {null(), text("a"), text("b")}));
    calls.push_back(call("RepSub", {text("abc"), null(), text("x")}));
    calls.push_back(call("RepSub", {text("abc"), text("b"), null()}));
    calls.push_back(call("RepSub", {null(), null(), null()}));
    // Results at and past the 5000 characters.
    calls.push_back(call("RepSub", {text(repeat("x", 4998) + "ab"), text("ab"), text("ab")}));
    // One character more than the call before: 4998 + 3 = 5001 is past the limit, so the text
    // should come back unreplaced, while 4998 + 2 = 5000 still fits.
    calls.push_back(call("RepSub", {text(repeat("x", 4998) + "ab"), text("ab"), text("abc")}));
    calls.push_back(call("RepSub", {text(repeat("x", 4999) + "a"), text("a"), text("bc")}));
    calls.push_back(call("RepSub", {text(repeat("ab", 2500)), text("b"), text("")}));
    // Each pair grows to three characters, 2500 * 3 = 7500, which is past the limit although the
    // text passed in has exactly 5000.
    calls.push_back(call("RepSub", {text(repeat("ab", 2500)), text("b"), text("cc")}));
    // 2500 letters doubled make exactly 5000 characters; the 2501 letters of the next call would
    // make 5002.
    calls.push_back(call("RepSub", {text(repeat("a", 2500)), text("a"), text("bb")}));
    calls.push_back(call("RepSub", {text(repeat("a", 2501)), text("a"), text("bb")}));
    calls.push_back(call("RepSub", {text(repeat("x", 6000)), text("y"), text("z")}));
    // Each removal slides the next "x" onto a settled position or past it, as with "aaaa", so half
    // of the text remains: 3000 characters, although 6000 went in.
    calls.push_back(call("RepSub", {text(repeat("x", 6000)), text("x"), text("")}));
    // The second dot of each replacement lies on an unsettled position and matches again, so the
    // passes would never end and the 2000 characters come back as passed.
    calls.push_back(call("RepSub", {text(repeat("a.", 1000)), text("."), text("..")}));
}

void addPalata(std::vector<Call>& calls) {
    // Item numbers inside the short lists, past their end, zero, negative, and both limits of the
    // 16-bit range; each list below is asked for all of them.
    const std::int16_t items[] = {1, 2, 3, 4, 0, -1, 32767, -32768};
    for (const char* list : {"Ward1;Ward2;Ward3;", "Ward1;Ward2", "A;;B;", "", ";", "no separator"})
        for (std::int16_t item : items) calls.push_back(call("GetPalata", {text(list), number(item)}));
    // The long item is the second one, so it has a neighbour on either side; its lengths step over
    // 30 one by one and then go far beyond.
    for (std::size_t length : {29, 30, 31, 40, 250})
        calls.push_back(call("GetPalata", {text("a;" + repeat("x", length) + ";b;"), number(2)}));
    calls.push_back(call("GetPalata", {cyr("Палата 1;Палата 2;"), number(2)}));
    // The list has 1000 items in 5000 characters: 999 is still inside it, and 1001 in the next
    // call is past the last.
    calls.push_back(call("GetPalata", {text(repeat("item;", 1000)), number(999)}));
    calls.push_back(call("GetPalata", {text(repeat("item;", 1000)), number(1001)}));
    calls.push_back(call("GetPalata", {null(), number(1)}));
    calls.push_back(call("GetPalata", {text("A;B;"), null()}));
}

void addHbs(std::vector<Call>& calls) {
    // 257 and 513 have the low byte 1, just like the flag 1 itself, so they tell a function that
    // reads only that byte from one that reads all 16 bits.
    for (std::int16_t flag : {1, 0, 2, -1, 257, -32768, 32767, 513}) calls.push_back(call("GetHBS", {number(flag)}));
    calls.push_back(call("GetHBS", {null()}));
}

void addBrigada(std::vector<Call>& calls) {
    const char* members[][4] = {
        {"Petrov", "Sidorov", "Kuznetsov", "Smirnov"}, {"Petrov", "", "Kuznetsov", "Smirnov"},
        {"", "Sidorov", "", ""}, {"", "", "", ""}, {"Petrov", "Sidorov", "", "Smirnov"}, {"A", "B", "C", "D"},
    };
    // Every set of four texts is paired with every number, so the empty texts in each place also
    // meet zero, negative and extreme numbers.
    for (const auto& m : members)
        for (std::int16_t n : {3, 100, 0, -1, 1, 32767, -32768})
            calls.push_back(call("GetBrigada", {text(m[0]), text(m[1]), text(m[2]), text(m[3]), number(n)}));
    const std::string long60 = repeat("L", 60);
    // With four texts of 60 characters, the numbers lie below, at and above the length of one
    // text.
    for (std::int16_t n : {49, 50, 60, 200})
        calls.push_back(call("GetBrigada", {text(long60), text(long60), text(long60), text(long60), number(n)}));
    const std::string long250 = repeat("M", 250);
    calls.push_back(call("GetBrigada", {text(long250), text("B"), text("C"), text("D"), number(300)}));
    calls.push_back(call("GetBrigada", {cyr("Петров"), cyr("Сидоров"), cyr("Кузнецов"), cyr("Смирнов"), number(3)}));
    calls.push_back(call("GetBrigada", {null(), text("B"), text("C"), text("D"), number(3)}));
    calls.push_back(call("GetBrigada", {text("A"), null(), text("C"), text("D"), number(3)}));
    calls.push_back(call("GetBrigada", {text("Ann"), text("Bob"), text("Cid"), text("Dan"), null()}));
}

// The first rows go around one anniversary: the day itself, the day before, the month before and
// the month after. Later rows bring reversed and empty dates, 29 February against 28 February and
// 1 March, other separators, times of day, and fields with signs, spaces or hexadecimal prefixes.
void addAges(std::vector<Call>& calls) {
    const char* dates[][2] = {
        {"1960-05-17", "2001-05-17"}, {"1960-05-17", "2001-05-16"}, {"1960-05-17", "2001-04-30"},
        {"1960-05-17", "2001-06-01"}, {"2001-01-01", "2001-12-31"}, {"2001-05-17", "1960-05-17"},
        {"", "2001-05-17"}, {"1960-05-17", ""}, {"0000-05-17", "2001-05-17"}, {"1960-05-17", "0000-05-17"},
        {"1960.05.17", "2001.05.17"}, {"1960-05-17 10:00:00", "2001-05-17 09:00:00"},
        {"2000-02-29", "2001-02-28"}, {"2000-02-29", "2001-03-01"}, {"1960-5-17", "2001-05-17"},
        {"1960", "2001-05-17"}, {"1960-13-01", "2001-05-01"}, {" 960-05-17", "2001-05-17"},
        {"1100-01-01", "2001-01-01"}, {"1001-01-01", "2001-01-01"}, {"1002-01-01", "2001-01-01"},
        {"0999-01-01", "2001-01-01"}, {"-001-06-01", "2001-05-01"}, {"-001-05-01", "2001-05-01"},
        {"$FFF-01-01", "9999-01-01"}, {"x7FF-01-01", "2001-01-01"}, {"0x1F-01-01", "2001-01-01"},
        {"+001-01-01", "2001-01-01"}, {"0001-01-01", "9999-12-31"}, {"1960-05-17", "2001-05-17X"},
        {"1960-05-1 ", "2001-05-17"}, {"1960-$F-17", "2001-05-17"}, {"1960-05-17", "2001-05-$1"},
        {"1960-05-17T00:00:00.0000 Europe/Moscow", "2024-05-17 00:00:00.0000 +03:00"},
    };
    // Both functions get the same pairs, so the number from one can be set beside the text from
    // the other for any pair.
    for (const char* name : {"GetAge", "GetAgeStr"}) {
        for (const auto& d : dates) calls.push_back(call(name, {text(d[0]), text(d[1])}));
        calls.push_back(call(name, {null(), text("2001-05-17")}));
        calls.push_back(call(name, {text("1960-05-17"), null()}));
        calls.push_back(call(name, {null(), null()}));
    }
}

// The names vary the count of words from none to six and place spaces at the start, at the end and
// doubled. The long ones stretch the first, second or third word in turn, so that each part is
// tried for length on its own.
void addFio(std::vector<Call>& calls) {
    for (const char* name : {"Ivanov Ivan Ivanovich", "Ivanov Ivan", "Ivanov", "", "Ivanov Ivan Ivanovich Junior",
                             "A B C", "Ivanov  Ivan", " ", "Ivanov ", " Ivan", "A  B", "  ", "A B C D E F"})
        calls.push_back(call("GetFio", {text(name)}));
    calls.push_back(call("GetFio", {cyr("Иванов Иван Иванович")}));
    calls.push_back(call("GetFio", {cyr("Ёлкин Ёж Ёжевич")}));
    calls.push_back(call("GetFio", {null()}));
    calls.push_back(call("GetFio", {text(repeat("S", 195) + " Ivan Ivanovich")}));
    calls.push_back(call("GetFio", {text(repeat("S", 196) + " Ivan Ivanovich")}));
    calls.push_back(call("GetFio", {text(repeat("S", 300))}));
    calls.push_back(call("GetFio", {text("Ivanov " + repeat("Abcdefghij", 6))}));
    calls.push_back(call("GetFio", {text("Ivanov Ivan " + repeat("B", 60))}));
    calls.push_back(call("GetFio", {text("Ivanov " + repeat("G", 250) + " P")}));
}

// The second argument is tried empty, as a single space and as null, since these three need not be
// treated alike.
void addAlias(std::vector<Call>& calls) {
    const char* pairs[][2] = {{"Name", "Alias"}, {"Name", ""}, {"", ""}, {"", "Alias"}, {"Name", " "}};
    for (const auto& p : pairs) calls.push_back(call("GetAlias", {text(p[0]), text(p[1])}));
    calls.push_back(call("GetAlias", {cyr("Иванов Иван"), cyr("Ваня")}));
    calls.push_back(call("GetAlias", {text("Name"), null()}));
    calls.push_back(call("GetAlias", {null(), text("Alias")}));
    calls.push_back(call("GetAlias", {null(), null()}));
    calls.push_back(call("GetAlias", {text(repeat("N", 300)), text("")}));
}

// splitmix64: the same numbers for the same seed everywhere, unlike the
// standard library's distributions.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        // The sum and the products wrap modulo 2 to the 64th, which is defined for unsigned
        // numbers and is part of the algorithm.
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
    // n must not be 0, as the remainder would divide by zero. The result runs from 0 to n - 1.
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
    // Uses up one number whatever the answer. chance(3) holds for the draws 0, 1 and 2 out of 100.
    bool chance(unsigned percent) { return below(100) < percent; }
    // Both ends are included: between(195, 205) is 195 plus one of the 11 values 0 to 10. high
    // must not be below low.
    std::size_t between(std::size_t low, std::size_t high) { return low + below(high - low + 1); }

private:
    std::uint64_t state_;
};

// Byte sets a random text is drawn from: few letters (so searches match and
// lists have items), Latin of both cases, Cyrillic of both cases, digits and
// date signs, and every byte but zero.
std::vector<std::string> palettes() {
    // The order matters: repSubArgs picks from the first three by index, and nameText from the
    // third and fourth. No set may be empty, because draw takes a remainder by its size.
    return {
        "ab",
        "aAbB;. ",
        byteRun('a', 'z') + byteRun('A', 'Z') + " ",
        byteRun(0xC0, 0xFF) + "\xA8\xB8 ;",
        "0123456789-: +$x",
        byteRun(1, 255),
    };
}

class RandomCalls {
public:
    explicit RandomCalls(std::uint64_t seed) : random_(seed), palettes_(palettes()) {}

    // The case numbers are positions in signatures(), and the last entry, two short texts, is
    // served by default; a further entry would land there too. Elements in braces are evaluated
    // from left to right, so the draws for one argument are finished before those for the next
    // begin.
    Call next() {
        const std::size_t function = random_.below(signatures().size());
        Call c;
        c.function = static_cast<std::uint8_t>(function);
        switch (function) {
            case 0: c.args = {maybeNull(randomText(capacityLength(200)))}; break;
            case 1: c.args = repSubArgs(); break;
            case 2: c.args = {maybeNull(listText()), maybeNull(number(smallNumber(8)))}; break;
            case 3: c.args = {maybeNull(number(smallNumber(3)))}; break;
            case 4: c.args = brigadaArgs(); break;
            case 5:
            case 6: c.args = {maybeNull(dateText()), maybeNull(dateText())}; break;
            case 7: c.args = {maybeNull(nameText())}; break;
            default: c.args = {maybeNull(randomText(shortLength())), maybeNull(randomText(shortLength()))}; break;
        }
        return c;
    }

private:
    // The argument has already been drawn when this runs, so a null uses up the same draws as the
    // value it replaces, plus the one for the chance.
    Arg maybeNull(Arg arg) { return random_.chance(3) ? null() : arg; }

    const std::string& palette() { return palettes_[random_.below(palettes_.size())]; }

    // A length of 0 gives the empty text and draws nothing.
    std::string draw(const std::string& from, std::size_t length) {
        std::string out(length, ' ');
        for (char& c : out) c = from[random_.below(from.size())];
        return out;
    }

    Arg randomText(std::size_t length) { return text(draw(palette(), length)); }

    // Seven in ten are 0 to 12 characters long, the others 0 to 64, so empty texts turn up here as
    // well.
    std::size_t shortLength() { return random_.chance(70) ? random_.below(13) : random_.below(65); }

    // Mostly short, now and then at the capacity, give or take a few.
    std::size_t capacityLength(std::size_t capacity) {
        // For a capacity of 60 this gives 55 to 65. The capacity must be at least 5, or the
        // unsigned subtraction wraps. The next line is reached only when this chance fails, and
        // gives 0 to 89 for the same capacity.
        if (random_.chance(10)) return random_.between(capacity - 5, capacity + 5);
        if (random_.chance(5)) return random_.below(capacity + capacity / 2);
        return shortLength();
    }

    std::int16_t smallNumber(int around) {
        // One in ten is the low 16 bits of a full draw, so the whole range occurs, negative
        // numbers included.
        if (random_.chance(10)) return static_cast<std::int16_t>(random_.next());
        // smallNumber(8) draws 0 to 10 and takes off 2, giving -2 to 8: the useful numbers and a
        // few just below them.
        return static_cast<std::int16_t>(static_cast<int>(random_.below(around + 3)) - 2);
    }

    std::vector<Arg> repSubArgs() {
        // All three texts come from this one set, since a search text from another set would
        // seldom match. The first three sets are favoured; the rest of the time any of the six may
        // be taken.
        const std::string& from = random_.chance(70) ? palettes_[random_.below(3)] : palette();
        std::size_t length = capacityLength(60);
        // Replaces the length already drawn. Texts this long can grow past 5000 characters through
        // the replacement, or exceed that from the start.
        if (random_.chance(3)) length = random_.between(2400, 5100);
        // The search text has 0 to 3 characters and the replacement 0 to 4, so empty, shrinking,
        // equal and growing replacements all occur.
        return {maybeNull(text(draw(from, length))), maybeNull(text(draw(from, random_.below(4)))),
                maybeNull(text(draw(from, random_.below(5))))};
    }

    Arg listText() {
        const std::string& from = palette();
        std::string list;
        const std::size_t items = random_.below(7);
        for (std::size_t i = 0; i < items; ++i) {
            // One item in five has 28 to 40 characters, around the lengths the table tries; the
            // others have 0 to 9, so empty items occur.
            const std::size_t length = random_.chance(20) ? random_.between(28, 40) : random_.below(10);
            list += draw(from, length);
            // One item in ten gets no separator and runs into the next, or leaves the list without
            // a final one. Some sets hold ";" themselves, so a list can have more items than were
            // drawn.
            if (!random_.chance(10)) list += ';';
        }
        return text(list);
    }

    std::vector<Arg> brigadaArgs() {
        std::vector<Arg> args;
        for (int i = 0; i < 4; ++i)
            args.push_back(maybeNull(random_.chance(12) ? text("") : randomText(capacityLength(60))));
        // Mostly -2 to 70 with the odd extreme value from smallNumber; one time in five a number
        // from 40 to 60.
        args.push_back(maybeNull(number(random_.chance(80) ? smallNumber(70) : static_cast<std::int16_t>(
                                                                              random_.between(40, 60)))));
        return args;
    }

    // Mostly well-formed dates with odd fields; some cut short or with a
    // byte changed, some with a time of day.
    Arg dateText() {
        char buffer[64];
        // One year in ten is anything from 0 to 9999, the others 1900 to 2030. Months run from 0
        // to 14 and days from 0 to 34, so some dates are not in the calendar.
        const unsigned year = static_cast<unsigned>(random_.chance(10) ? random_.below(10000) : random_.between(1900, 2030));
        std::snprintf(buffer, sizeof buffer, "%04u-%02u-%02u", year, static_cast<unsigned>(random_.below(15)),
                      static_cast<unsigned>(random_.below(35)));
        std::string date = buffer;
        if (random_.chance(5)) {
            const char* odd[] = {"-001", " 960", "$FFF", "x7FF", "+001", "0000", "0x1F", "  12", "99999"};
            // Done while the first four characters are still the year. "99999" has five, which
            // shifts the rest of the date by one place.
            date.replace(0, 4, odd[random_.below(9)]);
        }
        if (random_.chance(15)) date += " 10:00:00";
        // Needs a date that is not empty, so it must stay ahead of the cut below. The new byte is
        // the first of a set: "a", 0xC0, "0" or the byte 1.
        if (random_.chance(10)) date[random_.below(date.size())] = palette()[0];
        // The new length is at most the old one, so this only cuts, at times down to nothing.
        if (random_.chance(5)) date.resize(random_.below(date.size() + 1));
        return text(date);
    }

    Arg nameText() {
        // Half of the names use the Latin or the Cyrillic letters. Both of those sets contain a
        // space, so a drawn word can itself fall into several.
        const std::string& from = random_.chance(50) ? palettes_[2 + random_.below(2)] : palette();
        std::string name;
        const std::size_t words = random_.between(1, 5);
        for (std::size_t i = 0; i < words; ++i) {
            if (i > 0) name += random_.chance(85) ? " " : "  ";
            // A word may be empty, which leaves spaces at the start or end of the name or side by
            // side.
            name += draw(from, random_.chance(5) ? random_.between(50, 200) : random_.below(12));
        }
        return text(name);
    }

    // The single source of all draws: an added or removed draw anywhere changes everything
    // generated after it.
    Random random_;
    std::vector<std::string> palettes_;
};

}  // namespace

// Takes no seed and draws nothing, so the list and its order are fixed, grouped by function.
std::vector<Call> builtinCalls() {
    std::vector<Call> calls;
    addLower(calls);
    addRepSub(calls);
    addPalata(calls);
    addHbs(calls);
    addBrigada(calls);
    addAges(calls);
    addFio(calls);
    addAlias(calls);
    return calls;
}

// Each call starts a new generator from the seed. The generator is not told the count, which only
// sets how many calls are taken from it.
std::vector<Call> randomCalls(std::size_t count, std::uint64_t seed) {
    RandomCalls generator(seed);
    std::vector<Call> calls;
    calls.reserve(count);
    for (std::size_t i = 0; i < count; ++i) calls.push_back(generator.next());
    return calls;
}

}  // namespace sanvel::compare
