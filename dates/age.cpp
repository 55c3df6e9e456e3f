#include "dates/age.h"

namespace sanvel {

namespace {

struct DateField {
    Position index;
    Count count;
};
constexpr DateField kYear{1, 4};
constexpr DateField kMonth{6, 2};
constexpr DateField kDay{9, 2};

inline std::optional<std::int32_t> readField(Bytes date, DateField field) noexcept {
    return readInteger(substring(date, field.index, field.count));
}

// The age from the compared fields, each already held in 16 bits.
std::uint16_t compareFields(std::uint16_t birthYear, std::uint16_t birthMonth, std::uint16_t birthDay,
                            std::uint16_t referenceYear, std::uint16_t referenceMonth,
                            std::uint16_t referenceDay) noexcept {
    if (birthYear == 0 || referenceYear == 0) return 0;
    // The one addition wraps at 16 bits: stored ages depend on it.
    if (referenceMonth < birthMonth || (referenceMonth == birthMonth && referenceDay < birthDay))
        birthYear = static_cast<std::uint16_t>(birthYear + 1);
    if (referenceYear <= birthYear) return 0;
    return static_cast<std::uint16_t>(referenceYear - birthYear);
}

// A field of plain digits, or -1 where one of its places is no digit. The
// caller has checked that the date reaches the end of the day field.
int digitsAt(Bytes date, DateField field) noexcept {
    int value = 0;
    const auto from = static_cast<std::size_t>(field.index - 1);
    for (std::size_t i = from; i < from + static_cast<std::size_t>(field.count); ++i) {
        const unsigned digit = static_cast<unsigned char>(date[i]) - static_cast<unsigned>('0');
        if (digit > 9) return -1;
        value = value * 10 + static_cast<int>(digit);
    }
    return value;
}

// The age when both dates have plain digits in all their fields (any
// separators); nothing otherwise, and the full rules decide.
std::optional<std::uint16_t> plainAge(Bytes birth, Bytes reference) noexcept {
    if (birth.size() < kDateFieldsLength || reference.size() < kDateFieldsLength) return std::nullopt;
    const int fields[6] = {digitsAt(birth, kYear),     digitsAt(birth, kMonth),     digitsAt(birth, kDay),
                           digitsAt(reference, kYear), digitsAt(reference, kMonth), digitsAt(reference, kDay)};
    for (int field : fields)
        if (field < 0) return std::nullopt;
    const auto f = [&](int i) { return static_cast<std::uint16_t>(fields[i]); };
    return compareFields(f(0), f(1), f(2), f(3), f(4), f(5));
}

}  // namespace

std::optional<std::uint16_t> ageInYears(Bytes birth, Bytes reference) noexcept {
    if (birth.empty() || reference.empty()) return 0;
    // Plain "YYYY?MM?DD" dates, nearly all of them, are read in one go.
    if (const auto plain = plainAge(birth, reference)) return plain;
    // Otherwise read in this order, all of them, before any is compared.
    const auto y1 = readField(birth, kYear);
    const auto y2 = readField(reference, kYear);
    const auto m1 = readField(birth, kMonth);
    const auto m2 = readField(reference, kMonth);
    const auto d1 = readField(birth, kDay);
    const auto d2 = readField(reference, kDay);
    if (!y1 || !y2 || !m1 || !m2 || !d1 || !d2) return std::nullopt;

    // Only the low 16 bits of each field take part, unsigned.
    const auto low16 = [](std::int32_t v) { return static_cast<std::uint16_t>(static_cast<std::uint32_t>(v) & 0xFFFFu); };
    std::uint16_t birthYear = low16(*y1);
    const std::uint16_t referenceYear = low16(*y2);
    const std::uint16_t birthMonth = low16(*m1), referenceMonth = low16(*m2);
    const std::uint16_t birthDay = low16(*d1), referenceDay = low16(*d2);

    return compareFields(birthYear, birthMonth, birthDay, referenceYear, referenceMonth, referenceDay);
}

std::int32_t age(Bytes birth, Bytes reference) noexcept {
    return ageInYears(birth, reference).value_or(0);
}

void ageText(Bytes birth, Bytes reference, ResultArea& out) noexcept {
    out.clear();
    const auto years = ageInYears(birth, reference);
    if (!years || *years == 0) return;
    // A cut number would be a wrong one: an age that does not fit is left out.
    const DecimalText digits(*years);
    if (digits.view().size() > out.capacity()) return;
    out.append(digits.view());
}

}  // namespace sanvel
