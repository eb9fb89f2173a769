#pragma once

#include <memory>
#include <utility>
#include <vector>

namespace ui {

// Runs the model's handlers for a front end and knows whether one is running. A handler may
// close its own window: what showed it may still be on the stack below, so it is kept until
// the outermost handler has returned and destroyed then. A message box's loop runs handlers
// inside another; they count as one.
class Dispatcher {
public:
    template<typename Handler> void run(Handler &&handler) {
        ++m_depth;
        std::forward<Handler>(handler)();
        if (--m_depth == 0)
            m_retired.clear();
    }
    bool running() const { return m_depth > 0; }

    // Destroyed at once outside a handler, else once the outermost handler has returned.
    void retire(std::shared_ptr<void> gone) {
        if (running())
            m_retired.push_back(std::move(gone));
    }

private:
    int m_depth = 0;
    std::vector<std::shared_ptr<void>> m_retired;
};

} // namespace ui
