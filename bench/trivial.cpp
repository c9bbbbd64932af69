// The floor of the command-line figures: a C++ program that starts, prints
// one line through the standard library as kz does, and ends.
#include <iostream>

int main() {
  std::cout << "kz\n";
  return 0;
}
