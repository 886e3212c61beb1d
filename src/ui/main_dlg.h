// The main dialog: "2X2" while the monitors are separate, "Resume" while combined.
#pragma once
#include <string>

#include "core/wall_record.h"
#include "platform/dialog.h"
#include "ui/resource.h"

class CZentileDlg : public zentile::CDialogBase {
public:
    CZentileDlg() noexcept;

protected:
    BOOL OnInitDialog() override;

private:
    void OnSysCommand(UINT nID, LPARAM lParam);
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnBnClickedOk();
    void OnBnClickedCancel();
    void OnBnClickedResume();
    void OnTimer(UINT_PTR nIDEvent);

    void AddAboutEntry();
    void ApplyResolutionClass();
    void MakeResumeTheDefault();
    bool Shows(int control) const;
    // The text of a control, as the template or the program set it.
    std::wstring ItemText(int control) const;
    bool MayStart() const;
    zentile::ComboWrite WriteCombo(std::wstring_view value) const;
    void Separate(bool timedOut);
    void Tell(const std::wstring& text) const;

    HICON m_hIcon;
    // The directory of the running executable, found once at initialisation; it
    // has no length limit, so a deep program directory is still the right one.
    std::wstring m_szAppDir;
    // What info.ini records of the wall, and what is still to be told about it.
    zentile::WallRecord m_record;

    ZT_DECLARE_MESSAGE_MAP()
};
