#include "core/path.h"

#include <gtest/gtest.h>

using namespace zentile;

TEST(ProgramDirectory, RemovesTheLastComponentLikeTheShell)
{
    struct Case {
        std::wstring_view path;
        std::wstring_view dir;
    };
    const Case cases[] = {
        {L"C:\\Zentile.exe", L"C:\\"},
        {L"C:\\Walls\\Zentile.exe", L"C:\\Walls"},
        {L"C:\\Program Files\\Video Wall\\Zentile.exe", L"C:\\Program Files\\Video Wall"},
        {L"Z:\\tmp\\a b\\c\\d\\Zentile.exe", L"Z:\\tmp\\a b\\c\\d"},
        {L"C:\\", L"C:\\"},
        {L"C:", L"C:"},
        {L"Zentile.exe", L""},
        {L"\\Zentile.exe", L"\\"},
        {L"\\\\server\\share\\Zentile.exe", L"\\\\server\\share"},
        {L"\\\\server", L"\\\\"},
        // Shells differ here (Wine 10 keeps "\\\"); Windows documents that the trailing
        // name and the backslash before it go.
        {L"\\\\\\Zentile.exe", L"\\\\"},
        {L"C:Zentile.exe", L"C:"},
        {L"C:\\W\u00e4nde\\\u5899\\Zentile.exe", L"C:\\W\u00e4nde\\\u5899"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.path).c_str());
        EXPECT_EQ(RemoveFileSpec(c.path), c.dir);
    }
}

TEST(ProgramDirectory, LongPathsAreKeptWhole)
{
    std::wstring dir = L"C:";
    while (dir.size() < 600)
        dir += L"\\very long folder name";
    EXPECT_EQ(RemoveFileSpec(dir + L"\\Zentile.exe"), dir);
}
