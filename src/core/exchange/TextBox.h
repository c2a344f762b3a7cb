#pragma once

#include <cstdint>
#include <string>

// A text box as the exchange steps see it: its whole text, lines joined with CR LF.
class TextBox {
public:
    // Tells one state of a box's text from every other state of any box's
    // text: a box takes a fresh one from NextRevision() on every change.
    using Revision = std::uint64_t;
    // Told by a box that cannot tell its changes: it is read afresh each time.
    static constexpr Revision Unknown = 0;

    virtual ~TextBox() = default;
    virtual std::u16string Text() const = 0;
    virtual void SetText(const std::u16string &text) = 0;
    // Changes whenever the text changes, so a reader may keep what it made
    // of the text for as long as this stays the same.
    virtual Revision TextRevision() const { return Unknown; }

    // Revisions for every box of the process, never the same twice.
    static Revision NextRevision();
};
