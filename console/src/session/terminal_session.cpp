#include "session/terminal_session.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <span>
#include <string>
#include <thread>

#include "keys/key_bindings.hpp"
#include "keys/key_decoder.hpp"
#include "session/answers_without_memory.hpp"
#include "session/signals.hpp"
#include "session/stream_keyboard.hpp"
#include "session/tab_stop_check.hpp"
#include "terminfo/terminal_profile.hpp"
#include "terminfo/terminfo.hpp"
#include "tty/write_all.hpp"

namespace console {

namespace {

// How long the failure report waits before it empties the keyboard queue,
// so that keys typed with the failure do not dismiss it.
constexpr std::chrono::milliseconds failurePause{200};

// How long the rest of a terminal's answer may take once its start came,
// while memory has run out.
constexpr std::chrono::milliseconds answerRestWait{100};

// The first row below the screen, or the window's last: where the cursor
// goes when the run ends with the screen left standing.
int rowBelowScreen(const Terminal::Size& window) {
    return std::min(window.rows, TextScreen::rows + 1);
}

// The description of the terminal TERM names; it must be able to address
// the cursor.
Terminfo describedTerminal() {
    const char* term = std::getenv("TERM");
    if (term == nullptr) {
        throw TerminalUnavailable("cannot tell the terminal type: TERM is not set");
    }
    if (*term == '\0') {
        throw TerminalUnavailable("cannot tell the terminal type: TERM is empty");
    }
    const std::string name = term;
    const std::string what = "cannot use the terminal type '" + name + "': ";
    try {
        Terminfo entry = Terminfo::load(name);
        if (entry.string("cup").empty()) {
            throw TerminalUnavailable(what + "it has no cursor addressing");
        }
        if (!entry.expandsSafely("cup")) {
            throw TerminalUnavailable(what + "its cursor addressing takes a string parameter");
        }
        return entry;
    } catch (const TerminfoUnavailable& error) {
        throw TerminalUnavailable(what + error.what());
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
    flowControl_ = entry.flag("xon");
    const LocaleFacts locale = LocaleFacts::current();
    line_ = std::make_unique<PaddedLine>(
        *terminal_, [this](std::chrono::milliseconds pause) { pauseAfterOutput(pause); });
    // The profile is large: made on the heap, it takes no room of its own
    // on the stack beside the renderer's.
    auto profile = std::make_unique<TerminalProfile>(profileFor(entry, locale, colorWanted()));
    if (terminal_->newlineStartsRow()) {
        profile->newline = "\n";
    }
    profile->tabsKept = !terminal_->tabsExpand();
    renderer_ = std::make_unique<ScreenRenderer>(std::move(*profile), *line_);
    painter_ = std::make_unique<DeferredPaint>(*renderer_);
    const int wake = signals::wakeDescriptor();
    CursorQuestion question = cursorQuestionFor(entry);
    answerForm_ = question.answer;
    // The answers come back on the terminal's input: only a run that reads
    // it may ask. A speed that is not a slow line's says nothing of the
    // line (a pseudo-terminal says 38400 baud whatever carries it).
    queries_ = std::make_unique<TerminalQueries>(
        inputIsConsole_ ? question.bytes : std::string{},
        terminal_->slowLine() ? terminal_->bytesPerSecond() : 0U, *line_);
    queries_->askOnlyWhileNoKeysWait([this] {
        return terminal_->inputWaiting() || (terminalKeys_ != nullptr && terminalKeys_->keysHeld());
    });
    if (inputIsConsole_) {
        KeyDecoder decoder(keyBindingsFor(entry), locale.utf8);
        decoder.listenForReplies(std::move(question.answer), *queries_);
        auto keys = std::make_unique<TerminalKeyboard>(*terminal_, std::move(decoder), wake);
        terminalKeys_ = keys.get();
        keyboard_ = std::move(keys);
    } else {
        keyboard_ = std::make_unique<StreamKeyboard>(STDIN_FILENO, *terminal_, wake);
    }
    terminal_->watchWhileWriting(wake, inputIsConsole_ ? -1 : STDIN_FILENO);
    handBack_ = std::make_unique<HandBack>(*terminal_, *line_, *renderer_, *painter_, *queries_,
                                           terminalKeys_);
    const Terminal::Size size = windowSize();
    renderer_->resize(size.rows, size.columns);
    // The take-over's question, tab stops tested where tabs move the
    // cursor, is made now for the same reason as the hand-back below.
    const TabStopCheck stops = tabStopCheckFor(renderer_->profile(), size.columns);
    queries_->prepareFirst(renderer_->profile().cursorAddress(2, stops.from), 2, stops.from, stops);
    pacedLine_ = terminal_->slowLine();
    // Made now, while a failure still ends the run before the terminal is
    // touched: the take-over itself then needs no memory before the
    // terminal is in the program's modes.
    handBack_->prepare(screen_, rowBelowScreen(size));
}

TerminalSession::~TerminalSession() {
    handBack();
}

void TerminalSession::takeOver() {
    signals::install();
    try {
        enterProgramMode();
    } catch (...) {
        signals::uninstall();
        throw;
    }
    // From here on a failure is reported on the terminal.
    takenOver_ = true;
    // The first paint places the cursor afresh.
    queries_->askFirst();
    screen_.setObserver(painter_.get());
}

void TerminalSession::handBack() {
    if (!takenOver_) {
        return;
    }
    takenOver_ = false;
    screen_.setObserver(nullptr);
    handBack_->finish(screen_);
    signals::uninstall();
}

void TerminalSession::handBackBelowScreen() {
    if (!takenOver_) {
        return;
    }
    takenOver_ = false;
    screen_.setObserver(nullptr);
    handBack_->leaveBelow(screen_, rowBelowScreen(windowSize()));
    signals::uninstall();
}

void TerminalSession::show() {
    dropTabsWhereStopsDiffer();
    if (terminal_->stalled()) {
        // Nothing goes out until the terminal takes output again; then the
        // whole screen.
        if (terminal_->takesOutputAgain()) {
            line_->write(renderer_->profile().takeOver);
            resize();
        }
        return;
    }
    painter_->flush(screen_);
    queries_->askIfDue(renderer_->cursorRow(), renderer_->cursorColumn());
}

void TerminalSession::showUnlessLineBusy() {
    dropTabsWhereStopsDiffer();
    // A new screen goes out at once, busy line or not: only a turn of the
    // prompt (a change within one row) waits.
    if (!painter_->pendingWithinOneRow() || !lineBusy()) {
        show();
    }
}

// What was painted with tabs since the take-over's question went to the
// wrong cells wherever a tab was used: painted again in full without them,
// at once (a stalled terminal gets the whole screen once it takes output).
void TerminalSession::dropTabsWhereStopsDiffer() {
    if (!renderer_->usesTabs() || !queries_->tabStopsDiffer()) {
        return;
    }
    renderer_->stopUsingTabs();
    if (!terminal_->stalled()) {
        renderer_->repaint(screen_);
        painter_->forget();
    }
}

bool TerminalSession::lineBusy() {
    if (pacedLine_ && terminal_->unsentOutput() > 0) {
        return true;
    }
    return queries_->turnWaits();
}

void TerminalSession::enterProgramMode() {
    // With keys from elsewhere, the terminal's own signal keys keep working
    // as for any program reading a pipe. A terminal whose entry says it
    // holds the output back with XOFF and XON keeps doing so.
    terminal_->enterProgramMode(!inputIsConsole_, flowControl_);
    line_->write(renderer_->profile().takeOver);
}

// A terminal without a pad character is given its time after the bytes
// that ask for it have reached it: on a line that says what it has not sent
// yet, the time that takes comes first, but at most a second of it, so that
// a line held by flow control cannot hold the program longer.
void TerminalSession::pauseAfterOutput(std::chrono::milliseconds pause) {
    constexpr std::chrono::milliseconds longestDrain{1000};
    const unsigned rate = terminal_->bytesPerSecond();
    if (pacedLine_ && rate > 0) {
        pause += std::min(longestDrain,
                          std::chrono::milliseconds{terminal_->unsentOutput() * 1000 / rate});
    }
    std::this_thread::sleep_for(pause);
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
    handBack_->lend(screen_);
    signals::stopForJobControl();
    resume();
}

void TerminalSession::resume() {
    // Whoever had the terminal meanwhile may have changed its modes, its
    // tab stops and what it shows.
    enterProgramMode();
    const TabStopCheck stops = tabStopCheckFor(renderer_->profile(), windowSize().columns);
    queries_->askAgain(
        [this, &stops](int row) { return renderer_->profile().cursorAddress(row, stops.from); },
        stops.from, stops);
    resize();
}

// The window's size, or the entry's where the tty cannot tell.
Terminal::Size TerminalSession::windowSize() const {
    return terminal_->size().value_or(
        Terminal::Size{renderer_->profile().entryRows, renderer_->profile().entryColumns});
}

void TerminalSession::resize() {
    const Terminal::Size size = windowSize();
    handBack_->prepareCrashAt(rowBelowScreen(size));
    renderer_->resize(size.rows, size.columns);
    renderer_->repaint(screen_);
    painter_->forget();
}

KeyText TerminalSession::pollKey() {
    for (;;) {
        serviceSignals();
        // A poll of redirected input may wait for the next byte: the screen
        // is shown first, busy line or not.
        if (inputIsConsole_) {
            showUnlessLineBusy();
        } else {
            show();
        }
        KeyText key = keyboard_->pollKey();
        throwIfGone();
        // Redirected input blocks until a byte or a signal comes: a signal
        // that woke it is seen here.
        serviceSignals();
        // Every byte of redirected input is a key: a wait woken by anything
        // else (a signal, a stalled terminal taking output) waits again, so
        // that the program goes on only with a key.
        if (!key.empty() || inputIsConsole_) {
            return key;
        }
    }
}

void TerminalSession::awaitInput(std::chrono::milliseconds limit) {
    serviceSignals();
    showUnlessLineBusy();
    keyboard_->awaitInput(limit);
}

void TerminalSession::writePlain(std::string_view text) {
    if (const int error = writeAll(STDOUT_FILENO, text).error; error != 0) {
        reportWriteError_ = error;
    }
}

int TerminalSession::reportPrepared(std::string_view line, std::string_view keyPrompt) {
    if (!takenOver_) {
        return 0;
    }
    screen_.setObserver(nullptr);
    // A small window shows the size notice, not the screen: the report
    // takes its place.
    const int below = handBack_->writeReport(screen_.cursorRow(), windowSize().rows,
                                             renderer_->tooSmall(), line, keyPrompt);
    const int signal = awaitKeyWithoutMemory();
    takenOver_ = false;
    handBack_->leaveAt(below);
    signals::uninstall();
    return signal;
}

// The report's wait when memory has run out: the keys typed with the
// failure are thrown away, then any key from the terminal ends it, as do
// a hang-up and a signal that asks the process to end. No key is decoded:
// that may need memory. The terminal's answers to a question still open
// are taken out, there as at the throwing away, so that a terminal that
// answers late neither ends the report nor is waited for at the hand-back.
int TerminalSession::awaitKeyWithoutMemory() {
    std::this_thread::sleep_for(failurePause);
    AnswersWithoutMemory answers(answerForm_, *queries_);
    char bytes[64];
    for (std::size_t got = terminal_->readAvailable(bytes, sizeof bytes); got > 0;
         got = terminal_->readAvailable(bytes, sizeof bytes)) {
        (void)answers.take(std::string_view(bytes, got));
    }
    const int wake = signals::wakeDescriptor();
    bool answerBegun = false;
    for (;;) {
        // Other events (a stop, a resize) wait until the report is gone.
        int signal = 0;
        for (signals::Event event = signals::take(signal); event != signals::Event::none;
             event = signals::take(signal)) {
            if (event == signals::Event::terminate) {
                return signal;
            }
        }
        if (terminal_->gone()) {
            return 0;
        }
        if (const std::size_t got = terminal_->readAvailable(bytes, sizeof bytes); got > 0) {
            const AnswersWithoutMemory::Read read = answers.take(std::string_view(bytes, got));
            if (read == AnswersWithoutMemory::Read::key) {
                return 0;
            }
            answerBegun = read == AnswersWithoutMemory::Read::partialAnswer;
            continue;
        }
        // The rest of an answer comes at once; a start left alone is a key
        // (Escape).
        const Terminal::Ready ready = terminal_->wait(
            answerBegun ? answerRestWait : std::chrono::milliseconds{1000}, std::span(&wake, 1));
        if (answerBegun && !ready.any()) {
            return 0;
        }
        terminal_->checkAlive();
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
        // Any key press ends the wait, also one that yields no key text.
        if (keyboard_->pollKeyPress()) {
            return;
        }
        throwIfGone();
        show();
    }
}

}  // namespace console
