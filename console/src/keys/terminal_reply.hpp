#pragma once

namespace console {

// The terminal's answer to the question where its cursor is: the cell it
// stood on (1-based) once it had taken everything sent before the question.
struct CursorReport {
    int row = 0;
    int column = 0;
};

// Who asked the terminal, told of its answers as the key decoder takes them
// out of the keys. The decoder keeps nothing of its own about questions.
class ReplyListener {
public:
    virtual ~ReplyListener() = default;
    // Whether an answer is on its way and still waited for: the start of
    // one is then held for the rest, however slowly it comes.
    virtual bool awaitsReply() = 0;
    // Whether `report` is the answer to a question still in flight: only
    // then is it taken as an answer. Anything else of that form is the key
    // it is (ESC [ 1 ; 2 R is Shift+F3 on some terminals).
    virtual bool expectsReply(const CursorReport& report) = 0;
    // The answer `expectsReply` took came whole.
    virtual void replied(const CursorReport& report) = 0;
};

}  // namespace console
