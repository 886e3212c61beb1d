// A clean-up that runs when its scope is left, by return or by exception,
// unless it has been dismissed because the work it undoes succeeded.
#pragma once
#include <utility>

namespace zentile {

template <class Action> class ScopeGuard {
public:
    explicit ScopeGuard(Action action) : m_action(std::move(action)) {}
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;
    ~ScopeGuard()
    {
        if (m_armed)
            m_action();
    }
    void Dismiss() noexcept { m_armed = false; }

private:
    Action m_action;
    bool m_armed = true;
};

}  // namespace zentile
