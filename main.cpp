/*
 * Passes the split arguments to StartUp, whose result becomes the process's exit code.
 */
#include "client/start_up.h"
#include "platform/command_line.h"

int main(int argc, char** argv) {
  return StartUp(command_line::Arguments(argc, argv));
}
