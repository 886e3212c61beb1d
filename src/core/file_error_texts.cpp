#include "core/file_error_texts.h"

namespace zentile {

namespace {

constexpr std::wstring_view kParagraph = L"\r\n\r\n";

// "info.ini in <folder>": the file and where it is, as every text names them.
std::wstring SettingsFileIn(std::wstring_view folder)
{
    return L"info.ini in " + std::wstring(folder);
}

std::wstring_view Remedy(ReplaceObstacle obstacle)
{
    switch (obstacle) {
    case ReplaceObstacle::FolderRefusesNewFiles:
        return L"Zentile records it by putting a new copy of info.ini in its place, and this "
               L"account may not create files in that folder. Put Zentile, with its layout "
               L"files, in a folder that this account may write.";
    case ReplaceObstacle::FileIsAFolder:
        return L"A folder has the name info.ini. Rename or remove that folder.";
    case ReplaceObstacle::FileInUse:
        return L"Another program holds info.ini open. Close that program.";
    case ReplaceObstacle::FileNotWritable:
    case ReplaceObstacle::None:
        break;
    }
    return L"Make info.ini writable: clear its read-only attribute, or give this account the "
           L"right to change it.";
}

std::wstring_view WhatWasDone(WallChange change)
{
    switch (change) {
    case WallChange::Joined:
        return L"The monitors were joined";
    case WallChange::Separated:
        break;
    case WallChange::SeparatedAtTimeout:
        return L"The joined picture was not confirmed in time, so the monitors were separated "
               L"again";
    }
    return L"The monitors were separated";
}

}  // namespace

std::wstring RewriteErrorText(std::wstring_view path, std::wstring_view reason)
{
    std::wstring text = L"An error occurred while rewriting ";
    text.append(path).append(L".").append(kParagraph).append(reason);
    return text;
}

std::wstring CannotRecordText(ReplaceObstacle obstacle, std::wstring_view folder,
                              std::wstring_view reason)
{
    std::wstring text = L"Zentile cannot record the state of the monitors in ";
    text.append(SettingsFileIn(folder)).append(L".").append(kParagraph).append(reason);
    text.append(kParagraph).append(Remedy(obstacle)).append(L" Then start Zentile again.");
    text.append(kParagraph).append(L"Nothing was started.");
    return text;
}

std::wstring NotRecordedText(WallChange change, std::wstring_view folder, std::wstring_view reason,
                             bool recordsJoined)
{
    const bool wallJoined = change == WallChange::Joined;
    std::wstring text(WhatWasDone(change));
    text.append(L", but this could not be recorded in ").append(SettingsFileIn(folder));
    text.append(L".").append(kParagraph).append(reason).append(kParagraph);
    text.append(L"The next start of Zentile will show \"");
    text.append(recordsJoined ? kResumeButton : kJoinButton).append(L"\"");
    // The button follows the file, not the monitors.
    if (recordsJoined != wallJoined)
        text.append(recordsJoined ? L", as if the monitors were still joined"
                                  : L", as if the monitors were separate");
    text.append(L".");
    return text;
}

}  // namespace zentile
