#include "platform/dialog_template.h"

#include <cstring>

namespace zentile {

std::optional<DWORD> TemplateStyle(HMODULE module, UINT templateId)
{
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(templateId), RT_DIALOG);
    if (found == nullptr)
        return std::nullopt;
    const DWORD size = ::SizeofResource(module, found);
    HGLOBAL loaded = ::LoadResource(module, found);
    const auto* bytes =
        static_cast<const unsigned char*>(loaded ? ::LockResource(loaded) : nullptr);
    if (bytes == nullptr || size < 16)
        return std::nullopt;
    // The extended form begins with version 1 and the signature 0xFFFF, then the
    // help identifier and the extended style; the plain form begins with the style.
    const bool extended = bytes[0] == 1 && bytes[1] == 0 && bytes[2] == 0xFF && bytes[3] == 0xFF;
    DWORD style = 0;
    std::memcpy(&style, bytes + (extended ? 12 : 0), sizeof(style));
    return style;
}

}  // namespace zentile
