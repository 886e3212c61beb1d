// Whole numbers as the user reads them, without the C library's formatted output.
#pragma once
#include <cstdint>
#include <string>

namespace zentile {

// Base ten, a minus sign for negative values and no leading zeros: "-1", "0", "4294967295".
std::wstring DecimalText(std::int64_t value);

}  // namespace zentile
