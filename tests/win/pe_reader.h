// Reading a built executable's bytes and its resources back, for the tests.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testing_pe {

std::vector<std::uint8_t> ReadFileBytes(const std::wstring& path);

std::wstring TestExeDirectory();
// Zentile.exe of the same build.
std::wstring BuiltZentileExe();

struct PeInfo {
    std::uint16_t machine = 0;
    std::uint16_t magic = 0;
    std::uint16_t subsystem = 0;
    std::uint16_t majorSubsystemVersion = 0;
    std::uint16_t minorSubsystemVersion = 0;
    std::uint16_t dllCharacteristics = 0;
    std::vector<std::string> importedDlls;
};
PeInfo ReadPe(const std::vector<std::uint8_t>& file);

// An extended dialog template, as the dialog manager reads it.
struct TemplateItem {
    std::uint32_t helpId, exStyle, style;
    std::int16_t x, y, cx, cy;
    std::int32_t id;
    std::wstring
        className;       // "#0x0080" style names for predefined ordinals: "Button", "Static", ...
    std::wstring title;  // "#<n>" for an ordinal
    std::uint16_t extraBytes;
};
struct DialogTemplate {
    std::uint16_t version, signature;
    std::uint32_t helpId, exStyle, style;
    std::int16_t x, y, cx, cy;
    std::wstring menu, windowClass, title;
    std::uint16_t pointSize, weight;
    std::uint8_t italic, charset;
    std::wstring typeface;
    std::vector<TemplateItem> items;
};
DialogTemplate ParseDialogTemplate(const std::uint8_t* data, std::size_t size);

// A resource of the module as raw bytes (empty when missing).
std::vector<std::uint8_t> ResourceBytes(HMODULE module, const wchar_t* type, const wchar_t* name,
                                        WORD language = MAKELANGID(LANG_ENGLISH,
                                                                   SUBLANG_ENGLISH_US));

}  // namespace testing_pe
