// Reads the built Zentile.exe back through Win32: image flags, imports,
// dialog templates, the string, the icon group, the version block and the manifest.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <string>

#include "pe_reader.h"
#include "platform/handles.h"
#include "ui/resource.h"

using namespace testing_pe;

namespace {

// Packs to 0x0409: sublanguage 1 shifted left by ten bits, plus primary language 9. The same value
// appears in the version block, as the first half of the 040904B0 key and as the first translation
// word.
constexpr WORD kUsEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

// Loads the executable once for the whole suite and lets its tests share one module handle. The
// tests only read through that handle, so they can run in any order.
class BuiltExe : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // These flags map the file for resource lookups without running its entry point or
        // resolving its imports. The result serves the resource functions only and is not a module
        // whose code can be called. Failure is not checked here; SetUp does that before each test.
        s_module = ::LoadLibraryExW(BuiltZentileExe().c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    }
    static void TearDownTestSuite()
    {
        if (s_module)
            ::FreeLibrary(s_module);
        s_module = nullptr;
    }
    // A fatal failure in SetUp keeps the test body from running. This matters because Win32
    // resource functions take a null module to mean the running process, so a failed load would
    // otherwise make the tests inspect the test program itself.
    void SetUp() override { ASSERT_NE(s_module, nullptr) << "cannot load the built Zentile.exe"; }

    // Finds a dialog by its integer id and parses it. A missing template is reported by throwing,
    // because the ASSERT macros return void and cannot be used in a function with a result.
    static DialogTemplate Template(int id)
    {
        const auto bytes = ResourceBytes(s_module, RT_DIALOG, MAKEINTRESOURCEW(id));
        if (bytes.empty())
            throw std::runtime_error("template missing");
        return ParseDialogTemplate(bytes.data(), bytes.size());
    }
    static HMODULE s_module;
};
HMODULE BuiltExe::s_module = nullptr;

// One expected dialog control. The strings are borrowed pointers, so whatever they point to must
// outlive the ExpectItems call. The style is the complete value, including WS_CHILD, and the
// position and size are in dialog units.
struct ExpectedItem {
    int id;
    const wchar_t* cls;
    const wchar_t* text;
    DWORD style;
    short x, y, cx, cy;
};

// Compares controls by position rather than by id, since the order in a template also sets the tab
// order. A fatal failure here leaves only this function, and the calling test carries on.
void ExpectItems(const DialogTemplate& t, std::initializer_list<ExpectedItem> expected)
{
    // Must be fatal: the loop indexes t.items once per expected entry and would run past the end
    // of a shorter list.
    ASSERT_EQ(t.items.size(), expected.size());
    std::size_t i = 0;
    for (const ExpectedItem& e : expected) {
        const TemplateItem& item = t.items[i++];
        // The index has already been advanced, so the trace counts from one: the first item is
        // reported as "control 1".
        SCOPED_TRACE(testing::Message() << "control " << i << " id " << e.id);
        EXPECT_EQ(item.id, e.id);
        // Class names are matched as the dialog manager matches them, regardless of case.
        EXPECT_EQ(_wcsicmp(item.className.c_str(), e.cls), 0)
            << std::string(item.className.begin(), item.className.end());
        EXPECT_EQ(item.title, e.text);
        EXPECT_EQ(item.style, e.style) << std::hex << item.style;
        EXPECT_EQ(item.exStyle, 0u);
        EXPECT_EQ(item.helpId, 0u);
        EXPECT_EQ(item.extraBytes, 0u);
        EXPECT_EQ(item.x, e.x);
        EXPECT_EQ(item.y, e.y);
        EXPECT_EQ(item.cx, e.cx);
        EXPECT_EQ(item.cy, e.cy);
    }
}

}  // namespace

