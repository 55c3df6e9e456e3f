// Arguments a server might hand over on a bad day: memory that must not be
// written or read past its end, huge texts, odd bytes, extreme numbers and
// null addresses. Every call must return with a result within capacity.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

#include "library.h"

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

std::size_t length(const char* text) { return std::strlen(text); }

TEST(HostileArguments, ReadOnlyArgumentsEndingAtAnUnmappedPage) {
    const std::string texts[] = {"", "Ivanov Ivan Ivanovich", "A;B;C;", "1960-05-17", "1960", "ab ab AB ab",
                                 std::string(9000, 'a'), std::string(300, ' ') + ";"};
    for (const std::string& t : texts) {
        GuardedText a(t), b(t), c(t), d(t);
        GuardedText ab("ab"), empty("");
        GuardedSmallInteger two(2), one(1);
        EXPECT_LE(length(sanvel().Lower(a.get())), 200u);
        EXPECT_LE(length(sanvel().RepSub(a.get(), ab.get(), b.get())), 5000u);
        EXPECT_LE(length(sanvel().RepSub(a.get(), b.get(), c.get())), 5000u);
        EXPECT_LE(length(sanvel().RepSub(a.get(), empty.get(), c.get())), 5000u);
        EXPECT_LE(length(sanvel().GetPalata(a.get(), two.get())), 30u);
        EXPECT_STREQ(sanvel().GetHBS(one.get()), "+");
        EXPECT_LE(length(sanvel().GetBrigada(a.get(), b.get(), c.get(), d.get(), two.get())), 200u);
        EXPECT_LE(length(sanvel().GetAgeStr(a.get(), b.get())), 3u);
        EXPECT_LE(sanvel().GetAge(a.get(), b.get()), 65535);
        EXPECT_LE(length(sanvel().GetFio(a.get())), 200u);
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
        EXPECT_EQ(length(sanvel().Lower(t.c_str())), 200u);
        for (const char* search : {"x", " ", ";", "\xFF", "ab", "Ivan"}) {
            for (const char* replacement : {"", "y", "yy"})
                EXPECT_LE(length(sanvel().RepSub(t.c_str(), search, replacement)), 5000u);
        }
        EXPECT_LE(length(sanvel().RepSub(t.c_str(), t.c_str(), t.c_str())), 5000u);
        for (std::int16_t n : numbers) {
            EXPECT_LE(length(sanvel().GetPalata(t.c_str(), &n)), 30u);
            EXPECT_LE(length(sanvel().GetBrigada(t.c_str(), t.c_str(), t.c_str(), t.c_str(), &n)), 200u);
            EXPECT_EQ(sanvel().GetHBS(&n), std::string(n == 1 ? "+" : "-"));
        }
        EXPECT_LE(length(sanvel().GetAgeStr(t.c_str(), t.c_str())), 3u);
        EXPECT_LE(sanvel().GetAge(t.c_str(), t.c_str()), 65535);
        EXPECT_LE(length(sanvel().GetFio(t.c_str())), 200u);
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
