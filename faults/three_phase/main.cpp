// The three-phase fault program: the shared main runs its chain of screens.
#include "console/program_main.h"
#include "three_phase/bastelio.h"

int main(int argc, char** argv) {
  return console::program_main(argc, argv, three_phase::run_bastelio);
}
