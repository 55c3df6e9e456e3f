// RepSub at its worst, at the declared lengths (text 5000, search 255,
// replacement 255), in two modes:
//
//   sanvel_repsub_worst families [--module=LABEL=PATH/SANVEL.so ...] [--rounds=N]
//       Each adversarial family timed on this build's RepSub ("this") and on
//       each module named, interleaved: every round times every family on
//       every build in turn. Prints one line per family and build, the
//       median over the rounds of the time of one call, in microseconds.
//       bench/repsub_worst.sh runs it in several processes on one core and
//       takes the medians of those.
//
//   sanvel_repsub_worst search [--seconds=S] [--seed=N] [--save=FILE]
//       Looks for the slowest call of this build's RepSub: the structured
//       families over a range of their lengths, random texts over two- and
//       three-letter alphabets, and then small changes to the slowest input
//       found, kept while they make it slower. Prints the slowest call, its
//       input's shape and its ratio to a 5000-byte memcpy timed in the same
//       run; --save writes the input to FILE, its three texts each ended
//       by a zero byte.
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "boundary/exports.h"

namespace {

using RepSubFunction = decltype(&RepSub);

struct Input {
    std::string text, search, replacement;
};

std::string times(const std::string& piece, std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += piece;
    return s;
}
std::string letters(std::size_t n, char c) { return std::string(n, c); }

// Every other Latin letter made a capital: the same text for RepSub.
std::string mixedCase(std::string s) {
    for (std::size_t i = 0; i < s.size(); i += 2)
        if (s[i] >= 'a' && s[i] <= 'z') s[i] = static_cast<char>(s[i] - 'a' + 'A');
    return s;
}

struct Family {
    const char* name;
    Input input;
};

std::vector<Family> families() {
    return {
        // The match slides one byte a pass: 4746 passes, result 5000 "a".
        {"sliding match", {letters(254, 'a') + letters(4746, 'b'), letters(254, 'a') + "b", letters(255, 'a')}},
        // Each pass makes the next match one byte on, one byte longer, until
        // the text passes 5000 bytes and is given up.
        {"runaway chain", {letters(253, 'a') + "b", letters(253, 'a') + "b", letters(254, 'a') + "b"}},
        // Each pass makes the next match one byte before the last.
        {"step-back chain", {letters(4999, 'a') + "b", letters(253, 'a') + "b", letters(252, 'a') + "bc"}},
        // No match, but the search text agrees for 254 bytes at every place.
        {"near-miss", {letters(5000, 'a'), letters(254, 'a') + "b", "x"}},
        {"periodic", {times("ab", 2500), times("ab", 127) + "c", "x"}},
        {"periodic, case mixed", {mixedCase(times("ab", 2500)), times("Ab", 127) + "c", "x"}},
    };
}

double nowSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

volatile std::size_t sink;

// Microseconds a call, over enough calls to take about `seconds`.
double timeCalls(RepSubFunction repSub, const Input& in, double seconds) {
    const char *t = in.text.c_str(), *s = in.search.c_str(), *r = in.replacement.c_str();
    std::size_t n = 1;
    for (;;) {
        const double start = nowSeconds();
        for (std::size_t i = 0; i < n; ++i) sink = sink + static_cast<unsigned char>(repSub(t, s, r)[0]);
        const double took = nowSeconds() - start;
        if (took >= seconds || n >= (std::size_t{1} << 30)) return took / static_cast<double>(n) * 1e6;
        n = took <= 0 ? n * 16 : std::max(n * 2, static_cast<std::size_t>(static_cast<double>(n) * seconds / took * 1.2));
    }
}

// The shortest of a few single calls, in microseconds: the search's measure,
// cheap enough to take for thousands of inputs.
double fastestCall(RepSubFunction repSub, const Input& in, int calls = 3) {
    double best = 1e30;
    for (int i = 0; i < calls; ++i) {
        const double start = nowSeconds();
        sink = sink + static_cast<unsigned char>(repSub(in.text.c_str(), in.search.c_str(), in.replacement.c_str())[0]);
        best = std::min(best, (nowSeconds() - start) * 1e6);
    }
    return best;
}

// A copy of 5000 bytes, in microseconds, as timeCalls measures.
double copyFloor(double seconds) {
    static char from[5001], to[5001];
    std::memset(from, 'a', 5000);
    std::size_t n = 1 << 12;
    for (;;) {
        const double start = nowSeconds();
        for (std::size_t i = 0; i < n; ++i) {
            from[i % 5000] = static_cast<char>('a' + (i & 7));
            std::memcpy(to, from, 5000);
            sink = sink + static_cast<unsigned char>(to[i % 5000]);
        }
        const double took = nowSeconds() - start;
        if (took >= seconds) return took / static_cast<double>(n) * 1e6;
        n *= 2;
    }
}

RepSubFunction load(const std::string& path) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    void* entry = handle == nullptr ? nullptr : dlsym(handle, "RepSub");
    if (entry == nullptr || entry == reinterpret_cast<void*>(&RepSub)) {
        std::fprintf(stderr, "no RepSub of its own in %s: %s\n", path.c_str(), handle ? "" : dlerror());
        std::exit(2);
    }
    return reinterpret_cast<RepSubFunction>(entry);
}

