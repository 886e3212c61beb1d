#include "core/wall_record.h"

#include "core/error_texts.h"

namespace zentile {

WallRecord::WallRecord(bool recordsJoined, std::wstring folder, ActionCaptions captions)
    : m_recordsJoined(recordsJoined), m_folder(std::move(folder)), m_captions(std::move(captions))
{
}

std::wstring WallRecord::Refusal(ReplaceObstacle obstacle, std::wstring_view reason) const
{
    if (obstacle == ReplaceObstacle::None)
        return {};
    return CannotRecordText(obstacle, m_folder, reason);
}

void WallRecord::Joined(const ComboWrite& write)
{
    if (write.recorded) {
        m_recordsJoined = true;
        m_untold.clear();
    } else {
        m_untold = NotRecordedText(WallChange::Joined, m_folder, write.reason,
                                   write.obstacle == ReplaceObstacle::FileInUse, m_recordsJoined,
                                   m_captions);
    }
}

std::wstring WallRecord::Separated(bool timedOut, const ComboWrite& write)
{
    m_untold.clear();
    if (write.recorded) {
        m_recordsJoined = false;
        return {};
    }
    return NotRecordedText(timedOut ? WallChange::SeparatedAtTimeout : WallChange::Separated,
                           m_folder, write.reason, write.obstacle == ReplaceObstacle::FileInUse,
                           m_recordsJoined, m_captions);
}

}  // namespace zentile