TEST(BuiltImage, IsA64BitGuiImageWithTheHardeningFlags)
{
    // Works on the raw file bytes rather than on a loaded module, so these header checks do not
    // need the BuiltExe fixture.
    const PeInfo pe = ReadPe(ReadFileBytes(BuiltZentileExe()));
    EXPECT_EQ(pe.machine, IMAGE_FILE_MACHINE_AMD64);
    EXPECT_EQ(pe.magic, 0x20B);  // PE32+
    EXPECT_EQ(pe.subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
    EXPECT_EQ(pe.majorSubsystemVersion, 6);
    EXPECT_EQ(pe.minorSubsystemVersion, 0);
    // The four bits combine to 0x8160. Masking before the comparison requires all of them while
    // leaving other characteristics free to change. High-entropy addresses have an effect only
    // together with the dynamic base.
    const std::uint16_t flags =
        IMAGE_DLLCHARACTERISTICS_HIGH_ENTROPY_VA | IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE |
        IMAGE_DLLCHARACTERISTICS_NX_COMPAT | IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE;
    EXPECT_EQ(pe.dllCharacteristics & flags, flags) << std::hex << pe.dllCharacteristics;
}

TEST(BuiltImage, ImportsOnlyDllsThatShipWithWindows)
{
    const PeInfo pe = ReadPe(ReadFileBytes(BuiltZentileExe()));
    const std::set<std::string> system{"kernel32.dll", "user32.dll", "gdi32.dll",    "shell32.dll",
                                       "comctl32.dll", "msvcrt.dll", "advapi32.dll", "shlwapi.dll"};
    // Without this check an empty import list would pass, as the loop below would have nothing to
    // test.
    ASSERT_FALSE(pe.importedDlls.empty());
    // Taken by value because the name is lowercased in place. Import names may come in any case,
    // while the set holds lowercase only.
    for (std::string dll : pe.importedDlls) {
        std::transform(dll.begin(), dll.end(), dll.begin(),
                       [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
        // rfind with position 0 can match only at the start, which makes it a prefix test. Names
        // beginning with api-ms-win- are API sets that the loader maps to system DLLs, so they are
        // accepted without being listed.
        EXPECT_TRUE(system.count(dll) == 1 || dll.rfind("api-ms-win-", 0) == 0) << dll;
    }
}

TEST_F(BuiltExe, MainDialogTemplate)
{
    const DialogTemplate t = Template(IDD_MAIN_DIALOG);
    // The bits are WS_POPUP, WS_VISIBLE, WS_CAPTION, WS_SYSMENU and WS_THICKFRAME, plus DS_SETFONT
    // and DS_FIXEDSYS in the low byte (0x40 + 0x08 = 0x48).
    EXPECT_EQ(t.style, 0x90CC0048u) << std::hex << t.style;
    EXPECT_EQ(t.exStyle, static_cast<DWORD>(WS_EX_APPWINDOW | WS_EX_TOPMOST));
    EXPECT_EQ(t.helpId, 0u);
    // The extra parentheses keep the preprocessor from splitting the braced lists at their commas
    // into more macro arguments.
    EXPECT_EQ((std::array<int, 4>{t.x, t.y, t.cx, t.cy}), (std::array<int, 4>{0, 0, 163, 83}));
    EXPECT_EQ(t.menu, L"");
    EXPECT_EQ(t.windowClass, L"");
    EXPECT_EQ(t.title, L"");
    EXPECT_EQ(t.typeface, L"MS Shell Dlg");
    EXPECT_EQ(t.pointSize, 20);
    EXPECT_EQ(t.weight, 700);
    EXPECT_EQ(t.italic, 0);
    EXPECT_EQ(t.charset, 1);
    const DWORD child = WS_CHILD;
    // IDOK and IDC_RESUME occupy the same rectangle and both start visible, while IDCANCEL and the
    // two check boxes start hidden. Moving or resizing one of the overlapping pair means changing
    // the other too.
    ExpectItems(
        t, {
               {IDOK, L"Button", L"2X2", child | BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 51, 27,
                57, 29},
               {IDCANCEL, L"Button", L"Resume", child | BS_PUSHBUTTON | WS_TABSTOP, 7, 63, 50, 14},
               {IDC_CHECK_FHD, L"Button", L"FHD", child | BS_AUTOCHECKBOX | BS_ICON | WS_TABSTOP, 7,
                18, 40, 13},
               {IDC_CHECK_4K, L"Button", L"4K", child | BS_AUTOCHECKBOX | BS_ICON | WS_TABSTOP, 7,
                38, 36, 14},
               {IDC_RESUME, L"Button", L"Resume", child | BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE,
                51, 27, 57, 29},
           });
}

TEST_F(BuiltExe, MainDialogAndConfirmationHaveAnEmptyDynamicLayout)
{
    // US English, as every resource of the program: a version word 0 and no entries.
    for (const int id : {102, 130}) {
        SCOPED_TRACE(id);
        // Two zero bytes are a single 16-bit word. Comparing whole vectors also checks the length,
        // so a layout with entries after the version word fails.
        EXPECT_EQ(ResourceBytes(s_module, L"AFX_DIALOG_LAYOUT", MAKEINTRESOURCEW(id)),
                  (std::vector<std::uint8_t>{0, 0}));
    }
    // The About box has none, in any language.
    EXPECT_EQ(::FindResourceW(s_module, MAKEINTRESOURCEW(100), L"AFX_DIALOG_LAYOUT"), nullptr);
}

TEST_F(BuiltExe, AboutBoxTemplate)
{
    const DialogTemplate t = Template(IDD_ABOUTBOX);
    // The same style that ConfirmationTemplate spells out by name: popup, caption and system menu,
    // with 0x80 + 0x40 + 0x08 = 0xC8 for the modal frame, the font and the fixed system font
    // flags.
    EXPECT_EQ(t.style, 0x80C800C8u) << std::hex << t.style;
    EXPECT_EQ(t.exStyle, 0u);
    EXPECT_EQ((std::array<int, 4>{t.x, t.y, t.cx, t.cy}), (std::array<int, 4>{0, 0, 170, 62}));
    EXPECT_EQ(t.title, L"About Zentile");
    EXPECT_EQ(t.typeface, L"MS Shell Dlg");
    EXPECT_EQ(t.pointSize, 8);
    EXPECT_EQ(t.weight, 0);
    EXPECT_EQ(t.italic, 0);
    EXPECT_EQ(t.charset, 1);
    const DWORD child = WS_CHILD | WS_VISIBLE;
    // Has to come before the notice is read, because items[2] is valid only when the template has
    // enough controls.
    ASSERT_EQ(t.items.size(), 4u);
    // The notice's wording is free; everything else is fixed.
    const std::wstring notice = t.items[2].title;
    // The notice is passed back below as its own expected text, so that comparison cannot fail.
    // This is the only check on its content; its style and position are still compared.
    EXPECT_FALSE(notice.empty());
    ExpectItems(t, {
                       {-1, L"Static", L"#128", child | SS_ICON, 14, 14, 21, 20},
                       {-1, L"Static", L"Zentile, Version 1.0",
                        child | SS_LEFT | SS_NOPREFIX | WS_GROUP, 42, 14, 114, 8},
                       {-1, L"Static", notice.c_str(), child | SS_LEFT | WS_GROUP, 42, 26, 114, 8},
                       {IDOK, L"Button", L"OK", child | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP,
                        113, 41, 50, 14},
                   });
}

TEST_F(BuiltExe, ConfirmationTemplate)
{
    const DialogTemplate t = Template(IDD_CHECK_DIALOG);
    EXPECT_EQ(t.style, static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME |
                                          DS_SETFONT | DS_FIXEDSYS))
        << std::hex << t.style;
    EXPECT_EQ(t.exStyle, 0u);
    EXPECT_EQ((std::array<int, 4>{t.x, t.y, t.cx, t.cy}), (std::array<int, 4>{0, 0, 262, 134}));
    EXPECT_EQ(t.title, L"");
    EXPECT_EQ(t.typeface, L"MS Shell Dlg");
    EXPECT_EQ(t.pointSize, 20);
    EXPECT_EQ(t.weight, 700);
    EXPECT_EQ(t.charset, 1);
    const DWORD child = WS_CHILD;
    // The captions do not match the ids: the visible button reading "OK" is IDCANCEL, and IDOK is
    // a hidden button reading "Wrong". A handler that receives IDCANCEL is therefore seeing a
    // click on "OK".
    ExpectItems(
        t, {
               {IDOK, L"Button", L"Wrong", child | BS_DEFPUSHBUTTON | WS_TABSTOP, 56, 97, 50, 14},
               {IDCANCEL, L"Button", L"OK", child | BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 152,
                97, 50, 14},
               {IDC_STATIC_MESSAGE, L"Static",
                L"\"Monitors combined. Please check and change resolution by Windows setting.\"",
                child | SS_LEFT | WS_GROUP | WS_VISIBLE, 23, 20, 207, 16},
               {IDC_STATIC_COUNTDOWN, L"Static", L"Count down 15 Sec, then resume",
                child | SS_LEFT | WS_GROUP | WS_VISIBLE, 23, 52, 191, 18},
               {IDC_STATIC_HINT, L"Static", L"Push \"Enter\" key or click \"OK\"",
                child | SS_LEFT | WS_GROUP | WS_VISIBLE, 132, 75, 108, 16},
           });
}

TEST_F(BuiltExe, StringTableHoldsOnlyTheAboutEntry)
{
    wchar_t text[64] = {};
    // LoadStringW returns the number of characters copied, and 0 when there is no such string.
    ASSERT_GT(::LoadStringW(s_module, IDS_ABOUTBOX, text, 64), 0);
    EXPECT_STREQ(text, L"&About Zentile...");
    // Strings are stored in blocks of sixteen, and the block number is id / 16 + 1. An id of 101,
    // for example, would lie in block 7, which covers ids 96 to 111. The enumeration collects the
    // block numbers present.
    std::vector<std::uint16_t> bundles;
    ::EnumResourceNamesW(
        s_module, RT_STRING,
        [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR out) -> BOOL {
            // The name is an integer packed into a pointer, so it goes through ULONG_PTR before
            // being narrowed. The vector arrives through the LONG_PTR argument because a callback
            // lambda cannot capture.
            reinterpret_cast<std::vector<std::uint16_t>*>(out)->push_back(
                static_cast<std::uint16_t>(reinterpret_cast<ULONG_PTR>(name)));
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&bundles));
    EXPECT_EQ(bundles, (std::vector<std::uint16_t>{IDS_ABOUTBOX / 16 + 1}));
    // The enumeration shows that no other block exists; this loop shows that the remaining fifteen
    // slots of this block are empty.
    for (UINT id = (IDS_ABOUTBOX / 16) * 16; id < (IDS_ABOUTBOX / 16 + 1) * 16; ++id) {
        if (id != IDS_ABOUTBOX) {
            EXPECT_EQ(::LoadStringW(s_module, id, text, 64), 0) << id;
        }
    }
}

TEST_F(BuiltExe, EveryResourceIsUsEnglish)
{
    // Carried as a LONG_PTR through three nested enumerations: types, names, then languages. Only
    // the innermost callback writes to it.
    struct Walk {
        HMODULE module;
        int count = 0;
        std::vector<std::wstring> wrong;
    } walk{s_module, 0, {}};
    ::EnumResourceTypesW(
        s_module,
        [](HMODULE m, LPWSTR type, LONG_PTR w) -> BOOL {
            // Passes the inner result outward, so a failed inner enumeration also stops the outer
            // one.
            return ::EnumResourceNamesW(
                m, type,
                [](HMODULE m2, LPCWSTR type2, LPWSTR name, LONG_PTR w2) -> BOOL {
                    return ::EnumResourceLanguagesW(
                        m2, type2, name,
                        [](HMODULE, LPCWSTR t3, LPCWSTR n3, WORD lang, LONG_PTR w3) -> BOOL {
                            auto* walk3 = reinterpret_cast<Walk*>(w3);
                            ++walk3->count;
                            // A mismatch is recorded as "type/name", so a version resource
                            // numbered 1 would read "16/1". Integer ids must be told apart first,
                            // since building a string from one would dereference a small number as
                            // an address.
                            if (lang != kUsEnglish)
                                walk3->wrong.push_back(
                                    (IS_INTRESOURCE(t3)
                                         ? std::to_wstring(reinterpret_cast<ULONG_PTR>(t3))
                                         : std::wstring(t3)) +
                                    L"/" +
                                    (IS_INTRESOURCE(n3)
                                         ? std::to_wstring(reinterpret_cast<ULONG_PTR>(n3))
                                         : std::wstring(n3)));
                            return TRUE;
                        },
                        w2);
                },
                w);
        },
        reinterpret_cast<LONG_PTR>(&walk));
    // Guards against an enumeration that stopped early and found nothing wrong. The thirteen
    // icons, their group and the three dialogs already make seventeen.
    EXPECT_GT(walk.count, 15);
    for (const std::wstring& r : walk.wrong)
        ADD_FAILURE() << "not US English: " << std::string(r.begin(), r.end());
}

TEST_F(BuiltExe, IconGroupHasThirteenImagesInOrder)
{
    std::vector<ULONG_PTR> groups;
    ::EnumResourceNamesW(
        s_module, RT_GROUP_ICON,
        [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR out) -> BOOL {
            reinterpret_cast<std::vector<ULONG_PTR>*>(out)->push_back(
                reinterpret_cast<ULONG_PTR>(name));
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&groups));
    EXPECT_EQ(groups, (std::vector<ULONG_PTR>{IDR_MAINFRAME}));

    const auto dir = ResourceBytes(s_module, RT_GROUP_ICON, MAKEINTRESOURCEW(IDR_MAINFRAME));
    // A 6-byte header and thirteen 14-byte entries give 188 bytes. This bounds every later read:
    // the last entry starts at 174 and its final word covers bytes 186 and 187.
    ASSERT_EQ(dir.size(), 6u + 13u * 14u);
    // Reads a little-endian 16-bit value at a byte offset.
    auto word = [&](std::size_t o) { return static_cast<unsigned>(dir[o] | (dir[o + 1] << 8)); };
    EXPECT_EQ(word(2), 1u);   // icons
    EXPECT_EQ(word(4), 13u);  // entries
    // The colour count is 16 for 4-bit images and 0 for deeper ones, because 256 or more does not
    // fit the one-byte field.
    struct Entry {
        unsigned size, bpp, colours;
    };
    const Entry expected[13] = {{48, 4, 16}, {32, 4, 16}, {24, 4, 16}, {16, 4, 16},  {48, 8, 0},
                                {32, 8, 0},  {24, 8, 0},  {16, 8, 0},  {256, 32, 0}, {48, 32, 0},
                                {32, 32, 0}, {24, 32, 0}, {16, 32, 0}};
    for (unsigned i = 0; i < 13; ++i) {
        SCOPED_TRACE(testing::Message() << "image " << i + 1);
        const std::size_t e = 6 + i * 14;
        // Width and height are single bytes in which 0 stands for 256.
        const unsigned w = dir[e] == 0 ? 256 : dir[e];
        const unsigned h = dir[e + 1] == 0 ? 256 : dir[e + 1];
        EXPECT_EQ(w, expected[i].size);
        EXPECT_EQ(h, expected[i].size);
        EXPECT_EQ(dir[e + 2], expected[i].colours);
        EXPECT_EQ(word(e + 4), 1u);  // planes
        EXPECT_EQ(word(e + 6), expected[i].bpp);
        EXPECT_EQ(word(e + 12), i + 1);  // RT_ICON number

        const auto image = ResourceBytes(s_module, RT_ICON, MAKEINTRESOURCEW(i + 1));
        // Covers both branches below: the bitmap header takes 40 bytes, and the PNG checks read up
        // to byte 25.
        ASSERT_GT(image.size(), 40u);
        if (expected[i].size == 256) {
            // The 256-pixel image is stored as a complete PNG file, recognised by its signature;
            // the smaller ones are bitmaps without a file header.
            const std::uint8_t png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
            ASSERT_TRUE(std::equal(png, png + 8, image.begin()));
            // PNG integers are big-endian, unlike the icon directory. The width is at 16, after
            // the 8-byte signature and the 4-byte length and 4-byte type of the first chunk; the
            // height follows at 20.
            auto be32 = [&](std::size_t o) {
                return (unsigned(image[o]) << 24) | (unsigned(image[o + 1]) << 16) |
                       (unsigned(image[o + 2]) << 8) | image[o + 3];
            };
            EXPECT_EQ(be32(16), 256u);
            EXPECT_EQ(be32(20), 256u);
            EXPECT_EQ(image[24], 8);  // bits per channel
            EXPECT_EQ(image[25], 6);  // RGBA
        } else {
            BITMAPINFOHEADER bih;
            // Copied out rather than cast, so that no alignment is assumed for the byte buffer.
            std::memcpy(&bih, image.data(), sizeof bih);
            EXPECT_EQ(bih.biSize, sizeof(BITMAPINFOHEADER));
            EXPECT_EQ(static_cast<unsigned>(bih.biWidth), expected[i].size);
            EXPECT_EQ(static_cast<unsigned>(bih.biHeight), expected[i].size * 2);  // colour + mask
            EXPECT_EQ(bih.biBitCount, expected[i].bpp);
        }
    }
}

TEST_F(BuiltExe, VersionBlock)
{
    // The version functions take a file path, so this part bypasses the shared module handle.
    const std::wstring exe = BuiltZentileExe();
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(exe.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    // The pointers that VerQueryValueW hands out point into this buffer, so it must stay alive and
    // unresized for the rest of the test.
    std::vector<std::uint8_t> block(size);
    ASSERT_TRUE(::GetFileVersionInfoW(exe.c_str(), 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT len = 0;
    ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &len));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000001u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00000001u);
    EXPECT_EQ(fixed->dwFileFlagsMask, 0x3Fu);
    EXPECT_EQ(fixed->dwFileFlags, 0u);
    EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    EXPECT_EQ(fixed->dwFileSubtype, 0u);
    EXPECT_EQ(fixed->dwFileDateMS, 0u);
    EXPECT_EQ(fixed->dwFileDateLS, 0u);

    // Looks up one string under language 0409 and code page 04B0. An absent key yields a marker
    // text instead of a null pointer, so callers can compare the result directly and tell missing
    // from empty.
    auto value = [&](const wchar_t* key) {
        wchar_t* text = nullptr;
        UINT n = 0;
        const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + key;
        if (!::VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&text), &n) ||
            !text)
            return std::wstring(L"<missing>");
        return std::wstring(text);
    };
    EXPECT_EQ(value(L"FileDescription"), L"Zentile");
    EXPECT_EQ(value(L"FileVersion"), L"1.0.0.1");
    EXPECT_EQ(value(L"InternalName"), L"Zentile.exe");
    EXPECT_EQ(value(L"OriginalFilename"), L"Zentile.exe");
    EXPECT_EQ(value(L"ProductVersion"), L"1.0.0.1");
    // For these keys only presence and non-empty text are required; the wording may change without
    // breaking the test.
    for (const wchar_t* placeholder : {L"CompanyName", L"LegalCopyright", L"ProductName"}) {
        EXPECT_NE(value(placeholder), L"<missing>") << placeholder;
        EXPECT_FALSE(value(placeholder).empty()) << placeholder;
    }

    // The keys stand in the block in this order.
    const auto raw = ResourceBytes(s_module, RT_VERSION, MAKEINTRESOURCEW(1));
    // Views the whole resource as 16-bit characters, binary headers included, since the lookup
    // functions do not reveal the order of the keys. The view borrows from raw.
    const std::wstring_view wide(reinterpret_cast<const wchar_t*>(raw.data()), raw.size() / 2);
    std::size_t last = 0;
    for (const wchar_t* key :
         {L"CompanyName", L"FileDescription", L"FileVersion", L"InternalName", L"LegalCopyright",
          L"OriginalFilename", L"ProductName", L"ProductVersion"}) {
        const std::size_t at = wide.find(key);
        ASSERT_NE(at, std::wstring_view::npos) << key;
        EXPECT_GT(at, last) << key;
        last = at;
    }

    WORD* translation = nullptr;
    ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                                 reinterpret_cast<void**>(&translation), &len));
    // The length is in bytes, so 4 means exactly one pair of language and code page. Code page
    // 1200 is 0x04B0, matching the string table key used above.
    ASSERT_EQ(len, 4u);
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 1200);
}

