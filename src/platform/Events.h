#pragma once
// Stand-in for the events a class raises to its host (RaiseEvent): handlers run
// synchronously, in the order they were connected, inside the raising operation.
#include <functional>
#include <vector>

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    void connect(Handler h) { handlers_.push_back(std::move(h)); }
    void clear() { handlers_.clear(); }
    bool connected() const { return !handlers_.empty(); }
    void operator()(Args... args) const {
        for (const auto& h : handlers_) h(args...);
    }

private:
    std::vector<Handler> handlers_;
};
