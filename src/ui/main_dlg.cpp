#include "ui/main_dlg.h"

#include "config/reassign.h"
#include "core/command_lines.h"
#include "core/countdown.h"
#include "core/ignore.h"
#include "core/path.h"
#include "core/placement.h"
#include "core/resolution_class.h"
#include "core/settings.h"
#include "launch/launcher.h"
#include "platform/display_modes.h"
#include "platform/error_box.h"
#include "platform/handles.h"
#include "platform/module_path.h"
#include "platform/profile.h"
#include "platform/win_error.h"
#include "ui/about_dlg.h"
#include "ui/process_state.h"

using namespace zentile;

// clang-format off
ZT_BEGIN_MESSAGE_MAP(CZentileDlg, zentile::CDialogBase)
    ZT_ON_WM_SYSCOMMAND()
    ZT_ON_WM_PAINT()
    ZT_ON_WM_QUERYDRAGICON()
    ZT_ON_BN_CLICKED(IDOK, OnBnClickedOk)
    ZT_ON_BN_CLICKED(IDCANCEL, OnBnClickedCancel)
    ZT_ON_BN_CLICKED(IDC_RESUME, OnBnClickedResume)
    ZT_ON_WM_TIMER()
ZT_END_MESSAGE_MAP()
// clang-format on

CZentileDlg::CZentileDlg() noexcept
    : CDialogBase(IDD_MAIN_DIALOG),
      m_hIcon(::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME)))
{
}

BOOL CZentileDlg::OnInitDialog()
{
    Ignore(CDialogBase::OnInitDialog());

    AddAboutEntry();
    Ignore(::SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon)));
    Ignore(::SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon)));

    m_szAppDir = RemoveFileSpec(ModuleFileName());

    const std::wstring iniPath = SettingsPath(m_szAppDir);
    const StartupSettings settings =
        ReadStartupSettings([&iniPath](std::wstring_view key, int defaultValue) {
            return ReadProfileInt(iniPath, kSettingsSection, key, defaultValue);
        });
    g_nCombo = settings.combo;
    g_nCount = settings.count;
    m_record = WallRecord(g_nCombo != 0, m_szAppDir, {ItemText(IDOK), ItemText(IDC_RESUME)});

    if (settings.setting != 0) {
        // A failed rewrite is reported, and the dialog is still made whole.
        try {
            ReassignLayoutMonitors(m_szAppDir, iniPath, settings.setting4K, settings.count,
                                   settings.monitors);
        } catch (...) {
            ReportCurrentException(m_hWnd);
        }
    }

    ApplyResolutionClass();
    return TRUE;
}

void CZentileDlg::AddAboutEntry()
{
    HMENU menu = ::GetSystemMenu(m_hWnd, FALSE);
    if (menu == nullptr)
        return;
    const wchar_t* text = nullptr;
    // With a zero length the call hands out the resource's own read-only text.
    const int length = ::LoadStringW(::GetModuleHandleW(nullptr), IDS_ABOUTBOX,
                                     reinterpret_cast<wchar_t*>(&text), 0);
    if (length <= 0 || text == nullptr)
        return;
    const std::wstring about(text, static_cast<std::size_t>(length));
    Ignore(::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr));
    Ignore(::AppendMenuW(menu, MF_STRING, IDM_ABOUTBOX, about.c_str()));
}

void CZentileDlg::ApplyResolutionClass()
{
    const bool combined = g_nCombo != 0;
    const auto widths = DisplayModeWidths();
    const bool fourK = IsFourK(PrimaryScreenWidth(), widths, combined);
    g_b4K = fourK ? 1 : 0;

    const ClassControls controls = ControlsFor(fourK, combined);
    const int box = controls.tickedBox == ClassBox::FourK ? IDC_CHECK_4K : IDC_CHECK_FHD;
    const int button = controls.hiddenButton == ActionButton::Join ? IDOK : IDC_RESUME;
    Ignore(::SendDlgItemMessageW(m_hWnd, box, BM_SETCHECK, BST_CHECKED, 0));
    Ignore(::ShowWindow(::GetDlgItem(m_hWnd, button), SW_HIDE));
    if (controls.hiddenButton == ActionButton::Join)
        MakeResumeTheDefault();
}

void CZentileDlg::MakeResumeTheDefault()
{
    // Enter acts on the button that shows. "2X2" is the template's default push
    // button; the default command moves to "Resume", and so does the look, which
    // DM_SETDEFID alone does not always take from the old button.
    Ignore(::SendMessageW(m_hWnd, DM_SETDEFID, IDC_RESUME, 0));
    Ignore(::SendDlgItemMessageW(m_hWnd, IDOK, BM_SETSTYLE, BS_PUSHBUTTON, TRUE));
    Ignore(::SendDlgItemMessageW(m_hWnd, IDC_RESUME, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE));
}

std::wstring CZentileDlg::ItemText(int control) const
{
    HWND item = ::GetDlgItem(m_hWnd, control);
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(item)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        ::GetWindowTextW(item, text.data(), static_cast<int>(text.size()))));
    return text;
}

bool CZentileDlg::Shows(int control) const
{
    const LONG_PTR style = ::GetWindowLongPtrW(::GetDlgItem(m_hWnd, control), GWL_STYLE);
    return (style & WS_VISIBLE) != 0;
}

