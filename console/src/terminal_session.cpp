#include "terminal_session.hpp"

#include <unistd.h>

#include <thread>

#include "console/key_decoder.hpp"
#include "console/signals.hpp"

namespace console {

namespace {

// How long the failure report waits before it empties the keyboard queue,
// so that keys typed with the failure do not dismiss it.
constexpr std::chrono::milliseconds failurePause{200};

KeyDecoder decoderFor(const Terminal& terminal) {
    return KeyDecoder(keyBindingsFromTerminfo(
                          [&terminal](const char* name) { return terminal.capability(name); }),
                      terminal.utf8());
}

}  // namespace

TerminalSession::TerminalSession()
    : terminal_(Terminal::open()),
      renderer_(terminal_->profile(), *terminal_),
      inputIsConsole_(isatty(STDIN_FILENO) != 0),
      outputIsConsole_(isatty(STDOUT_FILENO) != 0) {
    const Terminal::Size size = terminal_->size();
    renderer_.resize(size.rows, size.columns);
    if (inputIsConsole_) {
        terminalKeyboard_.emplace(*terminal_, decoderFor(*terminal_));
    } else {
        streamKeyboard_.emplace(STDIN_FILENO, -1, terminal_->descriptor());
    }
}

TerminalSession::~TerminalSession() {
    handBack();
}

void TerminalSession::takeOver() {
    signals::install();
    terminal_->setWakeDescriptor(signals::wakeDescriptor());
    if (streamKeyboard_) {
        streamKeyboard_.emplace(STDIN_FILENO, signals::wakeDescriptor(), terminal_->descriptor());
    }
    terminal_->enterProgramMode();
    screen_.setObserver(&renderer_);
    takenOver_ = true;
}

void TerminalSession::handBack() {
    if (!takenOver_) {
        return;
    }
    takenOver_ = false;
    screen_.setObserver(nullptr);
    terminal_->write(renderer_.handBackSequence(screen_));
    terminal_->restoreModes();
    signals::uninstall();
}

void TerminalSession::serviceSignals() {
    int signal = 0;
    for (;;) {
        switch (signals::take(signal)) {
        case signals::Event::none:
            return;
        case signals::Event::terminate:
            throw TerminationRequested(signal);
        case signals::Event::suspend:
            suspend();
            break;
        case signals::Event::resume:
            resume();
            break;
        case signals::Event::resize:
            resize();
            break;
        }
    }
}

void TerminalSession::suspend() {
    // Give the shell its terminal back while stopped.
    terminal_->write(renderer_.handBackSequence(screen_));
    terminal_->restoreModes();
    signals::stopForJobControl();
    resume();
}

void TerminalSession::resume() {
    // Whoever had the terminal meanwhile may have changed its modes and
    // what it shows.
    terminal_->enterProgramMode();
    resize();
}

void TerminalSession::resize() {
    const Terminal::Size size = terminal_->size();
    renderer_.resize(size.rows, size.columns);
    renderer_.repaint(screen_);
}

KeyText TerminalSession::pollKey() {
    serviceSignals();
    KeyText key = terminalKeyboard_ ? terminalKeyboard_->pollKey() : streamKeyboard_->pollKey();
    terminal_->checkAlive();
    if (terminal_->gone()) {
        throw TerminalGone();
    }
    // Redirected input blocks until a byte or a signal comes: a signal that
    // woke it is seen before the empty key goes back to the program.
    serviceSignals();
    return key;
}

void TerminalSession::awaitInput(std::chrono::milliseconds limit) {
    serviceSignals();
    if (terminalKeyboard_) {
        terminalKeyboard_->awaitInput(limit);
    } else {
        streamKeyboard_->awaitInput(limit);
    }
}

void TerminalSession::writePlain(std::string_view text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (written <= 0) {
            return;
        }
        done += static_cast<std::size_t>(written);
    }
}

void TerminalSession::pause() {
    std::this_thread::sleep_for(failurePause);
}

void TerminalSession::discardWaitingKeys() {
    if (terminalKeyboard_) {
        terminalKeyboard_->discardWaiting();
    }
}

void TerminalSession::waitForKey() {
    if (!terminalKeyboard_) {
        return;
    }
    for (;;) {
        terminalKeyboard_->awaitInput(std::chrono::milliseconds{1000});
        serviceSignals();
        if (!terminalKeyboard_->pollKey().empty()) {
            return;
        }
        terminal_->checkAlive();
        if (terminal_->gone()) {
            throw TerminalGone();
        }
    }
}

}  // namespace console
