// Text conversions for the tests and the test tools: UTF-8 for logs and messages,
// and the system's own text for a Win32 error code.
#pragma once
#include <windows.h>

#include <string>
#include <string_view>

std::string Utf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view text);
// What FormatMessageW says for `code`, without its trailing line break and blanks;
// empty when the system has no text for it.
std::wstring SystemMessage(DWORD code);
