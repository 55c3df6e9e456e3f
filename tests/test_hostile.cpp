// Arguments a server might hand over on a bad day: memory that must not be
// written or read past its end, huge texts, odd bytes, extreme numbers and
// null addresses. Every call must return, without a fault, the result its
// rules give.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "library.h"
#include "oracles.h"

namespace sanvel::test {
namespace {

// A text placed so that its terminating zero is the last byte of a
// read-only page, with an inaccessible page right after it: a write into
// the text or a read past its zero faults.
class GuardedText {
public:
    explicit GuardedText(const std::string& text) {
        page_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        pages_ = (text.size() + 1 + page_ - 1) / page_;
        length_ = (pages_ + 1) * page_;
        void* base = mmap(nullptr, length_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED) throw std::bad_alloc();
        base_ = static_cast<char*>(base);
        char* at = base_ + pages_ * page_ - (text.size() + 1);
        std::memcpy(at, text.c_str(), text.size() + 1);
        mprotect(base_, pages_ * page_, PROT_READ);
        mprotect(base_ + pages_ * page_, page_, PROT_NONE);
        address_ = at;
    }
    ~GuardedText() { munmap(base_, length_); }
    GuardedText(const GuardedText&) = delete;
    GuardedText& operator=(const GuardedText&) = delete;

