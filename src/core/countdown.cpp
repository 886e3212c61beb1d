#include "core/countdown.h"

#include "core/decimal.h"

namespace zentile {

std::wstring CountdownText(std::int32_t secondsLeft)
{
    return L"Count down " + DecimalText(secondsLeft) + L" Sec, then resume";
}

CountdownStep NextCountdownStep(std::int32_t secondsLeft)
{
    // Wraps like the 32-bit integer it is, rather than overflowing.
    const auto next = static_cast<std::int32_t>(static_cast<std::uint32_t>(secondsLeft) - 1u);
    return CountdownStep{next, CountdownText(next), next == 0};
}

}  // namespace zentile
