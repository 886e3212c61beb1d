// The dialog layer: modal runs, message tables that defer to their base,
// default processing, end requests and the error box for escaped exceptions.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/dialog.h"
#include "platform/win_error.h"

using zentile::CDialogBase;

namespace {

constexpr UINT kTestTemplate = 200;
constexpr UINT kButtonTen = 10;

void Post(HWND hwnd, UINT id)
{
    ::PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}

// Finds the error box of this process's GUI thread, records its text and closes it.
class ErrorBoxWatcher {
public:
    ErrorBoxWatcher() : m_thread(::GetCurrentThreadId()), m_worker([this] { Watch(); }) {}
    ~ErrorBoxWatcher()
    {
        m_stop = true;
        if (m_worker.joinable())
            m_worker.join();
    }
    std::vector<std::wstring> Texts()
    {
        m_stop = true;
        if (m_worker.joinable())
            m_worker.join();
        return m_texts;
    }

private:
    void Watch()
    {
        while (!m_stop) {
            HWND box = nullptr;
            ::EnumThreadWindows(
                m_thread,
                [](HWND w, LPARAM out) -> BOOL {
                    wchar_t cls[32] = {}, caption[32] = {};
                    ::GetClassNameW(w, cls, 32);
                    ::GetWindowTextW(w, caption, 32);
                    if (std::wstring(cls) == L"#32770" && std::wstring(caption) == L"Zentile" &&
                        ::IsWindowVisible(w)) {
                        *reinterpret_cast<HWND*>(out) = w;
                        return FALSE;
                    }
                    return TRUE;
                },
                reinterpret_cast<LPARAM>(&box));
            if (box != nullptr) {
                wchar_t text[512] = {};
                ::GetDlgItemTextW(box, 0xFFFF, text, 512);
                m_texts.emplace_back(text);
                // Until the box has taken it, the request may be dropped: repeat it.
                for (int i = 0; ::IsWindow(box) && !m_stop && i < 500; ++i) {
                    if (i % 20 == 0)
                        ::PostMessageW(box, WM_COMMAND, IDOK, 0);
                    ::Sleep(10);
                }
            }
            ::Sleep(10);
        }
    }
    DWORD m_thread;
    std::atomic<bool> m_stop{false};
    std::vector<std::wstring> m_texts;
    std::thread m_worker;
};

// Ends itself with whatever commands it posts to itself at start.
class Scripted : public CDialogBase {
public:
    explicit Scripted(std::vector<UINT> commands, UINT templateId = kTestTemplate)
        : CDialogBase(templateId), m_commands(std::move(commands))
    {
    }

protected:
    BOOL OnInitDialog() override
    {
        for (UINT id : m_commands)
            Post(m_hWnd, id);
        return TRUE;
    }
    std::vector<UINT> m_commands;
};

class WithTable : public Scripted {
public:
    using Scripted::Scripted;
    int tens = 0;
    int oks = 0;
    std::vector<WPARAM> sysCommands;
    bool passSysCommands = false;
    bool throwOnTen = false;

private:
    void OnTen()
    {
        ++tens;
        if (throwOnTen)
            throw std::runtime_error("the handler failed");
    }
    void OnSysCommand(UINT id, LPARAM)
    {
        sysCommands.push_back(id);
        if (passSysCommands)
            Default();
        else
            Post(m_hWnd, IDOK);
    }
    ZT_DECLARE_MESSAGE_MAP()
};

// clang-format off
ZT_BEGIN_MESSAGE_MAP(WithTable, Scripted)
    ZT_ON_BN_CLICKED(kButtonTen, OnTen)
    ZT_ON_WM_SYSCOMMAND()
ZT_END_MESSAGE_MAP()
// clang-format on

// Its own row for IDOK wins over the base's.
class OwnOk : public Scripted {
public:
    using Scripted::Scripted;

private:
    void OnMyOk()
    {
        EndDialog(5);
        EndDialog(7);
    }
    ZT_DECLARE_MESSAGE_MAP()
};

// clang-format off
ZT_BEGIN_MESSAGE_MAP(OwnOk, Scripted)
    ZT_ON_BN_CLICKED(IDOK, OnMyOk)
ZT_END_MESSAGE_MAP()
// clang-format on

class ThrowsAtInit : public Scripted {
public:
    using Scripted::Scripted;

protected:
    BOOL OnInitDialog() override
    {
        Scripted::OnInitDialog();
        throw zentile::UserError(L"Could not read W\u00e4nde.txt");
    }
};

}  // namespace

