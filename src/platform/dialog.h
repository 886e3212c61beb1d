// The small dialog layer: a modal dialog from a template number, with
// per-class message tables that defer to their base's table.
#pragma once
#include <windows.h>

namespace zentile {

class CDialogBase;

// One row of a message table. For WM_COMMAND the row names the notification
// code and the control identifier; for every other message both are 0.
struct MessageEntry {
    UINT message;
    UINT code;
    UINT id;
    LRESULT (*invoke)(CDialogBase& self, WPARAM wParam, LPARAM lParam);
};

struct MessageMap {
    const MessageMap* base;
    const MessageEntry* entries;  // ends with a row whose invoke is null
};

class CDialogBase {
public:
    explicit CDialogBase(UINT templateId) noexcept : m_nIDTemplate(templateId) {}
    virtual ~CDialogBase() = default;
    CDialogBase(const CDialogBase&) = delete;
    CDialogBase& operator=(const CDialogBase&) = delete;

    // Creates the dialog from its template, owned by `parent` (or none), and runs
    // it until it ends. Returns the result it ended with, or -1 when it could not
    // be created. A dialog that is neither shown by its template nor placed by its
    // initialisation first shows centred over its owner, inside the owner's monitor.
    // After a display change, a dialog left on no monitor comes back to the primary one.
    INT_PTR DoModal(HWND parent = nullptr);

    HWND GetSafeHwnd() const noexcept { return m_hWnd; }

    // Ends the dialog with a result. A second request while it is ending only
    // replaces the result; nothing is closed twice.
    void EndDialog(INT_PTR result) noexcept;

    static const MessageMap* GetThisMessageMap();

protected:
    virtual const MessageMap* GetMessageMap() const { return GetThisMessageMap(); }

    virtual BOOL OnInitDialog() { return TRUE; }
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }

    // Asks for the platform's default processing of the message being handled.
    void Default() noexcept { m_defaultRequested = true; }

    HWND m_hWnd = nullptr;
    const UINT m_nIDTemplate;

private:
    static INT_PTR CALLBACK StaticDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam);
    const MessageEntry* FindEntry(UINT message, WPARAM wParam) const;
    void CentreIfUnplaced(const RECT& beforeInit) noexcept;
    void BringBackIfOffScreen() noexcept;

    bool m_defaultRequested = false;
    bool m_visibleInTemplate = false;
};

}  // namespace zentile

// Message tables. Inside the table, `ThisClass` names the class being described.
#define ZT_DECLARE_MESSAGE_MAP()                                \
public:                                                         \
    static const ::zentile::MessageMap* GetThisMessageMap();    \
                                                                \
protected:                                                      \
    const ::zentile::MessageMap* GetMessageMap() const override \
    {                                                           \
        return GetThisMessageMap();                             \
    }

#define ZT_BEGIN_MESSAGE_MAP(Class, Base)                   \
    const ::zentile::MessageMap* Class::GetThisMessageMap() \
    {                                                       \
        using ThisClass [[maybe_unused]] = Class;           \
        using TheBase = Base;                               \
        static const ::zentile::MessageEntry entries[] = {

#define ZT_END_MESSAGE_MAP()                                                       \
    {                                                                              \
        0, 0, 0, nullptr                                                           \
    }                                                                              \
    }                                                                              \
    ;                                                                              \
    static const ::zentile::MessageMap map{TheBase::GetThisMessageMap(), entries}; \
    return &map;                                                                   \
    }

#define ZT_ON_BN_CLICKED(id, Handler)                                                         \
    {WM_COMMAND, BN_CLICKED, (id), [](::zentile::CDialogBase& d, WPARAM, LPARAM) -> LRESULT { \
         static_cast<ThisClass&>(d).Handler();                                                \
         return 0;                                                                            \
     }},

#define ZT_ON_WM_SYSCOMMAND()                                                            \
    {WM_SYSCOMMAND, 0, 0, [](::zentile::CDialogBase& d, WPARAM w, LPARAM l) -> LRESULT { \
         static_cast<ThisClass&>(d).OnSysCommand(static_cast<UINT>(w), l);               \
         return 0;                                                                       \
     }},

#define ZT_ON_WM_PAINT()                                                        \
    {WM_PAINT, 0, 0, [](::zentile::CDialogBase& d, WPARAM, LPARAM) -> LRESULT { \
         static_cast<ThisClass&>(d).OnPaint();                                  \
         return 0;                                                              \
     }},

#define ZT_ON_WM_QUERYDRAGICON()                                                         \
    {WM_QUERYDRAGICON, 0, 0, [](::zentile::CDialogBase& d, WPARAM, LPARAM) -> LRESULT {  \
         return reinterpret_cast<LRESULT>(static_cast<ThisClass&>(d).OnQueryDragIcon()); \
     }},

#define ZT_ON_WM_TIMER()                                                          \
    {WM_TIMER, 0, 0, [](::zentile::CDialogBase& d, WPARAM w, LPARAM) -> LRESULT { \
         static_cast<ThisClass&>(d).OnTimer(static_cast<UINT_PTR>(w));            \
         return 0;                                                                \
     }},