    const char* get() const { return address_; }

private:
    std::size_t page_ = 0, pages_ = 0, length_ = 0;
    char* base_ = nullptr;
    const char* address_ = nullptr;
};

// A small integer alone at the end of a read-only page.
class GuardedSmallInteger {
public:
    explicit GuardedSmallInteger(std::int16_t value) {
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        void* base = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED) throw std::bad_alloc();
        base_ = static_cast<char*>(base);
        page_ = page;
        auto* slot = reinterpret_cast<std::int16_t*>(base_ + page - sizeof(std::int16_t));
        *slot = value;
        mprotect(base_, page, PROT_READ);
        mprotect(base_ + page, page, PROT_NONE);
        address_ = slot;
    }
    ~GuardedSmallInteger() { munmap(base_, 2 * page_); }
    const std::int16_t* get() const { return address_; }

private:
    char* base_ = nullptr;
    std::size_t page_ = 0;
    const std::int16_t* address_ = nullptr;
};

// The results the rules give, worked out plainly. The texts here are ASCII
// but for bytes no rule changes (0xFF is a small letter already).
std::string lowered(const std::string& text) {
    std::string small = text.substr(0, 200);
    for (char& c : small)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return small;
}

// The item-th ";"-terminated item, cut to 30.
std::string item(const std::string& list, int n) {
    std::size_t start = 0;
    for (int i = 1; n >= 1; ++i) {
        const std::size_t end = list.find(';', start);
        if (end == std::string::npos) return "";
        if (i == n) return list.substr(start, std::min<std::size_t>(end - start, 30));
        start = end + 1;
    }
    return "";
}

// The same member four times, prefix characters of each, cut to 200.
std::string fourTimes(const std::string& member, int prefix) {
    if (member.empty()) return "";
    const std::string piece = prefix < 1 ? "" : member.substr(0, static_cast<std::size_t>(prefix));
    return (piece + "," + piece + "," + piece + "," + piece).substr(0, 200);
}

std::string repSubResult(const std::string& text, const std::string& search, const std::string& replacement) {
    return test::repSubByPasses(text, search, replacement, 5000).value_or(text.substr(0, 5000));
}

TEST(HostileArguments, ReadOnlyArgumentsEndingAtAnUnmappedPage) {
    const std::string texts[] = {"", "Ivanov Ivan Ivanovich", "A;B;C;", "1960-05-17", "1960", "ab ab AB ab",
                                 std::string(9000, 'a'), std::string(300, ' ') + ";"};
    for (const std::string& t : texts) {
        GuardedText a(t), b(t), c(t), d(t);
        GuardedText ab("ab"), empty("");
        GuardedSmallInteger two(2), one(1);
        EXPECT_EQ(sanvel().Lower(a.get()), lowered(t)) << t.substr(0, 30);
        EXPECT_EQ(sanvel().RepSub(a.get(), ab.get(), b.get()), repSubResult(t, "ab", t)) << t.substr(0, 30);
        EXPECT_EQ(sanvel().RepSub(a.get(), b.get(), c.get()), t.substr(0, 5000)) << t.substr(0, 30);
        EXPECT_EQ(sanvel().RepSub(a.get(), empty.get(), c.get()), t.substr(0, 5000)) << t.substr(0, 30);
        EXPECT_EQ(sanvel().GetPalata(a.get(), two.get()), item(t, 2)) << t.substr(0, 30);
        EXPECT_STREQ(sanvel().GetHBS(one.get()), "+");
        EXPECT_EQ(sanvel().GetBrigada(a.get(), b.get(), c.get(), d.get(), two.get()), fourTimes(t, 2)) << t.substr(0, 30);
        // The same date twice is no age; a text that is no date neither.
        EXPECT_STREQ(sanvel().GetAgeStr(a.get(), b.get()), "");
        EXPECT_EQ(sanvel().GetAge(a.get(), b.get()), 0);
        EXPECT_EQ(sanvel().GetFio(a.get()), test::fioByRemovals(t).substr(0, 200)) << t.substr(0, 30);
        EXPECT_EQ(sanvel().GetAlias(a.get(), b.get()), t.empty() ? a.get() : b.get());
    }
}

// One mebibyte of a few kinds of text through every function.
TEST(HostileArguments, HugeAndOddTexts) {
    const std::size_t mebibyte = 1 << 20;
    std::string withSeparators;
    while (withSeparators.size() < mebibyte) withSeparators += "Ivanov Ivan;";
    const std::string texts[] = {std::string(mebibyte, 'x'), withSeparators, std::string(mebibyte, ' '),
                                 std::string(mebibyte, ';'), std::string(mebibyte, '\xFF'),
                                 std::string(mebibyte, 'a') + "b"};
    const std::int16_t numbers[] = {-32768, -1, 0, 1, 30, 32767};
    for (const std::string& t : texts) {
        EXPECT_EQ(sanvel().Lower(t.c_str()), lowered(t)) << t.substr(0, 30);
        // Every replacement of these ends far over 5000 characters (a removal
        // from a run of one byte keeps half of it): the text comes back cut.
        for (const char* search : {"x", " ", ";", "\xFF", "ab", "Ivan"}) {
            for (const char* replacement : {"", "y", "yy"})
                EXPECT_EQ(sanvel().RepSub(t.c_str(), search, replacement), t.substr(0, 5000))
                    << t.substr(0, 30) << " / " << search << " / " << replacement;
        }
        EXPECT_EQ(sanvel().RepSub(t.c_str(), t.c_str(), t.c_str()), t.substr(0, 5000)) << t.substr(0, 30);
        for (std::int16_t n : numbers) {
            EXPECT_EQ(sanvel().GetPalata(t.c_str(), &n), item(t, n)) << t.substr(0, 30) << " / " << n;
            EXPECT_EQ(sanvel().GetBrigada(t.c_str(), t.c_str(), t.c_str(), t.c_str(), &n), fourTimes(t, n))
                << t.substr(0, 30) << " / " << n;
            EXPECT_EQ(sanvel().GetHBS(&n), std::string(n == 1 ? "+" : "-"));
        }
        EXPECT_STREQ(sanvel().GetAgeStr(t.c_str(), t.c_str()), "");
        EXPECT_EQ(sanvel().GetAge(t.c_str(), t.c_str()), 0);
        EXPECT_EQ(sanvel().GetFio(t.c_str()), test::fioByRemovals(t).substr(0, 200)) << t.substr(0, 30);
    }
}

TEST(HostileArguments, NullAddressesEverywhere) {
    EXPECT_STREQ(sanvel().Lower(nullptr), "");
    EXPECT_STREQ(sanvel().RepSub(nullptr, nullptr, nullptr), "");
    EXPECT_STREQ(sanvel().GetPalata(nullptr, nullptr), "");
    EXPECT_STREQ(sanvel().GetHBS(nullptr), "-");
    EXPECT_STREQ(sanvel().GetBrigada(nullptr, nullptr, nullptr, nullptr, nullptr), "");
    EXPECT_STREQ(sanvel().GetAgeStr(nullptr, nullptr), "");
    EXPECT_EQ(sanvel().GetAge(nullptr, nullptr), 0);
    EXPECT_STREQ(sanvel().GetFio(nullptr), "");
    EXPECT_STREQ(sanvel().GetAlias(nullptr, nullptr), "");
}

}  // namespace
}  // namespace sanvel::test
