#include "pe_reader.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "core/path.h"
#include "platform/handles.h"
#include "platform/module_path.h"

namespace testing_pe {

std::vector<std::uint8_t> ReadFileBytes(const std::wstring& path)
{
    const zentile::UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_READ,
                                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                   OPEN_EXISTING, 0, nullptr));
    if (!file)
        return {};
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[65536];
    DWORD got = 0;
    while (::ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    return bytes;
}

std::wstring TestExeDirectory()
{
    return zentile::RemoveFileSpec(zentile::ModuleFileName());
}

std::wstring BuiltZentileExe()
{
    // build/win/tests/win/win_tests.exe -> build/win/Zentile.exe
    return zentile::RemoveFileSpec(zentile::RemoveFileSpec(TestExeDirectory())) + L"\\Zentile.exe";
}

namespace {
template <class T> T At(const std::vector<std::uint8_t>& f, std::size_t offset)
{
    if (offset + sizeof(T) > f.size())
        throw std::runtime_error("truncated PE file");
    T value;
    std::memcpy(&value, f.data() + offset, sizeof(T));
    return value;
}
}  // namespace

PeInfo ReadPe(const std::vector<std::uint8_t>& f)
{
    PeInfo info;
    const auto pe = At<std::uint32_t>(f, 0x3C);
    if (At<std::uint32_t>(f, pe) != 0x00004550)
        throw std::runtime_error("no PE signature");
    const std::size_t coff = pe + 4;
    info.machine = At<std::uint16_t>(f, coff);
    const auto sections = At<std::uint16_t>(f, coff + 2);
    const auto optSize = At<std::uint16_t>(f, coff + 16);
    const std::size_t opt = coff + 20;
    info.magic = At<std::uint16_t>(f, opt);
    info.majorSubsystemVersion = At<std::uint16_t>(f, opt + 48);
    info.minorSubsystemVersion = At<std::uint16_t>(f, opt + 50);
    info.subsystem = At<std::uint16_t>(f, opt + 68);
    info.dllCharacteristics = At<std::uint16_t>(f, opt + 70);
    const auto importRva = At<std::uint32_t>(f, opt + 112 + 8);  // data directory 1

    const std::size_t sectionTable = opt + optSize;
    auto toOffset = [&](std::uint32_t rva) -> std::size_t {
        for (std::uint16_t i = 0; i < sections; ++i) {
            const std::size_t s = sectionTable + i * 40u;
            const auto vsize = At<std::uint32_t>(f, s + 8);
            const auto va = At<std::uint32_t>(f, s + 12);
            const auto raw = At<std::uint32_t>(f, s + 20);
            const auto rawSize = At<std::uint32_t>(f, s + 16);
            if (rva >= va && rva < va + std::max(vsize, rawSize))
                return raw + (rva - va);
        }
        throw std::runtime_error("RVA outside every section");
    };
    if (importRva != 0) {
        for (std::size_t d = toOffset(importRva);; d += 20) {
            const auto nameRva = At<std::uint32_t>(f, d + 12);
            if (nameRva == 0)
                break;
            std::size_t n = toOffset(nameRva);
            std::string name;
            while (n < f.size() && f[n] != 0)
                name += static_cast<char>(f[n++]);
            info.importedDlls.push_back(name);
        }
    }
    return info;
}

namespace {
struct Cursor {
    const std::uint8_t* p;
    const std::uint8_t* begin;
    const std::uint8_t* end;
    template <class T> T Get()
    {
        if (p + sizeof(T) > end)
            throw std::runtime_error("truncated dialog template");
        T v;
        std::memcpy(&v, p, sizeof(T));
        p += sizeof(T);
        return v;
    }
    void AlignTo(std::size_t n)
    {
        while ((p - begin) % n != 0)
            ++p;
    }
    std::wstring String()
    {
        std::wstring s;
        for (wchar_t c; (c = static_cast<wchar_t>(Get<std::uint16_t>())) != 0;)
            s += c;
        return s;
    }
    std::wstring StringOrOrdinal()
    {
        const auto first = Get<std::uint16_t>();
        if (first == 0xFFFF)
            return L"#" + std::to_wstring(Get<std::uint16_t>());
        if (first == 0)
            return L"";
        std::wstring s(1, static_cast<wchar_t>(first));
        s += String();
        return s;
    }
};

std::wstring PredefinedClass(const std::wstring& name)
{
    static const std::pair<const wchar_t*, const wchar_t*> names[] = {
        {L"#128", L"Button"},  {L"#129", L"Edit"},      {L"#130", L"Static"},
        {L"#131", L"ListBox"}, {L"#132", L"ScrollBar"}, {L"#133", L"ComboBox"}};
    for (auto [ordinal, cls] : names) {
        if (name == ordinal)
            return cls;
    }
    return name;
}
}  // namespace

DialogTemplate ParseDialogTemplate(const std::uint8_t* data, std::size_t size)
{
    Cursor c{data, data, data + size};
    DialogTemplate t{};
    t.version = c.Get<std::uint16_t>();
    t.signature = c.Get<std::uint16_t>();
    if (t.version != 1 || t.signature != 0xFFFF)
        throw std::runtime_error("not an extended dialog template");
    t.helpId = c.Get<std::uint32_t>();
    t.exStyle = c.Get<std::uint32_t>();
    t.style = c.Get<std::uint32_t>();
    const auto count = c.Get<std::uint16_t>();
    t.x = c.Get<std::int16_t>();
    t.y = c.Get<std::int16_t>();
    t.cx = c.Get<std::int16_t>();
    t.cy = c.Get<std::int16_t>();
    t.menu = c.StringOrOrdinal();
    t.windowClass = c.StringOrOrdinal();
    t.title = c.String();
    if (t.style & (DS_SETFONT | DS_SHELLFONT)) {
        t.pointSize = c.Get<std::uint16_t>();
        t.weight = c.Get<std::uint16_t>();
        t.italic = c.Get<std::uint8_t>();
        t.charset = c.Get<std::uint8_t>();
        t.typeface = c.String();
    }
    for (std::uint16_t i = 0; i < count; ++i) {
        c.AlignTo(4);
        TemplateItem item{};
        item.helpId = c.Get<std::uint32_t>();
        item.exStyle = c.Get<std::uint32_t>();
        item.style = c.Get<std::uint32_t>();
        item.x = c.Get<std::int16_t>();
        item.y = c.Get<std::int16_t>();
        item.cx = c.Get<std::int16_t>();
        item.cy = c.Get<std::int16_t>();
        item.id = c.Get<std::int32_t>();
        item.className = PredefinedClass(c.StringOrOrdinal());
        item.title = c.StringOrOrdinal();
        item.extraBytes = c.Get<std::uint16_t>();
        c.p += item.extraBytes;
        t.items.push_back(item);
    }
    return t;
}

std::vector<std::uint8_t> ResourceBytes(HMODULE module, const wchar_t* type, const wchar_t* name,
                                        WORD language)
{
    HRSRC r = ::FindResourceExW(module, type, name, language);
    if (r == nullptr)
        return {};
    HGLOBAL g = ::LoadResource(module, r);
    const auto* p = static_cast<const std::uint8_t*>(::LockResource(g));
    const DWORD size = ::SizeofResource(module, r);
    if (p == nullptr)
        return {};
    return std::vector<std::uint8_t>(p, p + size);
}

}  // namespace testing_pe
