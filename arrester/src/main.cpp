// The surge-arrester program's executable: the shared main runs its screens.
#include "arrester/arrester.h"
#include "console/program_main.h"

int main(int argc, char** argv) { return console::program_main(argc, argv, arrester::run_rozedo); }