std::string option(int argc, char** argv, const char* name, const char* fallback) {
    const std::string flag = std::string("--") + name + "=";
    for (int i = 2; i < argc; ++i)
        if (std::strncmp(argv[i], flag.c_str(), flag.size()) == 0) return argv[i] + flag.size();
    return fallback;
}

int familiesMode(int argc, char** argv) {
    std::vector<std::pair<std::string, RepSubFunction>> builds = {{"this", &RepSub}};
    const std::string flag = "--module=";
    for (int i = 2; i < argc; ++i) {
        if (std::strncmp(argv[i], flag.c_str(), flag.size()) != 0) continue;
        const std::string spec = argv[i] + flag.size();
        const std::size_t eq = spec.find('=');
        builds.emplace_back(spec.substr(0, eq), load(spec.substr(eq + 1)));
    }
    const int rounds = std::atoi(option(argc, argv, "rounds", "5").c_str());
    const std::vector<Family> all = families();
    std::vector<std::vector<std::vector<double>>> us(all.size(), std::vector<std::vector<double>>(builds.size()));
    std::vector<double> floors;
    for (int round = 0; round < rounds; ++round) {
        floors.push_back(copyFloor(0.01));
        for (std::size_t f = 0; f < all.size(); ++f)
            for (std::size_t b = 0; b < builds.size(); ++b)
                us[f][b].push_back(timeCalls(builds[b].second, all[f].input, 0.02));
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("copy 5000 bytes\tmemcpy\t%.4f\n", median(floors));
    for (std::size_t f = 0; f < all.size(); ++f)
        for (std::size_t b = 0; b < builds.size(); ++b)
            std::printf("%s\t%s\t%.4f\n", all[f].name, builds[b].first.c_str(), median(us[f][b]));
    return 0;
}

// The search for the slowest call.

std::string describe(const std::string& s) {
    // Runs of one byte, as "254a 4746b"; long descriptions cut.
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        std::size_t j = i;
        while (j < s.size() && s[j] == s[i]) ++j;
        if (!out.empty()) out += ' ';
        out += std::to_string(j - i) + s[i];
        i = j;
        if (out.size() > 120) {
            out += " ...";
            break;
        }
    }
    return out.empty() ? "(empty)" : out;
}

struct Found {
    Input input;
    double us = 0;
    std::string how;
};

class Search {
public:
    explicit Search(unsigned seed) : random_(seed) {}

    void consider(const Input& in, const char* how) {
        ++tried_;
        const double us = fastestCall(&RepSub, in);
        if (us > worst_.us) worst_ = {in, us, how};
    }

    // The families as above, over a range of their lengths and of the
    // letters they are made of.
    void structured() {
        for (std::size_t m = 2; m <= 255; m += m < 16 ? 1 : 17) {
            for (std::size_t k : {m - 1, m, m + 1}) {
                consider({letters(m - 1, 'a') + letters(5001 - m, 'b'), letters(m - 1, 'a') + "b", letters(k, 'a')},
                         "sliding");
                consider({letters(m - 1, 'a') + "b", letters(m - 1, 'a') + "b", letters(k, 'a') + "b"}, "runaway");
                if (k >= 2)
                    consider({letters(4999, 'a') + "b", letters(m - 1, 'a') + "b", letters(k - 2, 'a') + "bc"},
                             "step-back");
            }
            consider({letters(5000, 'a'), letters(m - 1, 'a') + "b", "x"}, "near-miss");
            consider({times("ab", 2500), times("ab", m / 2) + "c", "x"}, "periodic");
            consider({times("aab", 1666), times("aab", m / 3) + "c", "aab"}, "periodic, 3");
            consider({letters(5000, 'a'), letters(m, 'a'), letters(m, 'a')}, "same letters");
            consider({letters(5000, 'a'), letters(m, 'a'), letters(m - 1, 'a')}, "one letter shorter");
            consider({letters(5000 - m, 'a'), letters(m, 'a'), letters(m + 1, 'a')}, "one letter longer");
            consider({times("ab", 2500), times("ab", m / 2), times("ab", m / 2) + "a"}, "periodic, longer");
        }
    }

