// The wait after a click on "2X2": from the click to the confirmation shown and
// answering, for Zentile.exe and for a floor that only starts the same command
// through the interpreter and shows the same template.
#include <cstdio>
#include <cwchar>
#include <stdexcept>
#include <vector>

#include "bench_driver.h"
#include "resource.h"
#include "temp_dir.h"
#include "uidriver.h"
#include "win_text.h"

namespace bench {

namespace {

// What each program's folder holds before a round: settings that ask for a join of four
// monitors, and the layout file that the joining command names.
const char kSettings[] = "[Main]\r\nCombo=0\r\nCOUNT=4\r\nSETTING=0\r\n";
const char kToolsLog[] = "tools.log";
const char kJoinRun[] = "Gridweld.exe\tA1.txt\t";
// The ratio as it stands: 1.18 on a quiet machine, 1.01 to 1.25 in runs of 20 rounds beside
// other work. A change may not make the user wait longer than that for the confirmation,
// measured against the same floor.
constexpr double kLimit = 1.20;

bool WriteWhole(const std::wstring& path, const std::string& bytes)
{
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok =
        ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) != 0 &&
        written == bytes.size();
    ::CloseHandle(file);
    return ok;
}

bool IsMainDialog(HWND w)
{
    return ::IsWindowVisible(w) && uidriver::ClassName(w) == L"#32770" &&
           ::GetDlgItem(w, IDC_CHECK_FHD) != nullptr;
}

// The confirmation once it shows: the dialog of template 130, owned by the main dialog.
HWND ShownConfirmation(DWORD pid, HWND main)
{
    for (HWND w : uidriver::TopLevelWindows(pid, true)) {
        if (::GetWindow(w, GW_OWNER) == main && ::GetDlgItem(w, IDC_STATIC_COUNTDOWN) != nullptr)
            return w;
    }
    return nullptr;
}

struct Subject {
    std::string name;
    std::wstring exe;
    std::vector<double> ms;
    int failures = 0;
};

// One round of `exe`: started in its folder, its main dialog in front, a click on "2X2",
// timed to a shown confirmation that has answered a message; then "OK" on it, and the
// round ends once the program and everything it started have ended. Throws what fails.
double Round(const std::wstring& exe)
{
    const std::wstring folder = exe.substr(0, exe.find_last_of(L'\\'));
    // The click keeps the join, so each round starts from separate monitors again.
    if (!WriteWhole(folder + L"\\info.ini", kSettings))
        throw std::runtime_error("cannot write info.ini");
    ::DeleteFileW((folder + L"\\" + FromUtf8(kToolsLog)).c_str());

    uidriver::Process process = uidriver::Process::Start(exe, L"", folder);
    uidriver::ProcessFamily family(process);
    const HWND main = uidriver::WaitForWindow(process.Id(), IsMainDialog, 30000);
    if (main == nullptr)
        throw std::runtime_error("no main dialog within 30 s");
    const POINT button = uidriver::CentreOf(uidriver::Child(main, IDOK));
    uidriver::WaitForInputReady(main);
    if (::GetAncestor(::WindowFromPoint(button), GA_ROOT) != main)
        throw std::runtime_error("another window covers \"2X2\"");

    const LONGLONG begin = Now();
    uidriver::SendClick(button);
    HWND confirmation = nullptr;
    while ((confirmation = ShownConfirmation(process.Id(), main)) == nullptr) {
        if (process.WaitForExit(1))
            throw std::runtime_error("the program ended before its confirmation showed");
        if (Milliseconds(Now() - begin) > 30000)
            throw std::runtime_error("no confirmation within 30 s of the click");
    }
    DWORD_PTR answer = 0;
    if (::SendMessageTimeoutW(confirmation, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 30000, &answer) == 0)
        throw std::runtime_error("the confirmation did not answer");
    const double ms = Milliseconds(Now() - begin);

    uidriver::ClickByMessage(uidriver::Child(confirmation, IDCANCEL));
    if (!family.WaitUntilEnded(30000)) {
        family.EndRunning();
        throw std::runtime_error("the program or what it started did not end");
    }
    if (ReadFileBytes(folder + L"\\" + FromUtf8(kToolsLog)).value_or("").find(kJoinRun) ==
        std::string::npos)
        throw std::runtime_error("the joining command did not run");
    return ms;
}

}  // namespace

int RunConfirm(int rounds, int warmups, const std::wstring& floorExe,
               const std::wstring& zentileExe)
{
    Subject floor{"floor", floorExe, {}, 0};
    Subject zentile{"zentile", zentileExe, {}, 0};
    std::vector<unsigned char> reference;
    std::vector<unsigned char> bytes;
    if (!ReadTemplate(floorExe, IDD_CHECK_DIALOG, reference) ||
        !ReadTemplate(zentileExe, IDD_CHECK_DIALOG, bytes) || bytes != reference) {
        std::printf("dialog template 130 of the floor differs from Zentile's: the floor measures "
                    "something else\n");
        return 1;
    }
    std::printf("Dialog template 130: the same %zu bytes in both programs.\n", reference.size());
    for (int round = -warmups; round < rounds; ++round) {
        for (Subject* s : {&floor, &zentile}) {
            try {
                const double ms = Round(s->exe);
                if (round >= 0)
                    s->ms.push_back(ms);
            } catch (const std::exception& e) {
                ++s->failures;
                std::printf("round of %s failed: %s\n", s->name.c_str(), e.what());
            }
        }
    }

    std::printf("A click on \"2X2\" to the confirmation shown and answering a message, in ms\n");
    std::printf("(%d rounds each, interleaved, after %d warm-up rounds each; the floor only\n",
                rounds, warmups);
    std::printf(" starts the same command through the interpreter and shows template 130)\n");
    std::printf("%-10s %9s %9s %9s %6s %7s\n", "program", "min", "median", "p90", "runs", "failed");
    for (const Subject* s : {&floor, &zentile})
        std::printf("%-10s %9.1f %9.1f %9.1f %6zu %7d\n", s->name.c_str(), Minimum(s->ms),
                    Median(s->ms), Percentile(s->ms, 0.9), s->ms.size(), s->failures);
    const double ratio = Median(zentile.ms) / Median(floor.ms);
    std::printf("ratio to floor (median): %.3f; (min): %.3f\n\n", ratio,
                Minimum(zentile.ms) / Minimum(floor.ms));
    const bool complete = floor.failures == 0 && zentile.failures == 0 && !zentile.ms.empty();
    Report("click on 2X2 to confirmation, median zentile / floor", ratio, "x", kLimit,
           complete && ratio <= kLimit);
    return complete ? 0 : 1;
}

}  // namespace bench
