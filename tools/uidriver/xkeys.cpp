// The X server's own keyboard, under Wine: a key held as a person holds it.
#include "driver_internal.h"

#include <atomic>
#include <memory>

#include "under_wine.h"

namespace uidriver {
namespace {

// The Unix name of a file of the prefix, from Wine's own kernel32.
std::string UnixPath(const std::wstring& path)
{
    using Convert = char*(__cdecl*)(const wchar_t*);
    const auto convert = reinterpret_cast<Convert>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (convert == nullptr)
        Throw("HeldXKey: no wine_get_unix_file_name: not under Wine");
    char* unix = convert(path.c_str());
    if (unix == nullptr)
        Throw("HeldXKey: no Unix name for " + Utf8(path));
    std::string result(unix);
    HeapFree(GetProcessHeap(), 0, unix);
    return result;
}

// `text` in single quotes for /bin/sh.
std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

// The folder where the shell leaves its marks: "down" once the key is down, "up" once it has
// let go of it, which it does once the driver leaves "release".
struct HeldXKey::Files {
    Files()
    {
        static std::atomic<unsigned> count{0};
        wchar_t temp[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH + 1, temp);
        folder = std::wstring(temp) + L"held key " + std::to_wstring(GetCurrentProcessId()) + L"-" +
                 std::to_wstring(++count);
        if (!CreateDirectoryW(folder.c_str(), nullptr))
            ThrowWin32("CreateDirectoryW(held key)");
    }
    ~Files()
    {
        for (const wchar_t* name : {L"down", L"release", L"up"})
            DeleteFileW(File(name).c_str());
        RemoveDirectoryW(folder.c_str());
    }
    std::wstring File(const wchar_t* name) const { return folder + L"\\" + name; }
    bool Exists(const wchar_t* name) const
    {
        return GetFileAttributesW(File(name).c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    std::wstring folder;
};

HeldXKey::HeldXKey(const std::string& keysym, DWORD timeoutMs)
    : m_files(std::make_unique<Files>()), m_timeoutMs(timeoutMs)
{
    if (!UnderWine())
        Throw("HeldXKey: the X server's keyboard is only there under Wine");
    wchar_t display[256] = {};
    if (GetEnvironmentVariableW(L"DISPLAY", display, 256) == 0)
        Throw("HeldXKey: DISPLAY is not set");
    const std::string down = Quoted(UnixPath(m_files->File(L"down")));
    const std::string release = Quoted(UnixPath(m_files->File(L"release")));
    const std::string up = Quoted(UnixPath(m_files->File(L"up")));
    const std::string key = Quoted(keysym);
    // A press every 30 ms and no release, as the X server's autorepeat gives a held key, until
    // the release, or until the X server has gone. A Unix program started by Wine gets no
    // process handle, so the files tell where it is.
    const std::string script = "export DISPLAY=" + Quoted(Utf8(display)) + "; xdotool keydown " +
                               key + " && touch " + down + "; while [ ! -e " + release +
                               " ]; do sleep 0.03; xdotool keydown " + key +
                               " || break; done; xdotool keyup " + key + "; touch " + up;
    // The single quotes are the shell's; Wine hands a Unix program its arguments split as a
    // Windows command line, so the script goes in double quotes there.
    std::wstring command = L"/bin/sh -c \"" + FromUtf8(script) + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi))
        ThrowWin32("CreateProcessW(/bin/sh)");
    if (pi.hProcess != nullptr)
        CloseHandle(pi.hProcess);
    if (pi.hThread != nullptr)
        CloseHandle(pi.hThread);
    if (!WaitUntil([&] { return m_files->Exists(L"down"); }, timeoutMs))
        Throw("HeldXKey: xdotool did not press " + keysym);
}

void HeldXKey::Release()
{
    if (m_released)
        return;
    m_released = true;
    const HANDLE release = CreateFileW(m_files->File(L"release").c_str(), GENERIC_WRITE, 0, nullptr,
                                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (release == INVALID_HANDLE_VALUE)
        ThrowWin32("CreateFileW(release)");
    CloseHandle(release);
    if (!WaitUntil([&] { return m_files->Exists(L"up"); }, m_timeoutMs))
        Throw("HeldXKey: xdotool did not let go of the key");
}

HeldXKey::~HeldXKey()
{
    try {
        Release();
    } catch (const std::exception&) {
        // Nothing more to do: the X server ends with the test run.
    }
}

}  // namespace uidriver
