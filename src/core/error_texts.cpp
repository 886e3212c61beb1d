#include "core/error_texts.h"

#include <initializer_list>

#include "core/decimal.h"

namespace zentile {

namespace {

constexpr std::wstring_view kParagraph = L"\r\n\r\n";

std::wstring Concat(std::initializer_list<std::wstring_view> parts)
{
    std::wstring text;
    for (std::wstring_view part : parts)
        text += part;
    return text;
}

// What the user can do about `obstacle`, for the causes that its error code
// establishes; empty for any other, whose reason says all that is known.
std::wstring_view Remedy(ReplaceObstacle obstacle)
{
    switch (obstacle) {
    case ReplaceObstacle::FolderRefusesNewFiles:
        return L"This account may not create files in that folder, and Zentile records the state "
               L"in a new copy of info.ini. Put Zentile, with its layout files, in a folder that "
               L"this account may write.";
    case ReplaceObstacle::FileIsAFolder:
        return L"A folder has the name info.ini. Rename or remove that folder.";
    case ReplaceObstacle::FileInUse:
        return L"Another program has info.ini open: a viewer or editor, a virus scanner, or a "
               L"backup or sync program. Close it or wait a moment.";
    case ReplaceObstacle::FileReadOnly:
        return L"info.ini is read-only. Clear its read-only attribute.";
    case ReplaceObstacle::FileNotWritable:
        return L"This account may not change info.ini. Give it the right to change that file.";
    case ReplaceObstacle::FileNotDeletable:
        return L"This account may change info.ini but not delete it, and Zentile records the "
               L"state in a new copy that takes its place. Give this account the right to delete "
               L"info.ini.";
    case ReplaceObstacle::DiskFull:
        return L"The disk that holds info.ini is full. Free some space on it.";
    case ReplaceObstacle::Unexplained:
    case ReplaceObstacle::None:
        break;
    }
    return {};
}

std::wstring_view WhatWasDone(WallChange change)
{
    switch (change) {
    case WallChange::Joined:
        return L"Zentile started the join of the monitors";
    case WallChange::Separated:
        break;
    case WallChange::SeparatedAtTimeout:
        return L"The joined picture was not confirmed in time, so Zentile started the separation "
               L"of the monitors";
    }
    return L"Zentile started the separation of the monitors";
}

}  // namespace

std::wstring NoOwnPathText(std::wstring_view reason)
{
    return Concat({L"Zentile could not find its own path.", kParagraph, reason});
}

std::wstring NoSystemDirectoryText(std::wstring_view reason)
{
    return Concat({L"Zentile could not find the system directory.", kParagraph, reason});
}

std::wstring UnknownSystemErrorText(std::uint32_t code)
{
    return Concat({L"System error ", DecimalText(code), L"."});
}

std::wstring NotFoundText(std::wstring_view file, bool layoutFile, std::wstring_view programDir)
{
    return Concat({L"Zentile could not find ", layoutFile ? L"the layout file " : L"", file,
                   L" in ", programDir, layoutFile ? L"." : L" or on the search path."});
}

std::wstring CannotStartText(std::wstring_view interpreter, std::wstring_view parameters,
                             std::wstring_view programDir, std::wstring_view reason)
{
    return Concat({L"Zentile could not start ", interpreter, L" ", parameters, L"\r\nin ",
                   programDir, L".", kParagraph, reason});
}

std::wstring RewriteErrorText(std::wstring_view path, std::wstring_view reason)
{
    return Concat({L"An error occurred while rewriting ", path, L".", kParagraph, reason});
}

std::wstring CannotRecordText(ReplaceObstacle obstacle, std::wstring_view folder,
                              std::wstring_view reason)
{
    const std::wstring_view remedy = Remedy(obstacle);
    return Concat({L"Zentile cannot record the state of the monitors in info.ini in ", folder, L".",
                   kParagraph, reason, kParagraph, remedy,
                   remedy.empty() ? L"" : L" Then start Zentile again.",
                   remedy.empty() ? L"" : kParagraph, L"Nothing was started."});
}

std::wstring NotRecordedText(WallChange change, std::wstring_view folder, std::wstring_view reason,
                             bool fileInUse, bool recordsJoined, const ActionCaptions& captions)
{
    // The button follows the file, not the monitors: what the tool made of its
    // command only the tool knows.
    const bool wallJoined = change == WallChange::Joined;
    std::wstring_view unlike;
    if (recordsJoined != wallJoined)
        unlike = recordsJoined ? L", as if the monitors were still joined"
                               : L", as if the monitors were separate";
    return Concat({WhatWasDone(change), L", but this could not be recorded in info.ini in ", folder,
                   L".", kParagraph, reason, kParagraph,
                   fileInUse ? L"Another program had info.ini open: a viewer or editor, a virus "
                               L"scanner, or a backup or sync program."
                             : L"",
                   fileInUse ? kParagraph : L"", L"The next start of Zentile will show \"",
                   recordsJoined ? captions.resume : captions.join, L"\"", unlike, L"."});
}

}  // namespace zentile
