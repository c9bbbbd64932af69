/*
 * Plays the first argument's keys through the program and prints the final screen, ending and
 * printouts.
 */
#include <iostream>
#include "support.h"
using namespace three_phase::testing;
int main(int argc, char** argv) {
  console::ScriptedRun run;
  run.write_file("red.dat", kTwoBusFile);
  // The file named by NET takes the place of red.dat, so the same keys open it.
  if (getenv("NET")) { std::ifstream f(getenv("NET")); std::stringstream ss; ss << f.rdbuf(); run.write_file("red.dat", ss.str()); }
  auto r = run_program(run, argv[1]);
  std::cout << r.screen.text_dump() << "\n" << (argc > 2 ? r.screen.attr_dump() : "") << "\nended " << int(r.ended) << " " << r.started << r.failure << "\n";
  for (auto& p : r.printouts) std::cout << "----\n" << p;
}
