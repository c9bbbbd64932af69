// Entry of the single-line-to-ground program.
#include "console/program_main.h"
#include "single_line/quervano.h"

int main(int argc, char** argv) {
  return console::program_main(argc, argv, single_line::run_quervano);
}
