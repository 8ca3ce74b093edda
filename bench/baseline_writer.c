/* The yardstick for the command line's start-up: a small C program that writes a file it is
   given to standard output or to DEST, as `tvremote codes` or `export` write theirs. It maps
   the C library alone, so the time beside it is what the program costs over a process that
   does nothing else. */
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    fprintf(stderr, "usage: baseline_writer SOURCE [DEST]\n");
    return 2;
  }
  int in = open(argv[1], O_RDONLY);
  int out = argc == 3 ? open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644) : STDOUT_FILENO;
  if (in < 0 || out < 0) {
    perror("baseline_writer");
    return 1;
  }
  char buffer[1 << 16];
  ssize_t got;
  while ((got = read(in, buffer, sizeof buffer)) > 0) {
    for (ssize_t done = 0; done < got;) {
      ssize_t put = write(out, buffer + done, (size_t)(got - done));
      if (put < 0) {
        perror("baseline_writer");
        return 1;
      }
      done += put;
    }
  }
  return got < 0 ? 1 : 0;
}
