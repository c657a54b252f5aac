#pragma once
// A caption drawn in fixed pitch, checked by what is drawn: the font a
// machine picks for "Courier New" may not say it is fixed pitch (fontconfig
// has no spacing entry for some monospaced families) and still draws every
// character with the same width.
class QLabel;

namespace sky::test {

// The label's font asks for fixed pitch (with a monospace or typewriter style
// hint) and every character of its text has the same horizontal advance in
// that font. False at the first difference, which QTest has then reported.
bool DrawnInFixedPitch(const QLabel* caption);

}  // namespace sky::test
