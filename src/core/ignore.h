// The one way the program drops a result on purpose, in the core and on the Win32 side alike.
#pragma once

namespace zentile {

// Marks a result that is deliberately not looked at: profile writes, timer and
// menu calls and the like, whose failure changes nothing the user could act on,
// and results that cannot report a failure where they are used.
template <class T> constexpr void Ignore(T&&) noexcept {}

}  // namespace zentile
