// The texts of the program's error boxes, every one of them: a command that
// cannot start, a layout rewrite that failed, a state of the wall that info.ini
// cannot record or did not record, and what the platform cannot find. `reason`
// is always the system's own text for the error.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/replace_obstacle.h"

namespace zentile {

// The caption of every error box.
inline constexpr wchar_t kErrorBoxCaption[] = L"Zentile";

// Shown when an error box's own text could not be made: constants, so that
// showing them needs no memory.
inline constexpr wchar_t kOutOfMemoryText[] = L"Out of memory.";
inline constexpr wchar_t kUnknownErrorText[] = L"An unknown error occurred.";

// The executable's own path is longer than the system allows any path to be.
inline constexpr wchar_t kOwnPathTooLongText[] = L"Zentile's own path is too long.";

// The executable's own path, or the system directory (where the command
// interpreter lives), could not be found, and the reason.
std::wstring NoOwnPathText(std::wstring_view reason);
std::wstring NoSystemDirectoryText(std::wstring_view reason);

// What stands for the system's reason when it has no text for `code`.
std::wstring UnknownSystemErrorText(std::uint32_t code);

// The captions of the main dialog's two action buttons, which the texts name as
// the dialog shows them.
struct ActionCaptions {
    std::wstring join;
    std::wstring resume;
};

// A command that is not started because `file` is missing: a tool, looked for in
// `programDir` and on the search path, or a layout file, looked for in
// `programDir` only.
std::wstring NotFoundText(std::wstring_view file, bool layoutFile, std::wstring_view programDir);

// The command interpreter `interpreter` could not be started with `parameters`
// in `programDir`, and the reason.
std::wstring CannotStartText(std::wstring_view interpreter, std::wstring_view parameters,
                             std::wstring_view programDir, std::wstring_view reason);

// "An error occurred while rewriting <path>." and the reason.
std::wstring RewriteErrorText(std::wstring_view path, std::wstring_view reason);

// The refusal before "2X2" or "Resume" starts anything: info.ini in `folder`
// cannot record the outcome, the reason, what the user can do about `obstacle`
// where its error code establishes the cause, and that nothing was started.
std::wstring CannotRecordText(ReplaceObstacle obstacle, std::wstring_view folder,
                              std::wstring_view reason);

// What Zentile started for the monitors when its write of Combo failed.
enum class WallChange {
    Joined,              // "2X2"
    Separated,           // "Resume"
    SeparatedAtTimeout,  // the countdown ran out
};

// What was started but could not be recorded in info.ini in `folder`, the reason,
// that another program had the file open when `fileInUse` (which the file's own
// state established), and the button that the next start shows: the resume
// button when `recordsJoined`, which is what the file still records, else the
// join button.
std::wstring NotRecordedText(WallChange change, std::wstring_view folder, std::wstring_view reason,
                             bool fileInUse, bool recordsJoined, const ActionCaptions& captions);

}  // namespace zentile
