// The confirmation's countdown: 15 seconds, one step a tick.
#pragma once
#include <cstdint>
#include <string>

namespace zentile {

inline constexpr std::int32_t kCountdownStart = 15;
inline constexpr unsigned kCountdownTimerId = 1;
inline constexpr unsigned kCountdownPeriodMs = 1000;

// "Count down %d Sec, then resume".
std::wstring CountdownText(std::int32_t secondsLeft);

struct CountdownStep {
    std::int32_t secondsLeft;  // the count after this tick
    std::wstring text;         // what the countdown line shows now
    bool expired;              // exactly zero: end the confirmation and separate again
};

// One tick: the count goes down by one. Only exactly zero ends it; the count
// never starts again, so a count below zero cannot come from a real run.
CountdownStep NextCountdownStep(std::int32_t secondsLeft);

}  // namespace zentile
