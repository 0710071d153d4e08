#pragma once

#include <chrono>
#include <map>
#include <utility>

#include "console/keyboard.hpp"
#include "console/text_screen.hpp"

namespace peer {

// The program's screen shown through curses: before every wait the cells of
// the TextScreen are copied into curses' screen and one refresh sends what
// changed. Keys are read with curses too, one wait at most as long as the
// program asks (100 ms at the prompt).
class CursesView : public console::Keyboard {
public:
    explicit CursesView(const console::TextScreen& screen);
    ~CursesView() override;
    CursesView(const CursesView&) = delete;
    CursesView& operator=(const CursesView&) = delete;

    console::KeyText pollKey() override;
    void awaitInput(std::chrono::milliseconds limit) override;

    // The last screen: blank in the terminal's own colours, then curses ends.
    void finish();

private:
    void show();
    short pairFor(int foreground, int background);

    const console::TextScreen& screen_;
    bool colorsOfTheirOwn_ = false;  // 16 colours or more: no bold for bright
    std::map<std::pair<int, int>, short> pairs_;
    console::KeyText waiting_;
};

}  // namespace peer