    std::string randomText(std::size_t n, const std::string& alphabet) {
        std::string s(n, ' ');
        std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
        for (char& c : s) c = alphabet[pick(random_)];
        return s;
    }

    // A text made of a few pieces of the search text and runs of one letter:
    // random texts of a small alphabet seldom hold a long match.
    Input randomInput(const std::string& alphabet) {
        std::uniform_int_distribution<std::size_t> searchLength(1, 255), pieceCount(1, 40), runLength(0, 300);
        Input in;
        in.search = randomText(searchLength(random_), alphabet);
        std::uniform_int_distribution<int> kind(0, 3);
        switch (kind(random_)) {
            case 0: in.replacement = randomText(searchLength(random_), alphabet); break;
            case 1: in.replacement = in.search.substr(1) + randomText(2, alphabet); break;
            case 2: in.replacement = randomText(1, alphabet) + in.search; break;
            default: in.replacement = in.search.substr(0, in.search.size() - 1); break;
        }
        if (in.replacement.size() > 255) in.replacement.resize(255);
        const std::size_t pieces = pieceCount(random_);
        while (in.text.size() < 5000 && pieces > 0) {
            in.text += kind(random_) < 2 ? in.search : std::string(runLength(random_), alphabet[0]);
            if (kind(random_) == 0) in.text += randomText(runLength(random_) % 8, alphabet);
            if (in.text.size() > 4000 && kind(random_) == 0) break;
        }
        if (in.text.size() > 5000) in.text.resize(5000);
        return in;
    }

    // A small change: a byte changed, a piece cut or added, in any text.
    Input mutated(const Input& from) {
        Input in = from;
        std::uniform_int_distribution<int> which(0, 2), what(0, 3);
        std::string& s = which(random_) == 0 ? in.text : which(random_) == 1 ? in.search : in.replacement;
        const std::size_t limit = &s == &in.text ? 5000 : 255;
        if (s.empty()) s = "a";
        std::uniform_int_distribution<std::size_t> at(0, s.size() - 1), length(1, 16);
        const char letter = "abc"[what(random_) % 3];
        switch (what(random_)) {
            case 0: s[at(random_)] = letter; break;
            case 1: s.erase(at(random_), length(random_)); break;
            case 2: s.insert(at(random_), length(random_), letter); break;
            default: s.insert(at(random_), s.substr(at(random_), length(random_))); break;
        }
        if (s.size() > limit) s.resize(limit);
        if (in.search.empty()) in.search = "a";
        return in;
    }

    void run(double seconds) {
        structured();
        const double end = nowSeconds() + seconds;
        const double randomEnd = nowSeconds() + seconds / 2;
        for (int i = 0; nowSeconds() < randomEnd; ++i) consider(randomInput(i % 2 ? "ab" : "abc"), "random");
        while (nowSeconds() < end) {
            Found best = worst_;
            consider(mutated(best.input), "changed");
            if (worst_.us > best.us) worst_.how = best.how + ", changed";
        }
    }

    const Found& worst() const { return worst_; }
    long tried() const { return tried_; }

private:
    std::mt19937 random_;
    Found worst_;
    long tried_ = 0;
};

int searchMode(int argc, char** argv) {
    const double seconds = std::atof(option(argc, argv, "seconds", "60").c_str());
    Search search(static_cast<unsigned>(std::atoi(option(argc, argv, "seed", "1").c_str())));
    search.run(seconds);
    const Found& w = search.worst();
    // The slowest found, timed again as the families are, against the copy.
    const double us = timeCalls(&RepSub, w.input, 0.2), floor = copyFloor(0.2);
    std::printf("inputs tried: %ld\n", search.tried());
    std::printf("slowest (%s): text %zu bytes [%s]\n  search %zu bytes [%s]\n  replacement %zu bytes [%s]\n",
                w.how.c_str(), w.input.text.size(), describe(w.input.text).c_str(), w.input.search.size(),
                describe(w.input.search).c_str(), w.input.replacement.size(), describe(w.input.replacement).c_str());
    std::printf("time a call: %.2f us; a 5000-byte memcpy: %.4f us; ratio %.0f\n", us, floor, us / floor);
    // The input itself, its three texts each ended by a zero byte.
    const std::string save = option(argc, argv, "save", "");
    if (!save.empty()) {
        if (FILE* f = std::fopen(save.c_str(), "wb")) {
            for (const std::string* t : {&w.input.text, &w.input.search, &w.input.replacement})
                std::fwrite(t->c_str(), 1, t->size() + 1, f);
            std::fclose(f);
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "families") return familiesMode(argc, argv);
    if (mode == "search") return searchMode(argc, argv);
    std::fprintf(stderr, "usage: %s families [--module=LABEL=PATH ...] [--rounds=N] | search [--seconds=S]\n",
                 argv[0]);
    return 2;
}
