// One status line on the terminal, redrawn in place below the log: export progress.
//
// While it is shown, standard output passes through a filter that lifts the status line before
// each log line and puts it back after, so log lines never mix with it. Only when standard
// output is a terminal (and the C library can filter a stream); otherwise beginStatusLine
// returns false and nothing changes. All calls on the thread that prints.
#pragma once

#include <string>

namespace velmora {

// True when standard output is a terminal and now carries the status line.
bool beginStatusLine();

// Replaces the status line's text and draws it.
void showStatusLine(const std::string& text);

// Removes the status line and restores standard output.
void endStatusLine();

} // namespace velmora
