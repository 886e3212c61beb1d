// Errors the user is told about, with the system's own reason.
#pragma once
#include <windows.h>

#include <exception>
#include <string>

namespace zentile {

// The system's message for a Win32 error code, without the trailing line break.
std::wstring SystemErrorText(DWORD code);

// GetLastError of the call that just failed, or `fallback` where that call left
// no reason: a failure is never reported as ERROR_SUCCESS.
DWORD LastErrorOr(DWORD fallback);

// Whether `error` says that the disk is full.
bool IsDiskFull(DWORD error);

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

// A file that could not be rewritten: what a replacement of a file throws, and
// the layout rewrite's reads. Its text names the file and the system's reason;
// the code stays for a caller that tells the user in words of its own.
class RewriteError : public UserError {
public:
    RewriteError(const std::wstring& path, DWORD code);
    DWORD Code() const noexcept { return m_code; }

private:
    DWORD m_code;
};

}  // namespace zentile
