// The one way the program drops a Win32 result on purpose.
#pragma once

namespace zentile {

// Marks a result that is deliberately not looked at: profile writes, timer and
// menu calls and the like, whose failure changes nothing the user could act on.
template <class T> constexpr void Ignore(T&&) noexcept {}

}  // namespace zentile
