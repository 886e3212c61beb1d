#include "platform/error_box.h"

#include "core/error_texts.h"
#include "core/ignore.h"
#include "platform/win_error.h"

#include <exception>
#include <new>
#include <string>

namespace zentile {

namespace {

std::wstring Widen(const char* text)
{
    std::wstring wide;
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (n > 1) {
        wide.resize(static_cast<std::size_t>(n));
        Ignore(::MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), n));
        wide.resize(static_cast<std::size_t>(n - 1));
    }
    return wide;
}

}  // namespace

void ShowErrorBox(HWND owner, const wchar_t* text) noexcept
{
    Ignore(::MessageBoxW(owner, text, kErrorBoxCaption, MB_OK | MB_ICONEXCLAMATION));
}

void ReportCurrentException(HWND owner) noexcept
{
    try {
        try {
            throw;
        } catch (const UserError& e) {
            ShowErrorBox(owner, e.Text().c_str());
        } catch (const std::bad_alloc&) {
            ShowErrorBox(owner, kOutOfMemoryText);
        } catch (const std::exception& e) {
            ShowErrorBox(owner, Widen(e.what()).c_str());
        } catch (...) {
            ShowErrorBox(owner, kUnknownErrorText);
        }
    } catch (...) {
        ShowErrorBox(owner, kUnknownErrorText);
    }
}

}  // namespace zentile
