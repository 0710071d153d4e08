#include "terminal_session.hpp"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "key_decoder.hpp"
#include "signals.hpp"
#include "terminal_profile.hpp"
#include "terminfo.hpp"

namespace console {

namespace {

// How long the failure report waits before it empties the keyboard queue,
// so that keys typed with the failure do not dismiss it.
constexpr std::chrono::milliseconds failurePause{200};

// The description of the terminal TERM names; it must be able to address
// the cursor.
Terminfo describedTerminal() {
    const char* term = std::getenv("TERM");
    const std::string name = term != nullptr ? term : "";
    try {
        Terminfo entry = Terminfo::load(name);
        if (entry.string("cup").empty()) {
            throw TerminalUnavailable(
                "lotto639 needs a terminal with cursor addressing; TERM names one without it");
        }
        return entry;
    } catch (const TerminfoUnavailable&) {
        throw TerminalUnavailable("lotto639 does not know the terminal type '" + name +
                                  "' (set TERM to a terminal in the terminfo database)");
    }
}

// The no-color convention: NO_COLOR set to anything but the empty string.
bool colorWanted() {
    const char* noColor = std::getenv("NO_COLOR");
    return noColor == nullptr || *noColor == '\0';
}

}  // namespace

TerminalSession::TerminalSession()
    : terminal_(Terminal::open()),
      inputIsConsole_(isatty(STDIN_FILENO) != 0),
      outputIsConsole_(isatty(STDOUT_FILENO) != 0) {
    Terminfo entry = describedTerminal();
    entry.setOutputSpeed(terminal_->outputSpeed());
    const LocaleFacts locale = LocaleFacts::current();
    renderer_ =
        std::make_unique<ScreenRenderer>(profileFor(entry, locale, colorWanted()), *terminal_);
    painter_ = std::make_unique<DeferredPaint>(*renderer_);
    const int wake = signals::wakeDescriptor();
    if (inputIsConsole_) {
        keyboard_ = std::make_unique<TerminalKeyboard>(
            *terminal_, KeyDecoder(keyBindingsFor(entry), locale.utf8), wake);
    } else {
        keyboard_ = std::make_unique<StreamKeyboard>(STDIN_FILENO, *terminal_, wake);
    }
    const Terminal::Size size = terminal_->size().value_or(
        Terminal::Size{renderer_->profile().entryRows, renderer_->profile().entryColumns});
    renderer_->resize(size.rows, size.columns);
    pacedLine_ = terminal_->slowLine();
}

TerminalSession::~TerminalSession() {
    handBack();
}

void TerminalSession::takeOver() {
    signals::install();
    enterProgramMode();
    screen_.setObserver(painter_.get());
    takenOver_ = true;
}

void TerminalSession::handBack() {
    if (!takenOver_) {
        return;
    }
    takenOver_ = false;
    screen_.setObserver(nullptr);
    painter_->finish(screen_);
    leaveProgramMode();
    signals::uninstall();
}

void TerminalSession::show() {
    painter_->flush(screen_);
}

void TerminalSession::showUnlessLineBusy() {
    if (!pacedLine_ || terminal_->unsentOutput() == 0) {
        show();
    }
}

void TerminalSession::enterProgramMode() {
    terminal_->enterProgramMode();
    terminal_->write(renderer_->profile().takeOver);
}

void TerminalSession::leaveProgramMode() {
    terminal_->write(renderer_->handBackSequence(screen_) + renderer_->profile().keypadLocal);
    terminal_->restoreModes();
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

void TerminalSession::throwIfGone() {
    terminal_->checkAlive();
    if (terminal_->gone()) {
        throw TerminalGone();
    }
}

void TerminalSession::suspend() {
    // Give the shell its terminal back while stopped.
    show();
    leaveProgramMode();
    signals::stopForJobControl();
    resume();
}

void TerminalSession::resume() {
    // Whoever had the terminal meanwhile may have changed its modes and
    // what it shows.
    enterProgramMode();
    resize();
}

void TerminalSession::resize() {
    const Terminal::Size size = terminal_->size().value_or(
        Terminal::Size{renderer_->profile().entryRows, renderer_->profile().entryColumns});
    renderer_->resize(size.rows, size.columns);
    renderer_->repaint(screen_);
    painter_->forget();
}

KeyText TerminalSession::pollKey() {
    serviceSignals();
    // A poll of redirected input may wait for the next byte: the screen is
    // shown first, busy line or not.
    if (inputIsConsole_) {
        showUnlessLineBusy();
    } else {
        show();
    }
    KeyText key = keyboard_->pollKey();
    throwIfGone();
    // Redirected input blocks until a byte or a signal comes: a signal that
    // woke it is seen before the empty key goes back to the program.
    serviceSignals();
    return key;
}

void TerminalSession::awaitInput(std::chrono::milliseconds limit) {
    serviceSignals();
    showUnlessLineBusy();
    keyboard_->awaitInput(limit);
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
    show();
    std::this_thread::sleep_for(failurePause);
}

void TerminalSession::discardWaitingKeys() {
    keyboard_->discardWaiting();
}

// Only called when input is the terminal.
void TerminalSession::waitForKey() {
    show();
    for (;;) {
        keyboard_->awaitInput(std::chrono::milliseconds{1000});
        serviceSignals();
        if (!keyboard_->pollKey().empty()) {
            return;
        }
        throwIfGone();
    }
}

}  // namespace console
