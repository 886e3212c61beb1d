// The layout rewrite: what it adds to Zentile's start-up, next to a plain copy,
// flush and replace of the same file, with every run's files checked.
#include "bench_driver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "win_text.h"

namespace bench {

namespace {

const std::string kHeadBefore = "ChildInfo = 1,0,0,1920,1080\r\n"
                                "ChildInfo = 2,1920,0,1920,1080\r\n"
                                "ChildInfo = 3,0,1080,1920,1080\r\n"
                                "ChildInfo = 4,1920,1080,1920,1080\r\n";
const std::string kHeadAfter = "ChildInfo = 5,0,0,1920,1080\r\n"
                               "ChildInfo = 6,1920,0,1920,1080\r\n"
                               "ChildInfo = 7,0,1080,1920,1080\r\n"
                               "ChildInfo = 8,1920,1080,1920,1080\r\n";

// The tail: lines of 59 letters and CR LF whose letters shift from line to
// line, so that a shifted, cut or repeated block does not compare equal.
class Tail {
public:
    Tail()
    {
        for (std::size_t o = 0; o < m_period.size(); ++o) {
            const std::size_t column = o % 61;
            m_period[o] = column == 59   ? '\r'
                          : column == 60 ? '\n'
                                         : static_cast<char>('a' + (o / 61 + column) % 26);
        }
    }
    void Fill(std::uint64_t offset, char* out, std::size_t size) const
    {
        for (std::size_t i = 0; i < size;) {
            const std::size_t at = static_cast<std::size_t>((offset + i) % m_period.size());
            const std::size_t piece = std::min(size - i, m_period.size() - at);
            std::memcpy(out + i, m_period.data() + at, piece);
            i += piece;
        }
    }

private:
    std::string m_period = std::string(61 * 26, '\0');
};

const Tail& TheTail()
{
    static const Tail tail;
    return tail;
}

constexpr std::size_t kChunk = 1 << 20;

bool WriteLayout(const std::wstring& path, std::uint64_t tailBytes, std::string& error)
{
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = "cannot create the layout file, error " + std::to_string(::GetLastError());
        return false;
    }
    std::vector<char> chunk(kChunk);
    bool ok = true;
    DWORD written = 0;
    ok = ::WriteFile(file, kHeadBefore.data(), static_cast<DWORD>(kHeadBefore.size()), &written,
                     nullptr) != 0;
    for (std::uint64_t offset = 0; ok && offset < tailBytes; offset += kChunk) {
        const std::size_t size =
            static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, tailBytes - offset));
        TheTail().Fill(offset, chunk.data(), size);
        ok = ::WriteFile(file, chunk.data(), static_cast<DWORD>(size), &written, nullptr) != 0 &&
             written == size;
    }
    // Nothing of the file's own writing is left for the measured flushes to do.
    ok = ok && ::FlushFileBuffers(file) != 0;
    if (!ok)
        error = "cannot write the layout file, error " + std::to_string(::GetLastError());
    ::CloseHandle(file);
    return ok;
}

// Reads the file whole: the expected head, then every byte of the tail, and no more.
bool LayoutHolds(const std::wstring& path, const std::string& head, std::uint64_t tailBytes,
                 std::string& error)
{
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = "the layout file is gone, error " + std::to_string(::GetLastError());
        return false;
    }
    LARGE_INTEGER size{};
    bool ok = ::GetFileSizeEx(file, &size) != 0;
    if (ok && static_cast<std::uint64_t>(size.QuadPart) != head.size() + tailBytes) {
        error = "the layout file has " + std::to_string(size.QuadPart) + " bytes, not " +
                std::to_string(head.size() + tailBytes);
        ok = false;
    }
    std::vector<char> got(kChunk);
    std::vector<char> want(kChunk);
    DWORD read = 0;
    if (ok) {
        ok = ::ReadFile(file, got.data(), static_cast<DWORD>(head.size()), &read, nullptr) != 0 &&
             read == head.size() && std::memcmp(got.data(), head.data(), head.size()) == 0;
        if (!ok)
            error = head == kHeadAfter ? "the head was not rewritten" : "the head changed";
    }
    for (std::uint64_t offset = 0; ok && offset < tailBytes; offset += kChunk) {
        const std::size_t piece =
            static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, tailBytes - offset));
        TheTail().Fill(offset, want.data(), piece);
        ok = ::ReadFile(file, got.data(), static_cast<DWORD>(piece), &read, nullptr) != 0 &&
             read == piece && std::memcmp(got.data(), want.data(), piece) == 0;
        if (!ok)
            error = "the tail differs from byte " + std::to_string(offset) + " of it on";
    }
    ::CloseHandle(file);
    return ok;
}

