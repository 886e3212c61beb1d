// Measures, from inside the system, how long dialog programs take to reach a
// visible main dialog that answers messages, what memory they hold there, and
// what the layout rewrite adds to Zentile's start-up next to a plain copy of the
// same file, and how long a click on "2X2" waits for the confirmation. Prints figures and the
// targets they are held against; it asserts nothing and never fails a build.
//
//   bench_driver startup RUNS WARMUPS NAME=EXE [NAME=EXE ...]
//       The first program is the floor that the others are compared with; the
//       last one is the program under test. Runs are interleaved A B A B.
//   bench_driver rewrite ROUNDS EXE WORKDIR MB [MB ...]
//       EXE is Zentile.exe; WORKDIR is a full path to a folder it may fill.
//   bench_driver confirm ROUNDS WARMUPS FLOOR_EXE ZENTILE_EXE
//       Each exe in a folder of its own beside Gridweld.exe and A1.txt; rounds
//       are interleaved, floor first.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_driver.h"
#include "win_text.h"

using namespace bench;

int wmain(int argc, wchar_t** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 1 << 12);
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    if (mode == L"startup" && argc >= 6) {
        std::vector<Program> programs;
        for (int i = 4; i < argc; ++i) {
            const std::wstring arg = argv[i];
            const std::size_t eq = arg.find(L'=');
            if (eq == std::wstring::npos)
                break;
            programs.push_back(Program{Utf8(arg.substr(0, eq)), arg.substr(eq + 1), {}, 0, 0});
        }
        if (programs.size() == static_cast<std::size_t>(argc - 4))
            return RunStartup(_wtoi(argv[2]), _wtoi(argv[3]), programs);
    }
    if (mode == L"rewrite" && argc >= 6) {
        std::vector<std::uint64_t> sizes;
        for (int i = 5; i < argc; ++i)
            sizes.push_back(static_cast<std::uint64_t>(_wtoi(argv[i])));
        return RunRewrite(_wtoi(argv[2]), argv[3], argv[4], sizes);
    }
    if (mode == L"confirm" && argc == 6)
        return RunConfirm(_wtoi(argv[2]), _wtoi(argv[3]), argv[4], argv[5]);
    std::fprintf(stderr, "usage: bench_driver startup RUNS WARMUPS NAME=EXE [NAME=EXE ...]\n"
                         "       bench_driver rewrite ROUNDS ZENTILE_EXE WORKDIR MB [MB ...]\n"
                         "       bench_driver confirm ROUNDS WARMUPS FLOOR_EXE ZENTILE_EXE\n");
    return 2;
}
