// A file's or a folder's security descriptor as the system gives it.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace zentile {

// The parts `what` of the security descriptor of `path`, in self-relative form;
// empty when they cannot be read.
std::vector<unsigned char> ReadSecurity(const std::wstring& path, SECURITY_INFORMATION what);

}  // namespace zentile
