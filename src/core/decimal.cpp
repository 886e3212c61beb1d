#include "core/decimal.h"

namespace zentile {

std::wstring DecimalText(std::int64_t value)
{
    // The magnitude is taken in unsigned arithmetic, so the most negative value has one too.
    std::uint64_t magnitude = static_cast<std::uint64_t>(value);
    if (value < 0)
        magnitude = 0u - magnitude;

    wchar_t digits[24];
    wchar_t* first = digits + sizeof(digits) / sizeof(digits[0]);
    do {
        *--first = static_cast<wchar_t>(L'0' + magnitude % 10u);
        magnitude /= 10u;
    } while (magnitude != 0u);
    if (value < 0)
        *--first = L'-';
    return std::wstring(first, digits + sizeof(digits) / sizeof(digits[0]));
}

}  // namespace zentile
