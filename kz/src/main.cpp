// kz: the studies from the command line (see kz/src/cli.cpp).
#include <iostream>
#include <string>
#include <vector>

#include "kz/cli.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return kz::run(args, std::cout, std::cerr);
}