bool NoTemporaryLeft(const std::wstring& folder, std::string& error)
{
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileW((folder + L"\\*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return true;
    error = "a temporary file was left behind: " + Utf8(found.cFileName);
    ::FindClose(search);
    return false;
}

void WriteSettings(const std::wstring& ini, const wchar_t* setting)
{
    const wchar_t* keys[][2] = {{L"Combo", L"0"},     {L"COUNT", L"4"},    {L"SETTING", setting},
                                {L"4KSETTING", L"0"}, {L"Monitor0", L"5"}, {L"Monitor1", L"6"},
                                {L"Monitor2", L"7"},  {L"Monitor3", L"8"}};
    for (const auto& key : keys)
        ::WritePrivateProfileStringW(L"Main", key[0], key[1], ini.c_str());
}

// Copy, flush and replace: what any safe rewrite of the file has to pay at least.
bool CopyFlushReplace(const std::wstring& path, const std::wstring& copy, double& ms,
                      std::string& error)
{
    const LONGLONG begin = Now();
    bool ok = ::CopyFileW(path.c_str(), copy.c_str(), FALSE) != 0;
    if (ok) {
        HANDLE file = ::CreateFileW(copy.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        ok = file != INVALID_HANDLE_VALUE && ::FlushFileBuffers(file) != 0;
        if (file != INVALID_HANDLE_VALUE)
            ::CloseHandle(file);
    }
    ok = ok && ::ReplaceFileW(path.c_str(), copy.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                              nullptr, nullptr) != 0;
    ms = Milliseconds(Now() - begin);
    if (!ok)
        error = "copy, flush and replace failed, error " + std::to_string(::GetLastError());
    return ok;
}

struct SizeFigures {
    std::uint64_t megabytes = 0;
    std::wstring folder;
    std::vector<double> plainMs;
    std::vector<double> rewriteMs;
    std::vector<double> costMs;
    std::vector<double> copyMs;
    std::vector<double> rewritePeakKb;
    std::vector<double> plainPeakKb;
    int invalid = 0;
};

}  // namespace

int RunRewrite(int rounds, const std::wstring& exe, const std::wstring& workdir,
               const std::vector<std::uint64_t>& sizes)
{
    std::vector<SizeFigures> figures;
    for (std::uint64_t mb : sizes) {
        SizeFigures f;
        f.megabytes = mb;
        f.folder = workdir + L"\\tail" + std::to_wstring(mb);
        ::CreateDirectoryW(f.folder.c_str(), nullptr);
        if (!::CopyFileW(exe.c_str(), (f.folder + L"\\Zentile.exe").c_str(), FALSE)) {
            std::printf("cannot copy Zentile.exe into the work folder, error %lu\n",
                        ::GetLastError());
            return 1;
        }
        // The first start of a freshly copied exe pays for loading it from disk.
        WriteSettings(f.folder + L"\\info.ini", L"0");
        (void)Start(f.folder + L"\\Zentile.exe");
        figures.push_back(f);
    }

    for (int round = 0; round < rounds; ++round) {
        for (SizeFigures& f : figures) {
            const std::wstring exeHere = f.folder + L"\\Zentile.exe";
            const std::wstring layout = f.folder + L"\\A1.txt";
            const std::wstring ini = f.folder + L"\\info.ini";
            const std::wstring copy = f.folder + L"\\A1.copy";
            const std::uint64_t tail = f.megabytes << 20;
            std::string error;
            bool valid = WriteLayout(layout, tail, error);
            const std::string* head = &kHeadBefore;
            double plain = 0;
            double rewrite = 0;
            double copied = 0;
            double plainPeak = 0;
            double rewritePeak = 0;

            // One start, with or without a rewrite requested; SETTING is 0 afterwards either way.
            auto start = [&](bool request, double& ms, double& peak, const char* stillSet) {
                WriteSettings(ini, request ? L"1" : L"0");
                const Sample s = Start(exeHere);
                if (!s.ok) {
                    error = std::string("start with SETTING=") + (request ? "1" : "0") + ": " +
                            s.failure;
                    return false;
                }
                ms = s.ms;
                peak = s.peakKb;
                if (::GetPrivateProfileIntW(L"Main", L"SETTING", -1, ini.c_str()) != 0) {
                    error = stillSet;
                    return false;
                }
                return true;
            };
            auto startPlain = [&] {
                return start(false, plain, plainPeak,
                             "SETTING changed on a start without a request") &&
                       LayoutHolds(layout, *head, tail, error);
            };
            auto startRewrite = [&] {
                if (!start(true, rewrite, rewritePeak, "SETTING was not cleared"))
                    return false;
                head = &kHeadAfter;
                return LayoutHolds(layout, *head, tail, error) && NoTemporaryLeft(f.folder, error);
            };
            auto copyBaseline = [&] {
                return CopyFlushReplace(layout, copy, copied, error) &&
                       LayoutHolds(layout, *head, tail, error) && NoTemporaryLeft(f.folder, error);
            };

            // Alternate the order, so that neither side always runs behind the other's write-back.
            if (round % 2 == 0)
                valid = valid && startPlain() && startRewrite() && copyBaseline();
            else
                valid = valid && copyBaseline() && startRewrite() && startPlain();

            if (!valid) {
                ++f.invalid;
                std::printf("round %d, %llu MB tail: run discarded: %s\n", round + 1,
                            static_cast<unsigned long long>(f.megabytes), error.c_str());
            } else {
                f.plainMs.push_back(plain);
                f.rewriteMs.push_back(rewrite);
                f.costMs.push_back(rewrite - plain);
                f.copyMs.push_back(copied);
                f.rewritePeakKb.push_back(rewritePeak);
                f.plainPeakKb.push_back(plainPeak);
            }
            ::DeleteFileW(layout.c_str());
            ::DeleteFileW(copy.c_str());
        }
    }

    std::printf("Layout rewrite at start-up: a layout file of four entries and a tail, %d rounds "
                "per size.\n",
                rounds);
    std::printf("cost = start-up with SETTING=1 minus start-up with SETTING=0 in the same round; "
                "baseline =\n"
                "CopyFileW + FlushFileBuffers + ReplaceFileW of the same file in the same folder. "
                "Every run\n"
                "was checked: head rewritten, tail byte for byte, SETTING=0 afterwards, no "
                "temporary left.\n");
    std::printf("%8s %10s %10s %10s %10s %10s %7s %12s %12s %8s\n", "tail MB", "start 0", "start 1",
                "cost", "cost p90", "copy", "ratio", "peak WS 1", "peak WS 0", "valid");
    std::printf("%8s %10s %10s %10s %10s %10s %7s %12s %12s %8s\n", "", "ms", "ms", "ms", "ms",
                "ms", "", "KB", "KB", "");
    double peakLow = INFINITY;
    double peakHigh = -INFINITY;
    bool allValid = true;
    for (const SizeFigures& f : figures) {
        const double cost = Median(f.costMs);
        const double copied = Median(f.copyMs);
        const double peak = Median(f.rewritePeakKb);
        std::printf("%8llu %10.1f %10.1f %10.1f %10.1f %10.1f %7.2f %12.0f %12.0f %5zu/%-2d\n",
                    static_cast<unsigned long long>(f.megabytes), Median(f.plainMs),
                    Median(f.rewriteMs), cost, Percentile(f.costMs, 0.9), copied, cost / copied,
                    peak, Median(f.plainPeakKb), f.costMs.size(), rounds);
        if (f.costMs.empty())
            allValid = false;
        else {
            peakLow = std::min(peakLow, peak);
            peakHigh = std::max(peakHigh, peak);
        }
    }
    std::printf("\n");
    for (const SizeFigures& f : figures) {
        if (f.megabytes < 50)
            continue;
        const double ratio = Median(f.costMs) / Median(f.copyMs);
        const std::string what =
            "rewrite cost / copy+flush+replace, " + std::to_string(f.megabytes) + " MB";
        Report(what.c_str(), ratio, "x", 1.5, !f.costMs.empty() && f.invalid == 0 && ratio <= 1.5);
    }
    // Flat: the rewrite streams, so a 200-fold larger file may not cost a megabyte more.
    const double spread = allValid ? (peakHigh - peakLow) / 1024.0 : NAN;
    Report("peak working set spread across the sizes (SETTING=1)", spread, "MB", 1.0,
           allValid && spread <= 1.0);
    return 0;
}

}  // namespace bench
