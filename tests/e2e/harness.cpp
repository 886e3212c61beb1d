#include "harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

namespace e2e {

std::string Narrow(std::wstring_view text)
{
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                        nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                          nullptr, nullptr);
    return out;
}

namespace {
std::wstring Widen(std::string_view text)
{
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                        nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

std::wstring TempRoot()
{
    wchar_t base[MAX_PATH + 1] = {};
    ::GetTempPathW(MAX_PATH, base);
    std::wstring root(base);
    if (!root.empty() && root.back() == L'\\')
        root.pop_back();
    return root;
}

std::wstring UniqueDir(std::wstring_view name)
{
    static unsigned counter = 0;
    for (;;) {
        std::wstring path = TempRoot() + L"\\" + std::wstring(name) + L" " +
                            std::to_wstring(::GetCurrentProcessId()) + L"-" +
                            std::to_wstring(++counter);
        if (::CreateDirectoryW(path.c_str(), nullptr))
            return path;
        if (::GetLastError() != ERROR_ALREADY_EXISTS)
            throw std::runtime_error("cannot create " + Narrow(path));
    }
}

void RemoveTree(const std::wstring& dir)
{
    WIN32_FIND_DATAW data;
    HANDLE find = ::FindFirstFileW((dir + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring n = data.cFileName;
            if (n == L"." || n == L"..")
                continue;
            const std::wstring p = dir + L"\\" + n;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(p);
            } else {
                ::SetFileAttributesW(p.c_str(), FILE_ATTRIBUTE_NORMAL);
                ::DeleteFileW(p.c_str());
            }
        } while (::FindNextFileW(find, &data));
        ::FindClose(find);
    }
    ::RemoveDirectoryW(dir.c_str());
}

std::optional<std::string> ReadBytes(const std::wstring& path)
{
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::string bytes;
    char buffer[65536];
    DWORD got = 0;
    while (::ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    ::CloseHandle(h);
    return bytes;
}

std::wstring Caption(HWND hwnd)
{
    return uidriver::WindowText(hwnd);
}

bool IsDialog(HWND hwnd)
{
    return uidriver::ClassName(hwnd) == L"#32770" && ::IsWindowVisible(hwnd);
}
}  // namespace

std::wstring FromUnixPath(const std::string& unix)
{
    std::wstring path = L"Z:" + Widen(unix);
    for (wchar_t& c : path) {
        if (c == L'/')
            c = L'\\';
    }
    return path;
}

std::wstring EnvPath(const char* variable)
{
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0')
        throw std::runtime_error(std::string(variable) + " is not set");
    return FromUnixPath(value);
}

std::wstring ArtifactsDir()
{
    const char* value = std::getenv("ZENTILE_ARTIFACTS");
    if (value == nullptr || *value == '\0')
        return {};
    const std::wstring dir = FromUnixPath(value);
    ::CreateDirectoryW(dir.c_str(), nullptr);
    return dir;
}

ProgramDir::ProgramDir(std::wstring_view name) : m_path(UniqueDir(name))
{
    CopyIn(EnvPath("ZENTILE_EXE"), L"Zentile.exe");
    const std::wstring doubles = EnvPath("ZENTILE_DOUBLES");
    CopyIn(doubles + L"\\Gridweld.exe", L"Gridweld.exe");
    CopyIn(doubles + L"\\Modeswap.exe", L"Modeswap.exe");
}

ProgramDir::~ProgramDir()
{
    RemoveTree(m_path);
}

std::wstring ProgramDir::File(std::wstring_view name) const
{
    return m_path + L"\\" + std::wstring(name);
}

void ProgramDir::Write(std::wstring_view name, std::string_view bytes) const
{
    HANDLE h = ::CreateFileW(File(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot write " + Narrow(File(name)));
    DWORD written = 0;
    ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(h);
}

std::optional<std::string> ProgramDir::Read(std::wstring_view name) const
{
    return ReadBytes(File(name));
}

bool ProgramDir::Exists(std::wstring_view name) const
{
    return ::GetFileAttributesW(File(name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void ProgramDir::CopyIn(const std::wstring& source, std::wstring_view name) const
{
    if (!::CopyFileW(source.c_str(), File(name).c_str(), FALSE))
        throw std::runtime_error("cannot copy " + Narrow(source));
}

std::vector<std::wstring> ProgramDir::Names() const
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = ::FindFirstFileW((m_path + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring n = data.cFileName;
        if (n != L"." && n != L"..")
            names.push_back(n);
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
    return names;
}

namespace {
std::vector<std::vector<std::wstring>> LogLines(const ProgramDir& dir)
{
    std::vector<std::vector<std::wstring>> lines;
    const auto bytes = dir.Read(L"tools.log");
    if (!bytes)
        return lines;
    const std::wstring text = Widen(*bytes);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(L"\r\n", start);
        if (end == std::wstring::npos)
            break;  // a line still being written
        std::vector<std::wstring> fields;
        std::size_t f = start;
        for (;;) {
            const std::size_t tab = text.find(L'\t', f);
            if (tab == std::wstring::npos || tab > end) {
                fields.push_back(text.substr(f, end - f));
                break;
            }
            fields.push_back(text.substr(f, tab - f));
            f = tab + 1;
        }
        lines.push_back(fields);
        start = end + 2;
    }
    return lines;
}
}  // namespace

std::vector<ToolRun> ProgramDir::Runs() const
{
    std::vector<ToolRun> runs;
    for (const auto& fields : LogLines(*this)) {
        if (fields.size() == 4)
            runs.push_back({fields[0], fields[1], fields[2], fields[3], std::chrono::steady_clock::now()});
    }
    return runs;
}

int ProgramDir::Finished() const
{
    int n = 0;
    for (const auto& fields : LogLines(*this)) {
        if (fields.size() == 2 && fields[1] == L"#done")
            ++n;
    }
    return n;
}

std::vector<ToolRun> ProgramDir::WaitForRuns(std::size_t count, DWORD timeoutMs) const
{
    std::vector<ToolRun> runs;
    uidriver::WaitUntil([&] {
        runs = Runs();
        return runs.size() >= count;
    }, timeoutMs, 25);
    return runs;
}

Zentile::Zentile(const ProgramDir& dir, const std::wstring& args, const Environment& env)
    : m_cwd(UniqueDir(L"elsewhere")), m_ownCwd(true)
{
    Start(dir, args, env);
}

Zentile::Zentile(const ProgramDir& dir, const StartIn& cwd, const Environment& env)
    : m_cwd(cwd.cwd), m_ownCwd(false)
{
    Start(dir, L"", env);
}

void Zentile::Start(const ProgramDir& dir, const std::wstring& args, const Environment& env)
{
    for (const auto& [name, value] : env)
        ::SetEnvironmentVariableW(name.c_str(), value.c_str());
    // Started from another current directory: it must find its own.
    m_process = uidriver::Process::Start(dir.File(L"Zentile.exe"), args, m_cwd);
    for (const auto& [name, value] : env)
        ::SetEnvironmentVariableW(name.c_str(), nullptr);
}

Zentile::~Zentile()
{
    if (Running())
        m_process.Kill();
    if (m_ownCwd)
        RemoveTree(m_cwd);
}

HWND Zentile::Main(DWORD timeoutMs) const
{
    return uidriver::WaitForWindow(Id(), [](HWND w) {
        return IsDialog(w) && ::GetWindow(w, GW_OWNER) == nullptr && Caption(w).empty();
    }, timeoutMs);
}

HWND Zentile::WaitForConfirmation(DWORD timeoutMs) const
{
    return uidriver::WaitForWindow(Id(), [](HWND w) {
        return IsDialog(w) && ::GetWindow(w, GW_OWNER) != nullptr && Caption(w).empty();
    }, timeoutMs);
}

HWND Zentile::WaitForDialog(std::wstring_view caption, DWORD timeoutMs) const
{
    const std::wstring want(caption);
    return uidriver::WaitForWindow(Id(), [&want](HWND w) {
        return IsDialog(w) && Caption(w) == want;
    }, timeoutMs);
}

bool Zentile::HasWindowWithCaption(std::wstring_view caption) const
{
    for (HWND w : uidriver::TopLevelWindows(Id(), true)) {
        if (Caption(w) == caption)
            return true;
    }
    return false;
}

bool Zentile::WaitForExit(DWORD timeoutMs) const
{
    return m_process.WaitForExit(timeoutMs);
}

bool Zentile::Running() const
{
    return !m_process.ExitCode().has_value();
}

std::wstring StaticText(HWND dialog)
{
    std::wstring text;
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (uidriver::ClassName(child) == L"Static") {
            const std::wstring t = uidriver::WindowText(child);
            if (!t.empty())
                text += (text.empty() ? L"" : L"\n") + t;
        }
    }
    return text;
}

void Screenshot(HWND hwnd, std::wstring_view name)
{
    const std::wstring dir = ArtifactsDir();
    if (dir.empty())
        return;
    ::Sleep(300);  // let the frame and controls finish painting
    EXPECT_TRUE(uidriver::SaveScreenshot(hwnd, dir + L"\\" + std::wstring(name) + L".bmp"));
}

}  // namespace e2e
