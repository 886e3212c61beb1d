// What the benchmark driver's parts share: the statistics of the figures, one
// measured start of a program, and the three measurements.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// ---- statistics (statistics.cpp)

double Median(std::vector<double> values);
// Nearest rank: the smallest value that at least p of the runs do not exceed.
double Percentile(std::vector<double> values, double p);
double Minimum(const std::vector<double>& values);
// QueryPerformanceCounter ticks, and their span in milliseconds.
LONGLONG Now();
double Milliseconds(LONGLONG ticks);
// One line "target: ..." with the figure, its limit and whether it is met.
void Report(const char* what, double figure, const char* unit, double limit, bool met);

// ---- one start and the start-up figures (startup.cpp)

// The bytes of dialog template `id` in `exe`; false when it has none.
bool ReadTemplate(const std::wstring& exe, int id, std::vector<unsigned char>& bytes);

struct Sample {
    bool ok = false;
    std::string failure;
    double ms = 0;
    double peakKb = 0;
    double idleKb = 0;
    double privateKb = 0;
    double pagefileKb = 0;
    long handleCount = 0;   // GetProcessHandleCount
    long handleTable = -1;  // entries of the system handle table
    long gdiObjects = -1;   // -1: not answered
    long userObjects = -1;
    int windows = 0;
    bool terminated = false;
    bool idleAnswered = false;  // WaitForInputIdle returned 0
};

// Starts `exe` in its own folder, times it to a visible main dialog that has
// answered a message, reads its memory and handles there, and ends it.
Sample Start(const std::wstring& exe);

struct Program {
    std::string name;
    std::wstring exe;
    std::vector<Sample> samples;
    int failures = 0;
    int terminated = 0;

    std::vector<double> Figure(double Sample::* field) const
    {
        std::vector<double> values;
        for (const Sample& s : samples)
            values.push_back(s.*field);
        return values;
    }
};

int RunStartup(int runs, int warmups, std::vector<Program>& programs);

// ---- the wait for the confirmation (confirm.cpp)

// Rounds of the floor and of Zentile.exe, interleaved: each started in its own
// folder, which holds Gridweld.exe and A1.txt, and "2X2" clicked.
int RunConfirm(int rounds, int warmups, const std::wstring& floorExe,
               const std::wstring& zentileExe);

// ---- the layout rewrite (rewrite.cpp)

int RunRewrite(int rounds, const std::wstring& exe, const std::wstring& workdir,
               const std::vector<std::uint64_t>& sizes);

}  // namespace bench
