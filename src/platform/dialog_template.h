// What the dialog layer reads from a dialog template before the dialog exists.
#pragma once
#include <windows.h>

#include <optional>

namespace zentile {

// The style word of the dialog template `templateId` of `module`, in either
// template form; nothing when the template cannot be found or read.
std::optional<DWORD> TemplateStyle(HMODULE module, UINT templateId);

}  // namespace zentile
