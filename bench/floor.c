/* The floor for the start-up figures: a trivial C program that does what a
 * program of the suite must do before its first key, and nothing else. It
 * puts the terminal in raw mode, writes the frame given as its first
 * argument (the set-up bytes included) in one write, and waits for a key.
 * "F" starts it again in its own place (the chaining figure); any other key
 * restores the terminal and ends it. */
#include <string.h>
#include <termios.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  struct termios saved;
  if (tcgetattr(0, &saved) != 0) return 2;
  struct termios raw = saved;
  cfmakeraw(&raw);
  tcsetattr(0, TCSANOW, &raw);
  const char* frame = argv[1];
  if (write(1, frame, strlen(frame)) < 0) return 1;
  char key = 0;
  const ssize_t n = read(0, &key, 1);
  tcsetattr(0, TCSANOW, &saved);
  if (n == 1 && key == 'F') {
    execv(argv[0], argv);
    return 1;
  }
  static const char leave[] = "\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1049l";
  if (write(1, leave, sizeof leave - 1) < 0) return 1;
  return 0;
}
