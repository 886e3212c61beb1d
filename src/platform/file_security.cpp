#include "platform/file_security.h"

#include "core/ignore.h"

namespace zentile {

std::vector<unsigned char> ReadSecurity(const std::wstring& path, SECURITY_INFORMATION what)
{
    DWORD needed = 0;
    Ignore(::GetFileSecurityW(path.c_str(), what, nullptr, 0, &needed));
    std::vector<unsigned char> descriptor(needed);
    if (needed == 0 || !::GetFileSecurityW(path.c_str(), what, descriptor.data(), needed, &needed))
        descriptor.clear();
    return descriptor;
}

}  // namespace zentile
