// The grounding-grid program.
#include "console/program_main.h"
#include "grid/grid.h"

// The value returned by the console entry point becomes the process exit status.
int main(int argc, char** argv) { return console::program_main(argc, argv, grid::run_vadozed); }
