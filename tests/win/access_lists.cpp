#include "access_lists.h"

#include <windows.h>

#include <sddl.h>

#include <vector>

#include "core/ignore.h"
#include "platform/file_security.h"
#include "platform/handles.h"
#include "platform/scope_guard.h"

using namespace zentile;

std::wstring UserSid()
{
    HANDLE opened = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &opened))
        return L"";
    const UniqueHandle token(opened);
    DWORD needed = 0;
    Ignore(::GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &needed));
    std::vector<unsigned char> buffer(needed);
    wchar_t* text = nullptr;
    if (needed == 0 ||
        !::GetTokenInformation(token.Get(), TokenUser, buffer.data(), needed, &needed) ||
        !::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text))
        return L"";
    const ScopeGuard freeText([text] { Ignore(::LocalFree(text)); });
    return text;
}

std::wstring AccessList(const std::wstring& path)
{
    std::vector<unsigned char> sd = ReadSecurity(path, DACL_SECURITY_INFORMATION);
    if (sd.empty())
        return L"<unreadable>";
    wchar_t* text = nullptr;
    if (!::ConvertSecurityDescriptorToStringSecurityDescriptorW(
            sd.data(), SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr))
        return L"<unconvertible>";
    const ScopeGuard freeText([text] { Ignore(::LocalFree(text)); });
    return text;
}

bool SetAccessList(const std::wstring& path, const std::wstring& sddl)
{
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &sd,
                                                                nullptr))
        return false;
    const ScopeGuard freeSd([sd] { Ignore(::LocalFree(sd)); });
    return ::SetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, sd) != FALSE;
}
