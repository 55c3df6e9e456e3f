// libFuzzer target for all nine entry points. The first byte picks the
// function, the next two are the small integer, and the rest are the texts,
// separated by zero bytes (a text that is not there is a null address).
// Each call's contract is checked, not only that it returns:
//   - a text result is zero-terminated within its capacity;
//   - Lower keeps the length and lowers every byte; GetPalata gives at most
//     30 characters; GetHBS gives "+" exactly for 1; GetAge lies in 0..65535
//     and agrees with GetAgeStr; GetFio agrees with its removals; GetAlias
//     returns one of its argument addresses;
//   - RepSub agrees with the literal passes where they are cheap to run,
//     and otherwise returns a result within capacity;
//   - no argument byte changes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "boundary/exports.h"
#include "boundary/result_area.h"
#include "boundary/text.h"
#include "text_ops.h"
#include "oracles.h"
#include "textfuncs/repsub.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

// Each text in a heap block of exactly its size, so that a read past its
// zero byte is caught by AddressSanitizer.
class Arguments {
public:
    Arguments(const std::uint8_t* data, std::size_t size) {
        std::size_t start = 0;
        while (texts_.size() < 5) {
            const auto* zero = static_cast<const std::uint8_t*>(std::memchr(data + start, 0, size - start));
            const std::size_t end = zero == nullptr ? size : static_cast<std::size_t>(zero - data);
            auto block = std::make_unique<char[]>(end - start + 1);
            std::memcpy(block.get(), data + start, end - start);
            block[end - start] = '\0';
            copies_.emplace_back(block.get(), end - start);
            texts_.push_back(std::move(block));
            if (zero == nullptr) break;
            start = end + 1;
        }
    }

    const char* text(std::size_t i) const { return i < texts_.size() ? texts_[i].get() : nullptr; }
    std::string view(std::size_t i) const { return i < texts_.size() ? copies_[i] : std::string(); }

    void requireUnchanged() const {
        for (std::size_t i = 0; i < texts_.size(); ++i) require(copies_[i] == texts_[i].get());
    }

private:
    std::vector<std::unique_ptr<char[]>> texts_;
    std::vector<std::string> copies_;
};

std::size_t checkedLength(const char* result, std::size_t capacity) {
    require(result != nullptr);
    const std::size_t length = strnlen(result, capacity + 1);
    require(length <= capacity);
    return length;
}

void checkRepSub(const Arguments& args) {
    const std::string text = args.view(0), search = args.view(1), replacement = args.view(2);
    const char* result = RepSub(args.text(0), args.text(1), args.text(2));
    const std::size_t length = checkedLength(result, 5000);
    // The literal passes are cheap while the text cannot grow much.
    if (text.size() <= 300 && replacement.size() <= search.size()) {
        const auto expected = sanvel::test::repSubByPasses(text, search, replacement, 5000);
        require(std::string(result, length) == (expected ? *expected : text.substr(0, 5000)));
    }
    // The same computation in a small area, where running past the capacity
    // is common, against the literal passes with the same capacity.
    if (text.size() <= 40 && search.size() <= 8 && replacement.size() <= 8) {
        constexpr std::size_t kCapacity = 24;
        char area[kCapacity + 1];
        alignas(8) unsigned char scratch[64];
        sanvel::ResultArea out(area, kCapacity);
        sanvel::replaceAll(text, search, replacement, out, sanvel::Scratch{scratch, sizeof scratch});
        const auto expected = sanvel::test::repSubByPasses(text, search, replacement, kCapacity, 100000);
        require(out.view() == (expected ? *expected : text.substr(0, kCapacity)));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const int function = data[0] % 9;
    std::int16_t number;
    std::memcpy(&number, data + 1, sizeof number);
    const Arguments args(data + 3, size - 3);

    switch (function) {
        case 0: {
            const char* result = Lower(args.text(0));
            const std::string text = args.view(0);
            const std::size_t length = checkedLength(result, 200);
            require(length == (text.size() < 200 ? text.size() : 200));
            for (std::size_t i = 0; i < length; ++i) require(result[i] == sanvel::lowerByCodePage(text[i]));
            break;
        }
        case 1: checkRepSub(args); break;
        case 2: checkedLength(GetPalata(args.text(0), &number), 30); break;
        case 3: require(std::strcmp(GetHBS(&number), number == 1 ? "+" : "-") == 0); break;
        case 4:
            checkedLength(GetBrigada(args.text(0), args.text(1), args.text(2), args.text(3), &number), 200);
            break;
        case 5:
        case 6: {
            const std::int32_t age = GetAge(args.text(0), args.text(1));
            require(age >= 0 && age <= 65535);
            const char* text = GetAgeStr(args.text(0), args.text(1));
            checkedLength(text, 3);
            require(std::string(text) == (age > 0 && age < 1000 ? std::to_string(age) : std::string()));
            break;
        }
        case 7: {
            const std::size_t length = checkedLength(GetFio(args.text(0)), 200);
            if (args.view(0).size() <= 4096)
                require(std::string(GetFio(args.text(0)), length) == sanvel::test::fioByRemovals(args.view(0)).substr(0, 200));
            break;
        }
        case 8: {
            const char* result = GetAlias(args.text(0), args.text(1));
            const bool aliasGiven = args.text(1) != nullptr && args.text(1)[0] != '\0';
            require(aliasGiven ? result == args.text(1) : (args.text(0) == nullptr || result == args.text(0)));
            break;
        }
    }
    args.requireUnchanged();
    return 0;
}
