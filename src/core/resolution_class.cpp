#include "core/resolution_class.h"

namespace zentile {

namespace {
constexpr std::int32_t kSeparateThreshold = 1920;
constexpr std::int32_t kCombinedThreshold = 3841;
}  // namespace

std::int32_t LargestWidth(std::int32_t screenWidth, std::span<const std::int32_t> modeWidths)
{
    std::int32_t largest = screenWidth;
    for (std::int32_t w : modeWidths) {
        if (w > largest)
            largest = w;
    }
    return largest;
}

bool IsFourK(std::int32_t screenWidth, std::span<const std::int32_t> modeWidths, bool combined)
{
    const std::int32_t threshold = combined ? kCombinedThreshold : kSeparateThreshold;
    return LargestWidth(screenWidth, modeWidths) > threshold;
}

ClassControls ControlsFor(bool fourK, bool combined)
{
    return ClassControls{
        fourK ? ClassBox::FourK : ClassBox::Fhd,
        combined ? ActionButton::Join : ActionButton::Resume,
    };
}

}  // namespace zentile
