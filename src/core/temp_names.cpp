#include "core/temp_names.h"

#include <algorithm>

namespace zentile {

namespace {

constexpr std::size_t kDigits = 8;
constexpr wchar_t kHex[] = L"0123456789ABCDEF";

void AppendHex(std::wstring& out, std::uint32_t value)
{
    for (int shift = 28; shift >= 0; shift -= 4)
        out += kHex[(value >> shift) & 0xFu];
}

// Eight upper-case hexadecimal digits, as AppendHex writes them.
bool IsHex(std::wstring_view text)
{
    return text.size() == kDigits && std::all_of(text.begin(), text.end(), [](wchar_t c) {
               return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F');
           });
}

}  // namespace

std::wstring TemporaryFileName(std::uint32_t processId, std::uint32_t sequence)
{
    std::wstring name(kTemporaryPrefix);
    AppendHex(name, processId);
    name += L'-';
    AppendHex(name, sequence);
    name += kTemporarySuffix;
    return name;
}

bool IsRemovableLeftover(std::wstring_view name)
{
    constexpr std::size_t kLength =
        kTemporaryPrefix.size() + kDigits + 1 + kDigits + kTemporarySuffix.size();
    if (name.size() != kLength || !name.starts_with(kTemporaryPrefix) ||
        !name.ends_with(kTemporarySuffix))
        return false;
    const std::wstring_view numbers = name.substr(kTemporaryPrefix.size(), kDigits + 1 + kDigits);
    return IsHex(numbers.substr(0, kDigits)) && numbers[kDigits] == L'-' &&
           IsHex(numbers.substr(kDigits + 1));
}

}  // namespace zentile