TEST(DialogLayer, BaseTableEndsWithOkAndCancel)
{
    EXPECT_EQ(Scripted({IDOK}).DoModal(), IDOK);
    EXPECT_EQ(Scripted({IDCANCEL}).DoModal(), IDCANCEL);
}

TEST(DialogLayer, AMissingTemplateGivesMinusOne)
{
    EXPECT_EQ(Scripted({IDOK}, 4242).DoModal(), -1);
}

TEST(DialogLayer, DerivedTableDefersToTheBase)
{
    WithTable dlg({kButtonTen, kButtonTen, IDOK});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.tens, 2);
}

TEST(DialogLayer, ASecondEndRequestReplacesTheResult)
{
    OwnOk dlg({IDOK});
    EXPECT_EQ(dlg.DoModal(), 7);
    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
}

namespace {
// Sends itself the Close system command; swallowing it, the handler ends with OK.
class ClosesThenOks : public WithTable {
public:
    using WithTable::WithTable;

protected:
    BOOL OnInitDialog() override
    {
        ::PostMessageW(m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        return TRUE;
    }
};
}  // namespace

namespace {
// Given a tick, asks itself for its drag icon, which it answers with the arrow
// cursor, and ends.
class WithResults : public Scripted {
public:
    WithResults() : Scripted({}) {}
    std::vector<UINT_PTR> ticks;
    LRESULT answer = 0;

protected:
    BOOL OnInitDialog() override
    {
        ::PostMessageW(m_hWnd, WM_TIMER, 42, 0);
        return TRUE;
    }

private:
    HCURSOR OnQueryDragIcon() { return ::LoadCursorW(nullptr, IDC_ARROW); }
    void OnTimer(UINT_PTR id)
    {
        ticks.push_back(id);
        answer = ::SendMessageW(m_hWnd, WM_QUERYDRAGICON, 0, 0);
        EndDialog(IDOK);
    }
    ZT_DECLARE_MESSAGE_MAP()
};

// clang-format off
ZT_BEGIN_MESSAGE_MAP(WithResults, Scripted)
    ZT_ON_WM_QUERYDRAGICON()
    ZT_ON_WM_TIMER()
ZT_END_MESSAGE_MAP()
// clang-format on
}  // namespace

TEST(DialogLayer, ARowHandsOnTheParametersAndGivesBackTheHandlersResult)
{
    WithResults dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.ticks, (std::vector<UINT_PTR>{42}));
    EXPECT_EQ(dlg.answer, reinterpret_cast<LRESULT>(::LoadCursorW(nullptr, IDC_ARROW)));
}

TEST(DialogLayer, DefaultProcessingOnlyWhenAsked)
{
    ClosesThenOks swallow(std::vector<UINT>{});
    EXPECT_EQ(swallow.DoModal(), IDOK);
    EXPECT_EQ(swallow.sysCommands, (std::vector<WPARAM>{SC_CLOSE}));

    ClosesThenOks pass(std::vector<UINT>{});
    pass.passSysCommands = true;
    EXPECT_EQ(pass.DoModal(), IDCANCEL);  // the platform turned Close into IDCANCEL
}

TEST(DialogLayer, AnExceptionFromAHandlerIsShownAndTheDialogGoesOn)
{
    ErrorBoxWatcher watcher;
    WithTable dlg({kButtonTen, kButtonTen, IDCANCEL});
    dlg.throwOnTen = true;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.tens, 2);
    EXPECT_EQ(watcher.Texts(),
              (std::vector<std::wstring>{L"the handler failed", L"the handler failed"}));
}

TEST(DialogLayer, AnExceptionFromInitialisationIsShownAndTheDialogStillOpens)
{
    ErrorBoxWatcher watcher;
    EXPECT_EQ(ThrowsAtInit({IDCANCEL}).DoModal(), IDCANCEL);
    EXPECT_EQ(watcher.Texts(), (std::vector<std::wstring>{L"Could not read W\u00e4nde.txt"}));
}

namespace {
constexpr UINT kVisibleTemplate = 201;

// Records where it stands when its first command arrives, then ends.
class Placed : public Scripted {
public:
    Placed(UINT templateId, std::optional<POINT> moveTo)
        : Scripted({IDOK}, templateId), m_moveTo(moveTo)
    {
    }
    RECT rect{};

protected:
    BOOL OnInitDialog() override
    {
        if (m_moveTo)
            ::SetWindowPos(m_hWnd, nullptr, m_moveTo->x, m_moveTo->y, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return Scripted::OnInitDialog();
    }
    void OnOK() override
    {
        ::GetWindowRect(m_hWnd, &rect);
        Scripted::OnOK();
    }

private:
    std::optional<POINT> m_moveTo;
};

// A plain top-level window to own the dialog.
struct OwnerWindow {
    OwnerWindow(RECT r, bool visible)
        : hwnd(::CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP | (visible ? WS_VISIBLE : 0),
                                 r.left, r.top, r.right - r.left, r.bottom - r.top, nullptr,
                                 nullptr, ::GetModuleHandleW(nullptr), nullptr))
    {
    }
    ~OwnerWindow() { ::DestroyWindow(hwnd); }
    HWND hwnd;
};
}  // namespace

