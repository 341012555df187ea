#pragma once
// Event<Args...>: a list of delegates raised together. Invoke walks a snapshot, so handlers may add or
// remove handlers (themselves included) while it runs; those changes apply from the next Invoke.
#include "platform/core/Delegate.h"

#include <vector>

namespace platform {

template <class... Args> class Event {
public:
    using Handler = Delegate<Args...>;

    Event() = default;
    Event(const Event& other) : handlers(other.handlers) {}
    Event& operator=(const Event& other) {
        handlers = other.handlers;
        return *this;
    }

    // Handlers whose target has died are dropped here, so lists of short-lived listeners stay short.
    void Add(const Handler& handler) {
        if (!handler) return;
        if (depth == 0) std::erase_if(handlers, [](const Handler& h) { return !h.TargetAlive(); });
        handlers.push_back(handler);
    }
    // Removes the last handler equal to this one (function and target), as multicast delegates do.
    void Remove(const Handler& handler) {
        for (size_t i = handlers.size(); i-- > 0;) {
            if (handlers[i] == handler) {
                handlers.erase(handlers.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
    }
    void Clear() { handlers.clear(); }
    size_t Count() const { return handlers.size(); }
    bool Contains(const Handler& handler) const {
        for (const auto& h : handlers)
            if (h == handler) return true;
        return false;
    }

    void Invoke(Args... args) {
        if (handlers.empty()) return;
        // The outermost call reuses one buffer; nested calls of the same event need their own.
        if (depth == 0) {
            snapshot.assign(handlers.begin(), handlers.end());
            ++depth;
            for (size_t i = 0; i < snapshot.size(); ++i)
                snapshot[i](args...);
            --depth;
        } else {
            std::vector<Handler> nested(handlers);
            ++depth;
            for (const auto& h : nested)
                h(args...);
            --depth;
        }
    }
    void operator()(Args... args) { Invoke(args...); }

private:
    std::vector<Handler> handlers;
    std::vector<Handler> snapshot;
    int depth = 0;
};

} // namespace platform
