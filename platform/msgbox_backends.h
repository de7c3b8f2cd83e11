// The message boxes' back-ends, apart so that each can be built and tested on its own.
#pragma once

#include <string>

#include "platform/msgbox.h"

namespace msgbox_backends {

// "plain", "warning" or "error".
const char* LookName(BoxLook look);

// The record of one box: look, TAB, title, TAB, text, LF, with backslash, CR, LF and TAB
// inside title and text written as \\, \r, \n and \t; every other byte as it is.
std::string RecordLine(BoxLook look, const std::string& text, const std::string& title);

// Appends the box's record to the file, opened and closed again for this one record so
// that it survives a process that ends right after the box.
void AppendRecord(const std::string& path, BoxLook look, const std::string& text,
                  const std::string& title);

// A box's text as a display shows it: UTF-8, with each CR LF as one line break.
std::string DisplayText(const std::string& text);

// The box on standard error; waits for Enter when standard input is a terminal. On
// Windows, where a program of the graphical subsystem mostly has no console, the system's
// box is shown instead when none is attached.
void ShowConsoleBox(BoxLook look, const std::string& text, const std::string& title);

// The system's own box: a GTK dialog where GTK is built in and a display is reachable,
// MessageBoxA on Windows. False, and nothing shown, when there is none.
bool ShowSystemBox(BoxLook look, const std::string& text, const std::string& title);

// Whether boxes go to the system's box when ZELQROTUM_BOXES does not say: on Windows
// always, elsewhere when GTK is built in and a display is named.
bool SystemBoxByDefault();

// A GTK dialog, returning when it is closed; false, and nothing shown, when GTK cannot
// start (no display reachable).
bool ShowGtkBox(BoxLook look, const std::string& text, const std::string& title);

}  // namespace msgbox_backends
