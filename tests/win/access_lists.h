// Access lists of test files and folders in their text form (SDDL), and the
// running user that they name.
#pragma once
#include <string>

// The running user's security identifier in its text form; empty when unknown.
std::wstring UserSid();

// The access list of `path` in its text form, or a placeholder in angle brackets.
std::wstring AccessList(const std::wstring& path);

// Gives `path` the access list `sddl`; false when it cannot.
bool SetAccessList(const std::wstring& path, const std::wstring& sddl);
