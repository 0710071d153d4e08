// System calls of the program while it only turns its prompt: strace is
// attached to it for a few seconds and its summary counts every call.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "measurements.hpp"
#include "screen_checks.hpp"
#include "session_helpers.hpp"

extern char** environ;

namespace bench {

namespace {

const char* const stracePath = "/usr/bin/strace";

// The calls column of strace's "total" line.
long totalCalls(const std::string& summaryFile) {
    std::ifstream summary(summaryFile);
    std::string line;
    while (std::getline(summary, line)) {
        std::istringstream fields(line);
        std::vector<std::string> words;
        for (std::string word; fields >> word;) {
            words.push_back(word);
        }
        // A line "100.00 0.001200 5 240 total" gives 240; an errors count would stand after it and
        // shift nothing. Without such a line, or without the file, the result is -1.
        if (!words.empty() && words.back() == "total" && words.size() >= 4) {
            return std::stol(words[3]);
        }
    }
    return -1;
}

// Reads the file afresh on every call; one that cannot be opened counts as not holding the text,
// so it can be polled early.
bool fileHolds(const std::string& path, const std::string& text) {
    std::ifstream file(path);
    std::stringstream contents;
    contents << file.rdbuf();
    return contents.str().find(text) != std::string::npos;
}

}  // namespace

// Steps and calls are taken over the same wait, so they can be set against each other. The figures
// come back as constructed when strace cannot be executed or spawned.
SyscallFigures measureIdleSyscalls(const std::string& program, const std::string& terminalType,
                                   double seconds) {
    SyscallFigures figures;
    if (::access(stracePath, X_OK) != 0) {
        return figures;
    }
    e2e::PtySession session(optionsFor(program, terminalType));
    // Start-up and the first screen are over before strace attaches, so their calls stay out of
    // the count.
    require(session.waitFor(e2e::promptTurning()), "the first prompt");

    const std::string base =
        "/tmp/lotto639-strace-" + std::to_string(::getpid()) + "-" + std::to_string(session.pid());
    const std::string summary = base + ".txt";
    const std::string messages = base + ".log";
    const std::string pid = std::to_string(session.pid());
    std::vector<std::string> words{stracePath, "-f", "-c", "-o", summary, "-p", pid};
    std::vector<char*> argv;
    // The pointers lead into the strings of words, which must stay unchanged until the spawn; the
    // null ends the list.
    argv.reserve(words.size() + 1);
    for (auto& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With -o the summary has a file of its own, while strace's messages go to stderr, caught here
    // so that the loop below can look for "attached".
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, messages.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t tracer = -1;
    const int failed = posix_spawn(&tracer, stracePath, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        return figures;
    }
    // Counting starts once strace says it is attached.
    const auto giveUp = SteadyClock::now() + std::chrono::seconds(5);
    while (!fileHolds(messages, "attached") && SteadyClock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    figures.steps = waitAtPrompt(session, seconds);
    ::kill(tracer, SIGINT);
    // On the interrupt strace detaches and writes its summary. Waiting for its exit comes before
    // reading, or the total line might not be there yet.
    int status = 0;
    ::waitpid(tracer, &status, 0);
    figures.calls = totalCalls(summary);
    std::remove(summary.c_str());
    std::remove(messages.c_str());
    // The program is answered only after strace has gone, so the calls of its exit are not
    // counted.
    session.send("n");
    session.waitForExit();
    return figures;
}

}  // namespace bench