TEST(DialogLayer, AHiddenUnplacedDialogFirstShowsCentredOverItsOwnerOnTheScreen)
{
    RECT work{};
    ASSERT_TRUE(::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    const POINT workCentre{(work.left + work.right) / 2, (work.top + work.bottom) / 2};
    // What is checked: the dialog's centre, its top-left corner, or that it is
    // flush with the work area's bottom-right corner.
    enum class Expect { Centre, TopLeft, BottomRightInWork };
    struct Case {
        const char* what;
        UINT templateId;
        std::optional<RECT> owner;
        bool ownerVisible;
        std::optional<POINT> moveTo;
        Expect expect;
        POINT at;
    };
    const Case cases[] = {
        {"owned, owner in view",
         kTestTemplate,
         RECT{300, 200, 900, 600},
         true,
         {},
         Expect::Centre,
         {600, 400}},
        {"unowned", kTestTemplate, {}, false, {}, Expect::Centre, workCentre},
        {"owner hidden",
         kTestTemplate,
         RECT{300, 200, 900, 600},
         false,
         {},
         Expect::Centre,
         workCentre},
        {"owner at the bottom right",
         kTestTemplate,
         RECT{work.right - 50, work.bottom - 20, work.right, work.bottom},
         true,
         {},
         Expect::BottomRightInWork,
         {}},
        {"placed by its initialisation",
         kTestTemplate,
         RECT{300, 200, 900, 600},
         true,
         POINT{37, 41},
         Expect::TopLeft,
         {37, 41}},
        {"shown from creation", kVisibleTemplate, {}, false, {}, Expect::TopLeft, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<OwnerWindow> owner;
        if (c.owner)
            owner.emplace(*c.owner, c.ownerVisible);
        Placed dlg(c.templateId, c.moveTo);
        ASSERT_EQ(dlg.DoModal(owner ? owner->hwnd : nullptr), IDOK);
        const RECT& r = dlg.rect;
        ASSERT_GT(r.right - r.left, 0);
        switch (c.expect) {
        case Expect::Centre:
            EXPECT_NEAR((r.left + r.right) / 2, c.at.x, 1);
            EXPECT_NEAR((r.top + r.bottom) / 2, c.at.y, 1);
            break;
        case Expect::TopLeft:
            EXPECT_EQ(r.left, c.at.x);
            EXPECT_EQ(r.top, c.at.y);
            break;
        case Expect::BottomRightInWork:
            EXPECT_EQ(r.right, work.right);
            EXPECT_EQ(r.bottom, work.bottom);
            break;
        }
    }
}

namespace {
// Placed by its initialisation, then told that the display changed.
class PlacedThenDisplayChange : public Placed {
public:
    using Placed::Placed;

protected:
    BOOL OnInitDialog() override
    {
        ::PostMessageW(m_hWnd, WM_DISPLAYCHANGE, 32, MAKELPARAM(1920, 1080));
        return Placed::OnInitDialog();
    }
};
}  // namespace

// Every dialog, with no handler of its own, comes back after a display change
// that left it on no monitor, centred on the primary monitor's work area; one
// that still shows stays where it is.
TEST(DialogLayer, ADisplayChangeBringsBackADialogLeftOffEveryMonitor)
{
    RECT work{};
    ASSERT_TRUE(::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));

    PlacedThenDisplayChange lost(kTestTemplate, POINT{20000, 20000});
    ASSERT_EQ(lost.DoModal(), IDOK);
    EXPECT_NEAR((lost.rect.left + lost.rect.right) / 2, (work.left + work.right) / 2, 1);
    EXPECT_NEAR((lost.rect.top + lost.rect.bottom) / 2, (work.top + work.bottom) / 2, 1);

    PlacedThenDisplayChange seen(kTestTemplate, POINT{37, 41});
    ASSERT_EQ(seen.DoModal(), IDOK);
    EXPECT_EQ(seen.rect.left, 37);
    EXPECT_EQ(seen.rect.top, 41);
}