TEST_F(BuiltExe, ManifestAsksForCommonControls6AsInvokerAndSystemDpi)
{
    // Id 1 is where Windows looks for the manifest of an executable when it creates the process.
    const auto bytes = ResourceBytes(s_module, RT_MANIFEST, MAKEINTRESOURCEW(1));
    // Makes the three byte order mark reads valid and leaves some text after the mark is skipped.
    ASSERT_GT(bytes.size(), 3u);
    EXPECT_EQ(bytes[0], 0xEF);
    EXPECT_EQ(bytes[1], 0xBB);
    EXPECT_EQ(bytes[2], 0xBF);
    const std::string xml(bytes.begin() + 3, bytes.end());
    // These are plain substring searches, not XML parsing, so a manifest with other quotes or
    // spacing would fail even if it meant the same. A dpiAware value of true is system DPI
    // awareness, not per-monitor.
    for (const char* part :
         {"name=\"Microsoft.Windows.Common-Controls\"", "version=\"6.0.0.0\"", "type=\"win32\"",
          "processorArchitecture=\"amd64\"", "publicKeyToken=\"6595b64144ccf1df\"",
          "language=\"*\"", "level=\"asInvoker\"", "uiAccess=\"false\"", ">true</dpiAware>"}) {
        EXPECT_NE(xml.find(part), std::string::npos) << part;
    }
    // Three things and nothing else: one dependency, the trust level, one setting.
    auto count = [&](const char* tag) {
        // Counts matches by resuming one character after each hit. Tags that carry attributes are
        // searched without their closing bracket.
        std::size_t n = 0;
        for (std::size_t at = xml.find(tag); at != std::string::npos; at = xml.find(tag, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("<dependentAssembly>"), 1u);
    EXPECT_EQ(count("<requestedExecutionLevel"), 1u);
    EXPECT_EQ(count("<windowsSettings>"), 1u);
    EXPECT_EQ(count("xmlns=\"http://schemas.microsoft.com/SMI/"), 1u);
    // The single identity is that of the common controls dependency, so the manifest gives none
    // for the program itself.
    EXPECT_EQ(count("<assemblyIdentity"), 1u);
}
