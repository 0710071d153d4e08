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
    // Whether an answer is awaited now. An answer that could also be a key
    // (ESC [ 1 ; 2 R is Shift+F3 on some terminals) is taken as the answer
    // only then.
    virtual bool awaitsReply() = 0;
    // A whole answer came.
    virtual void replied(const CursorReport& report) = 0;
};

}  // namespace console