PreparedProfileWrite CZentileDlg::PrepareCombo(std::wstring_view value, ReplaceSteps& steps) const
{
    return PrepareProfileText(SettingsPath(m_szAppDir), kSettingsSection, kKeyCombo, value, steps);
}

std::wstring CZentileDlg::Refusal(const PreparedProfileWrite& combo) const
{
    if (combo.Obstacle() == ReplaceObstacle::None)
        return {};
    return m_record.Refusal(combo.Obstacle(), SystemErrorText(combo.Error()));
}

ComboWrite CZentileDlg::CommitCombo(PreparedProfileWrite& combo) const
{
    const std::uint32_t error = combo.Commit();
    if (error == ERROR_SUCCESS)
        return {};
    return {false, SystemErrorText(error), combo.Obstacle()};
}

void CZentileDlg::Tell(const std::wstring& text) const
{
    if (!text.empty())
        ShowErrorBox(m_hWnd, text.c_str());
}

void CZentileDlg::OnSysCommand(UINT nID, LPARAM)
{
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg about;
        Ignore(about.DoModal(m_hWnd));
    } else {
        Default();
    }
}

void CZentileDlg::OnPaint()
{
    if (!::IsIconic(m_hWnd)) {
        Default();
        return;
    }
    PaintScope paint(m_hWnd);
    Ignore(::SendMessageW(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(paint.Dc()), 0));
    const int iconWidth = ::GetSystemMetrics(SM_CXICON);
    const int iconHeight = ::GetSystemMetrics(SM_CYICON);
    RECT client{};
    Ignore(::GetClientRect(m_hWnd, &client));
    const Point at = MinimisedIconPosition(client.right - client.left, client.bottom - client.top,
                                           iconWidth, iconHeight);
    Ignore(::DrawIcon(paint.Dc(), at.x, at.y, m_hIcon));
}

HCURSOR CZentileDlg::OnQueryDragIcon()
{
    return static_cast<HCURSOR>(m_hIcon);
}

void CZentileDlg::OnBnClickedOk()
{
    // Only a "2X2" that shows joins. The hidden one can still be given the focus
    // and pressed from the keyboard; on a wall that is joined that does nothing.
    if (!Shows(IDOK))
        return;
    // Nothing is joined that could not be recorded, and nothing else is asked:
    // the record is prepared first, and put in place once the tool has started.
    // A record whose tool could not start goes with its owner. The record's
    // system calls, its rename included, are made through `steps`.
    ReplaceSteps steps;
    PreparedProfileWrite combo = PrepareCombo(kComboJoined, steps);
    if (const std::wstring refusal = Refusal(combo); !refusal.empty()) {
        Tell(refusal);
        OnOK();
        return;
    }
    if (!LaunchToolCommand(m_hWnd, JoiningCommand(g_nCount, g_b4K != 0), m_szAppDir)) {
        OnOK();
        return;
    }
    Ignore(::SetTimer(m_hWnd, kCountdownTimerId, kCountdownPeriodMs, nullptr));
    m_record.Joined(CommitCombo(combo));

    const INT_PTR result = g_dlgCheck.DoModal(m_hWnd);
    // The countdown ends with the confirmation: no tick may separate a confirmed
    // wall while the error box of a missing Modeswap.exe waits for the user.
    Ignore(::KillTimer(m_hWnd, kCountdownTimerId));
    if (result == IDOK)
        Ignore(LaunchToolCommand(m_hWnd, kConfirm, m_szAppDir));
    Tell(m_record.AfterConfirmation());
    OnOK();
}

void CZentileDlg::OnBnClickedCancel()
{
    OnCancel();
}

void CZentileDlg::OnBnClickedResume()
{
    ReplaceSteps steps;
    PreparedProfileWrite combo = PrepareCombo(kComboSeparate, steps);
    if (const std::wstring refusal = Refusal(combo); !refusal.empty()) {
        Tell(refusal);
        OnCancel();
        return;
    }
    Separate(combo);
}

void CZentileDlg::Separate(PreparedProfileWrite& combo)
{
    if (LaunchToolCommand(m_hWnd, SeparatingCommand(g_b4K != 0), m_szAppDir))
        Tell(m_record.Separated(false, CommitCombo(combo)));
    OnCancel();
}

void CZentileDlg::SeparateAtTimeout()
{
    // Nothing is refused, so the separation starts first and is not held up by
    // a record that waits for another program's hold.
    if (LaunchToolCommand(m_hWnd, SeparatingCommand(g_b4K != 0), m_szAppDir)) {
        ReplaceSteps steps;
        PreparedProfileWrite combo = PrepareCombo(kComboSeparate, steps);
        Tell(m_record.Separated(true, CommitCombo(combo)));
    }
    OnCancel();
}

void CZentileDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kCountdownTimerId)
        return;

    const CountdownStep step = NextCountdownStep(g_nCountdown);
    g_nCountdown = step.secondsLeft;
    if (HWND check = g_dlgCheck.GetSafeHwnd())
        Ignore(::SetDlgItemTextW(check, IDC_STATIC_COUNTDOWN, step.text.c_str()));
    if (step.expired) {
        // No tick may come while an error box of the separation waits.
        Ignore(::KillTimer(m_hWnd, kCountdownTimerId));
        g_dlgCheck.Cancel();
        // The countdown is the safety net for a picture that nobody can see: it
        // separates even when that cannot be recorded, and says so.
        SeparateAtTimeout();
    }
    Default();
}
