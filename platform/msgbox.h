// The GUI kit's modal message boxes: one OK button, kept above other windows, no owner.
// Texts and titles are Windows-1252 bytes; CR LF breaks a line. Each call returns when
// the box is closed.
//
// The back-end is chosen once per process by the setting ZELQROTUM_BOXES:
//   gui          the system's box: MessageBoxA on Windows (the default there); a GTK 3
//                dialog elsewhere (the default when a display is present and GTK is built in)
//   console      the box on standard error in UTF-8; waits for Enter when stdin is a terminal
//                (on Windows only where a console is attached, else the system's box)
//   none         nothing shown
//   record:PATH  appends one line per box to PATH: look, TAB, title, TAB, text
#pragma once

#include <string>

enum class BoxLook { kPlain, kWarning, kError };

void ShowBox(BoxLook look, const std::string& text, const std::string& title);

void MSGBOX(const std::string& text, const std::string& title);          // plain
void MSGEXCLAMATION(const std::string& text, const std::string& title);  // warning
void MSGSTOP(const std::string& text, const std::string& title);         // error
void C_MSGSTOP(const std::string& text, const std::string& title);       // the fatal report's
