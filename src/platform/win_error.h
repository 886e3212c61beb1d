// Errors the user is told about, with the system's own reason.
#pragma once
#include <windows.h>

#include <exception>
#include <string>

namespace zentile {

// The system's message for a Win32 error code, without the trailing line break.
std::wstring SystemErrorText(DWORD code);

// An error whose wide text is meant for the error box as it stands. The wide
// text is all it carries: a narrow copy for what() would only be a second message.
class UserError : public std::exception {
public:
    explicit UserError(std::wstring text);
    const char* what() const noexcept override;
    const std::wstring& Text() const noexcept { return m_text; }

private:
    std::wstring m_text;
};

// A failed file operation: the path and the system's reason.
UserError FileError(const std::wstring& path, DWORD code);

}  // namespace zentile
