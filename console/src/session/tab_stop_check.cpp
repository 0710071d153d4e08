#include "session/tab_stop_check.hpp"

#include <algorithm>

#include "console/text_screen.hpp"
#include "terminfo/terminal_profile.hpp"

namespace console {

TabStopCheck tabStopCheckFor(const TerminalProfile& profile, int windowColumns) {
    TabStopCheck check;
    const int width = profile.tabWidth;
    if (!profile.tabsKept || width <= 0) {
        return check;
    }
    const int last = std::min(TextScreen::columns, windowColumns);
    if (!profile.tab.empty()) {
        // A tab with no stop left before the window's edge goes to its last
        // column.
        const int tabs = (TextScreen::columns - 1) / width;
        for (int i = 0; i < tabs; ++i) {
            check.tabs += profile.tab;
        }
        check.column = std::min(1 + tabs * width, last);
        return check;
    }
    // The stops between column 1 and the start, passed one by one.
    const int backTabs = (last - 2) / width;
    if (profile.backTab.empty() || backTabs < 1) {
        return check;
    }
    check.from = last;
    for (int i = 0; i < backTabs; ++i) {
        check.tabs += profile.backTab;
    }
    check.column = 1 + width;
    return check;
}

}  // namespace console
