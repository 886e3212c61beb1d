// The main dialog: "2X2" while the monitors are separate, "Resume" while combined.
#pragma once
#include <string>

#include "core/wall_record.h"
#include "platform/dialog.h"
#include "platform/profile.h"
#include "ui/resource.h"

class CZentileDlg : public zentile::CDialogBase {
public:
    CZentileDlg() noexcept;

protected:
    BOOL OnInitDialog() override;

private:
    // The About box from the system menu; every other command as the system does it.
    void OnSysCommand(UINT nID, LPARAM lParam);
    // The icon in the middle of the minimised dialog.
    void OnPaint();
    // The icon shown while the minimised dialog is dragged.
    HCURSOR OnQueryDragIcon();
    // "2X2": prepares the record, joins, shows the confirmation and ends the program.
    void OnBnClickedOk();
    // The close box and Esc: ends the program and starts nothing.
    void OnBnClickedCancel();
    // "Resume": prepares the record, separates and ends the program.
    void OnBnClickedResume();
    // One second of the confirmation's countdown; its end separates.
    void OnTimer(UINT_PTR nIDEvent);

    // "About Zentile..." below a separator in the system menu.
    void AddAboutEntry();
    // Ticks the resolution class and hides the button of the state the wall is in.
    void ApplyResolutionClass();
    // Makes Enter and the default look go to "Resume" when "2X2" is hidden.
    void MakeResumeTheDefault();
    // Whether the control is visible, so that a hidden button does nothing.
    bool Shows(int control) const;
    // The text of a control, as the template or the program set it.
    std::wstring ItemText(int control) const;
    // A copy of info.ini with Combo set to `value`, made before anything starts;
    // it is put in place through `steps`.
    zentile::PreparedProfileWrite PrepareCombo(std::wstring_view value,
                                               zentile::ReplaceSteps& steps) const;
    // The error box that refuses an action whose record could not be prepared,
    // or empty when the action may start.
    std::wstring Refusal(const zentile::PreparedProfileWrite& combo) const;
    // Puts the prepared record in place once its tool has started.
    zentile::ComboWrite CommitCombo(zentile::PreparedProfileWrite& combo) const;
    // "Resume": starts the separation and records it with `combo`, then ends
    // the program.
    void Separate(zentile::PreparedProfileWrite& combo);
    // The countdown ran out: starts the separation, then records it as well as
    // info.ini lets it, and ends the program.
    void SeparateAtTimeout();
    // An error box with `text`, when there is one.
    void Tell(const std::wstring& text) const;

    // The program's icon, for the title bar and the minimised dialog.
    HICON m_hIcon;
    // The directory of the running executable, found once at initialisation; it
    // has no length limit, so a deep program directory is still the right one.
    std::wstring m_szAppDir;
    // What info.ini records of the wall, and what is still to be told about it.
    zentile::WallRecord m_record;

    ZT_DECLARE_MESSAGE_MAP()
};
