// Screenshots: a window that has painted itself, captured from the screen to a .bmp.
#include "driver_internal.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "uihook_protocol.h"

namespace uidriver {
namespace {

bool WriteBmp(const std::wstring& path, int width, int height, const std::vector<BYTE>& pixels)
{
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = height;  // positive: bottom-up rows, as GetDIBits delivered them
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    info.biSizeImage = static_cast<DWORD>(pixels.size());
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + info.biSizeImage;
    FILE* out = _wfopen(path.c_str(), L"wb");
    if (!out)
        return false;
    bool ok = fwrite(&file, sizeof file, 1, out) == 1 && fwrite(&info, sizeof info, 1, out) == 1 &&
              fwrite(pixels.data(), 1, pixels.size(), out) == pixels.size();
    ok = (fclose(out) == 0) && ok;
    return ok;
}

}  // namespace

bool WaitUntilPainted(HWND hwnd, DWORD timeoutMs, std::string* why)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const auto left = [&] {
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        return static_cast<DWORD>(std::max<long long>(ms.count(), 1));
    };
    std::string reason;
    // Each step is a state that comes later on a slow machine: it is asked for again until it
    // holds, the window is gone or the time is up.
    const auto until = [&](const char* what, const std::function<bool()>& holds) {
        const bool done = WaitUntil([&] { return !IsWindow(hwnd) || holds(); }, left(), 10);
        if (done && IsWindow(hwnd))
            return true;
        reason = !IsWindow(hwnd) ? std::string("the window is gone")
                                 : what + (reason.empty() ? std::string() : " (" + reason + ")");
        return false;
    };
    const auto answers = [&] {
        DWORD_PTR ignored = 0;
        return SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, left(), &ignored) != 0;
    };
    const auto repainted = [&] {
        reason.clear();
        try {
            const std::wstring done = std::wstring(L"1") + protocol::kRecordSep;
            return QueryInProcess(hwnd, protocol::kQueryRepaint, left()) == done;
        } catch (const std::runtime_error& e) {
            reason = e.what();
            return false;
        }
    };
    const bool painted = until("not visible", [&] { return IsWindowVisible(hwnd) != FALSE; }) &&
                         until("no answer to messages", answers) &&
                         until("no repaint", repainted) &&
                         until("no answer after the repaint", answers);
    if (!painted && why) {
        *why = "WaitUntilPainted: " + reason + " within " + std::to_string(timeoutMs) + " ms";
    }
    return painted;
}

bool SaveScreenshot(const RECT& r, const std::wstring& bmpPath)
{
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    if (width <= 0 || height <= 0)
        return false;
    HDC screen = GetDC(nullptr);
    if (!screen)
        return false;
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = memory ? CreateCompatibleBitmap(screen, width, height) : nullptr;
    bool ok = false;
    std::vector<BYTE> pixels;
    if (bitmap) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        ok = BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY | CAPTUREBLT) !=
             FALSE;
        (void)SelectObject(memory, old);
        if (ok) {
            BITMAPINFO bi{};
            bi.bmiHeader.biSize = sizeof bi.bmiHeader;
            bi.bmiHeader.biWidth = width;
            bi.bmiHeader.biHeight = height;
            bi.bmiHeader.biPlanes = 1;
            bi.bmiHeader.biBitCount = 24;
            bi.bmiHeader.biCompression = BI_RGB;
            const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
            pixels.resize(stride * static_cast<size_t>(height));
            ok = GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(), &bi,
                           DIB_RGB_COLORS) == height;
        }
    }
    if (bitmap)
        (void)DeleteObject(bitmap);
    if (memory)
        (void)DeleteDC(memory);
    (void)ReleaseDC(nullptr, screen);
    return ok && WriteBmp(bmpPath, width, height, pixels);
}

bool SaveScreenshot(HWND hwnd, const std::wstring& bmpPath)
{
    RECT r{};
    if (!GetWindowRect(hwnd, &r))
        return false;
    return SaveScreenshot(r, bmpPath);
}

}  // namespace uidriver
