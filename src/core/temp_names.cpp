#include "core/temp_names.h"

namespace zentile {

namespace {

constexpr std::size_t kDigits = 8;
constexpr wchar_t kHex[] = L"0123456789ABCDEF";

void AppendHex(std::wstring& out, std::uint32_t value)
{
    for (int shift = 28; shift >= 0; shift -= 4)
        out += kHex[(value >> shift) & 0xFu];
}

// Eight upper-case hexadecimal digits at the start of `text`.
std::optional<std::uint32_t> ParseHex(std::wstring_view text)
{
    if (text.size() < kDigits)
        return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < kDigits; ++i) {
        const wchar_t c = text[i];
        std::uint32_t digit = 0;
        if (c >= L'0' && c <= L'9')
            digit = static_cast<std::uint32_t>(c - L'0');
        else if (c >= L'A' && c <= L'F')
            digit = static_cast<std::uint32_t>(c - L'A' + 10);
        else
            return std::nullopt;
        value = (value << 4) | digit;
    }
    return value;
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

std::optional<std::uint32_t> TemporaryFileCreator(std::wstring_view name)
{
    constexpr std::size_t kLength =
        kTemporaryPrefix.size() + kDigits + 1 + kDigits + kTemporarySuffix.size();
    if (name.size() != kLength || name.substr(0, kTemporaryPrefix.size()) != kTemporaryPrefix ||
        name.substr(kLength - kTemporarySuffix.size()) != kTemporarySuffix)
        return std::nullopt;
    std::wstring_view rest = name.substr(kTemporaryPrefix.size());
    const auto process = ParseHex(rest);
    if (!process || rest[kDigits] != L'-' || !ParseHex(rest.substr(kDigits + 1)))
        return std::nullopt;
    return process;
}

bool IsRemovableLeftover(std::wstring_view name)
{
    return TemporaryFileCreator(name).has_value();
}

}  // namespace zentile
