// The small dialog layer: a modal dialog from a template number, with
// per-class message tables that defer to their base's table.
#pragma once
#include <windows.h>

#include <type_traits>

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

// A row's call as the result the platform takes back: a handle as its value, a
// number as it is, and nothing as 0.
template <class Call> LRESULT MessageResult(Call&& call)
{
    using Result = decltype(call());
    if constexpr (std::is_void_v<Result>) {
        call();
        return 0;
    } else if constexpr (std::is_pointer_v<Result>) {
        return reinterpret_cast<LRESULT>(call());
    } else {
        return static_cast<LRESULT>(call());
    }
}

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
    // Every dialog's answer to a display change: back onto a monitor if it is
    // left on none, then the platform's own processing.
    void OnDisplayChange();

    bool m_defaultRequested = false;
    bool m_visibleInTemplate = false;
};

}  // namespace zentile

// Message tables. A class's table lists its rows between ZT_BEGIN_MESSAGE_MAP and
// ZT_END_MESSAGE_MAP, one row a line; inside it, `ThisClass` names the class being
// described. The formatter leaves the tables and these macros as they are laid out.
// clang-format off
#define ZT_DECLARE_MESSAGE_MAP()                                                          \
public:                                                                                   \
    static const ::zentile::MessageMap* GetThisMessageMap();                              \
                                                                                          \
protected:                                                                                \
    const ::zentile::MessageMap* GetMessageMap() const override                           \
    {                                                                                     \
        return GetThisMessageMap();                                                       \
    }

#define ZT_BEGIN_MESSAGE_MAP(Class, Base)                                                 \
    const ::zentile::MessageMap* Class::GetThisMessageMap()                               \
    {                                                                                     \
        using ThisClass [[maybe_unused]] = Class;                                         \
        using TheBase = Base;                                                             \
        static const ::zentile::MessageEntry entries[] = {

#define ZT_END_MESSAGE_MAP()                                                              \
            {0, 0, 0, nullptr}                                                            \
        };                                                                                \
        static const ::zentile::MessageMap map{TheBase::GetThisMessageMap(), entries};    \
        return &map;                                                                      \
    }

// One row: `call` runs for `message` (a WM_COMMAND only with the notification
// `code` from the control `id`; both are 0 for every other message) on `self`, the
// dialog as its own class, with the message's `wParam` and `lParam` at hand. What
// the call gives is the message's result; a call that gives nothing gives 0.
#define ZT_MESSAGE_ROW(message, code, id, call)                                           \
    {(message), (code), (id),                                                             \
     [](::zentile::CDialogBase& dialog, [[maybe_unused]] WPARAM wParam,                   \
        [[maybe_unused]] LPARAM lParam) -> LRESULT {                                      \
         [[maybe_unused]] ThisClass& self = static_cast<ThisClass&>(dialog);              \
         return ::zentile::MessageResult([&] { return call; });                           \
     }},

// The rows the program's dialogs use.
#define ZT_ON_BN_CLICKED(id, Handler)                                                     \
    ZT_MESSAGE_ROW(WM_COMMAND, BN_CLICKED, (id), self.Handler())
#define ZT_ON_WM_SYSCOMMAND()                                                             \
    ZT_MESSAGE_ROW(WM_SYSCOMMAND, 0, 0, self.OnSysCommand(static_cast<UINT>(wParam), lParam))
#define ZT_ON_WM_PAINT()                                                                  \
    ZT_MESSAGE_ROW(WM_PAINT, 0, 0, self.OnPaint())
#define ZT_ON_WM_QUERYDRAGICON()                                                          \
    ZT_MESSAGE_ROW(WM_QUERYDRAGICON, 0, 0, self.OnQueryDragIcon())
#define ZT_ON_WM_TIMER()                                                                  \
    ZT_MESSAGE_ROW(WM_TIMER, 0, 0, self.OnTimer(static_cast<UINT_PTR>(wParam)))
// clang-format on
