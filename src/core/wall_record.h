// The state of the wall as info.ini records it (Combo) during one run: when an
// action is refused because its outcome could not be recorded, and what the user
// is told when a write of it fails after all.
#pragma once
#include <string>
#include <string_view>

#include "core/error_texts.h"
#include "core/replace_obstacle.h"

namespace zentile {

// How a write of Combo ended.
struct ComboWrite {
    bool recorded = true;
    std::wstring reason;  // the system's text, when it was not recorded
    // What the error code and the file's state establish about the cause.
    ReplaceObstacle obstacle = ReplaceObstacle::None;
};

class WallRecord {
public:
    WallRecord() = default;
    // `recordsJoined`: what start-up read from info.ini in `folder`; `captions`:
    // the action buttons as the main dialog shows them.
    WallRecord(bool recordsJoined, std::wstring folder, ActionCaptions captions);

    // What the file records now: what start-up read, changed only by the writes
    // that succeeded, since a failed one leaves the file as it was. The next
    // start shows "Resume" exactly when this is true.
    bool RecordsJoined() const noexcept { return m_recordsJoined; }

    // Before "2X2" or "Resume" starts anything: the error box that refuses it
    // because the preparation of its record met `obstacle` (`reason` is the
    // system's text for its error), or empty when the action may start.
    std::wstring Refusal(ReplaceObstacle obstacle, std::wstring_view reason) const;

    // "2X2" started the join and wrote Combo. A failure is told only once the
    // confirmation has ended, so that its box takes no time from the countdown.
    void Joined(const ComboWrite& write);

    // The separation was started, by "Resume" or because the countdown ran out,
    // and Combo was written. Returns the box to show at once, or empty. What is
    // left untold of the join goes: the file and the monitors agree again, or
    // this box says where they do not.
    std::wstring Separated(bool timedOut, const ComboWrite& write);

    // The box to show once the confirmation has ended, or empty.
    const std::wstring& AfterConfirmation() const noexcept { return m_untold; }

private:
    bool m_recordsJoined = false;
    std::wstring m_folder;
    ActionCaptions m_captions;
    std::wstring m_untold;
};

}  // namespace zentile
