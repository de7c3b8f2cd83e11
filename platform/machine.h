// The computer's and the user's names, as the error log records them: single bytes in
// code page 437.
#pragma once

#include <string>

namespace machine {

// The computer's name; when the system gives an empty one, the variable HOSTNAME
// (COMPUTERNAME on Windows), else the empty text.
std::string ComputerName();

// The name of the account that runs the process; when the system gives an empty one, the
// variable USER (USERNAME on Windows), else the empty text.
std::string UserName();

}  // namespace machine
