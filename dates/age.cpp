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

}  // namespace

std::optional<std::uint16_t> ageInYears(Bytes birth, Bytes reference) noexcept {
    if (birth.empty() || reference.empty()) return 0;
    // Read in this order, all of them, before any is compared.
    const auto read = [](Bytes date, DateField field) { return readInteger(substring(date, field.index, field.count)); };
    const auto y1 = read(birth, kYear);
    const auto y2 = read(reference, kYear);
    const auto m1 = read(birth, kMonth);
    const auto m2 = read(reference, kMonth);
    const auto d1 = read(birth, kDay);
    const auto d2 = read(reference, kDay);
    if (!y1 || !y2 || !m1 || !m2 || !d1 || !d2) return std::nullopt;

    // Only the low 16 bits of each field take part, unsigned, and the one
    // addition wraps at 16 bits: stored ages depend on it.
    const auto low16 = [](std::int32_t v) { return static_cast<std::uint16_t>(static_cast<std::uint32_t>(v) & 0xFFFFu); };
    std::uint16_t birthYear = low16(*y1);
    const std::uint16_t referenceYear = low16(*y2);
    const std::uint16_t birthMonth = low16(*m1), referenceMonth = low16(*m2);
    const std::uint16_t birthDay = low16(*d1), referenceDay = low16(*d2);

    if (birthYear == 0 || referenceYear == 0) return 0;
    if (referenceMonth < birthMonth || (referenceMonth == birthMonth && referenceDay < birthDay))
        birthYear = static_cast<std::uint16_t>(birthYear + 1);
    if (referenceYear <= birthYear) return 0;
    return static_cast<std::uint16_t>(referenceYear - birthYear);
}

std::int32_t age(Bytes birth, Bytes reference) noexcept {
    return ageInYears(birth, reference).value_or(0);
}

void ageText(Bytes birth, Bytes reference, ResultArea& out) noexcept {
    out.clear();
    const auto years = ageInYears(birth, reference);
    if (!years || *years == 0) return;
    const DecimalText digits(*years);
    if (digits.view().size() > out.capacity()) return;
    out.append(digits.view());
}

}  // namespace sanvel
