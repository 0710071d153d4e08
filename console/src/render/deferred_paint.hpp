#pragma once

#include "console/text_screen.hpp"
#include "model/screen_observer.hpp"
#include "render/screen_renderer.hpp"

namespace console {

// Holds back what the screen operations change until the program waits
// (a pause, a key poll, the failure report's key wait) or ends, so that the
// operations made between two waits reach the terminal as one paint. The
// terminal shows the model whenever the program waits.
class DeferredPaint final : public ScreenObserver {
public:
    explicit DeferredPaint(ScreenRenderer& renderer) : renderer_(renderer) {}

    void screenChanged(const TextScreen& /*screen*/, const ScreenDamage& damage) override {
        pending_.merge(damage);
        dirty_ = true;
    }

    // Sends what changed since the last flush.
    void flush(const TextScreen& screen) {
        if (dirty_) {
            renderer_.screenChanged(screen, pending_);
            forget();
        }
    }

    // The run's last paint.
    void finish(const TextScreen& screen) {
        renderer_.finish(screen, pending_);
        forget();
    }

    // Whether what is pending changes no more than one row: a turn of the
    // prompt, which a busy line may do without, not a new screen.
    bool pendingWithinOneRow() const {
        int rows = 0;
        for (int row = 1; row <= TextScreen::rows; ++row) {
            rows += pending_.row(row).empty() ? 0 : 1;
        }
        return rows <= 1;
    }

    // What is pending has been shown another way (a full repaint).
    void forget() {
        pending_.clear();
        dirty_ = false;
    }

private:
    ScreenRenderer& renderer_;
    ScreenDamage pending_;
    bool dirty_ = false;
};

}  // namespace console
