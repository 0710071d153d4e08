/*
 * Joins the terminal, renderer, screen and keyboard into one session. Screen changes reach the
 * terminal through the renderer, which observes the screen from the end of construction until
 * end(). Keys come from the terminal when standard input is one, otherwise from the redirected
 * stream.
 */
#include "console/console_session.hpp"

#include <unistd.h>

#include <optional>

#include "console/key_decoder.hpp"
#include "console/screen_renderer.hpp"
#include "console/terminal.hpp"
#include "console/terminal_keyboard.hpp"

namespace console {

namespace {

class TerminalSession : public ConsoleSession {
public:
    explicit TerminalSession(std::unique_ptr<Terminal> terminal)
        : terminal_(std::move(terminal)), renderer_(terminal_->profile(), *terminal_) {
        const Terminal::Size size = terminal_->size();
        renderer_.resize(size.rows, size.columns);
        if (isatty(STDIN_FILENO) != 0) {
            const Terminal& tty = *terminal_;
            terminalKeyboard_.emplace(
                *terminal_,
                KeyDecoder(keyBindingsFromTerminfo(
                               [&tty](const char* name) { return tty.capability(name); }),
                           terminal_->utf8()));
        } else {
            streamKeyboard_.emplace(STDIN_FILENO);
        }
        // Follows the steps that build the parts: if one of them throws, the destructor does not
        // run, and end() would not put the modes back.
        terminal_->enterProgramMode();
        screen_.setObserver(&renderer_);
    }

    ~TerminalSession() override { end(); }

    TextScreen& screen() override { return screen_; }

    Keyboard& keyboard() override {
        if (terminalKeyboard_) {
            return *terminalKeyboard_;
        }
        return *streamKeyboard_;
    }

    void end() override {
        if (ended_) {
            return;
        }
        // Set first, so that if a step below throws, a later call does not repeat the hand-back.
        ended_ = true;
        screen_.setObserver(nullptr);
        terminal_->write(renderer_.handBackSequence(screen_));
        terminal_->restoreModes();
    }

private:
    // Declared first because renderer_ is initialised from it, and because reverse destruction
    // then lets it outlive the renderer and keyboard that refer to it.
    std::unique_ptr<Terminal> terminal_;
    ScreenRenderer renderer_;
    TextScreen screen_;
    std::optional<TerminalKeyboard> terminalKeyboard_;
    std::optional<StreamKeyboard> streamKeyboard_;
    bool ended_ = false;
};

}  // namespace

std::unique_ptr<ConsoleSession> ConsoleSession::start() {
    return std::make_unique<TerminalSession>(Terminal::open());
}

}  // namespace console
