/* A careful terminal program, written for the process benchmark as the floor of a program that
 * takes its terminal the way renfold does: it opens the controlling terminal, saves its mode and
 * sets raw input, asks for the keyboard flags (CSI ? u), and gives the mode back at every end:
 * its own, and every signal whose default action ends or stops the process (about 55 handlers:
 * each gives the mode back, then takes the signal's default action; after a stop the mode is
 * taken again). A run whose standard input and output both go elsewhere, started as a background
 * job, leaves the terminal alone; without a terminal there is nothing to give back and no handler.
 * Plain C with the C library alone, built twice: static (renfold's peer) and dynamically linked
 * (renfold-shared's).
 *
 *   rename OLD NEW TRANSCRIPT  the replies read from standard input, the transcript written to
 *                              standard output in one piece, one renameat2 that never replaces
 *   start SCREEN               the start to a first prompt: the position, the keyboard flags and
 *                              the device attributes asked in one write, the position waited for
 *                              (ended early by the attributes answer, at most 200 ms), the screen
 *                              written in one piece, then one key waited for
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

static int tty = -1;
static struct termios saved;
static struct termios raw;
/* The mode is taken (set by the program and the stop handlers only). */
static volatile sig_atomic_t taken = 0;

static void GiveBack(void) {
  if (taken == 0) return;
  taken = 0;
  tcsetattr(tty, TCSANOW, &saved);
}

static void Take(void) {
  tcsetattr(tty, TCSANOW, &raw);
  taken = 1;
}

static void Unblock(int signal) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, NULL);
}

static void SetHandler(int signal, void (*handler)(int)) {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, NULL);
}

static void OnEnd(int signal) {
  GiveBack();
  SetHandler(signal, SIG_DFL);
  Unblock(signal);
  raise(signal);
  _exit(128 + signal);
}

static void OnStop(int signal) {
  GiveBack();
  SetHandler(signal, SIG_DFL);
  Unblock(signal);
  raise(signal); /* stops here until SIGCONT */
  SetHandler(signal, OnStop);
  Take();
}

static void OnContinue(int signal) {
  (void)signal;
  if (taken == 0) Take();
}

static const int kEnding[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT, SIGBUS,
                              SIGFPE,  SIGUSR1, SIGSEGV, SIGUSR2,   SIGALRM, SIGTERM, SIGSTKFLT,
                              SIGXCPU, SIGXFSZ, SIGPROF, SIGVTALRM, SIGIO,   SIGPWR,  SIGSYS};

static void InstallHandlers(void) {
  for (size_t i = 0; i < sizeof kEnding / sizeof kEnding[0]; ++i) SetHandler(kEnding[i], OnEnd);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) SetHandler(signal, OnEnd);
  SetHandler(SIGTSTP, OnStop);
  SetHandler(SIGCONT, OnContinue);
  SetHandler(SIGPIPE, SIG_IGN);
}

static int WriteAll(int fd, const char* bytes, size_t length) {
  while (length > 0) {
    const ssize_t n = write(fd, bytes, length);
    if (n <= 0) return 0;
    bytes += n;
    length -= (size_t)n;
  }
  return 1;
}

/* Opens the terminal, takes it and asks the queries; nothing when there is none to take. */
static void TakeTerminal(const char* queries) {
  tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return;
  const int redirected = !isatty(STDIN_FILENO) && !isatty(STDOUT_FILENO);
  if ((redirected && tcgetpgrp(tty) != getpgrp()) || tcgetattr(tty, &saved) != 0) {
    close(tty);
    tty = -1;
    return;
  }
  InstallHandlers();
  raw = saved;
  raw.c_lflag &= ~(tcflag_t)(ICANON | ECHO | ISIG | IEXTEN);
  raw.c_iflag &= ~(tcflag_t)(IXON | ICRNL);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  Take();
  WriteAll(tty, queries, strlen(queries));
}

/* Reads answers until the position (CSI row ; column R) or the attributes (CSI ? ... c) have
 * come, at most 200 ms. */
static void AwaitPosition(void) {
  char answers[256];
  size_t got = 0;
  struct pollfd wait = {tty, POLLIN, 0};
  while (got < sizeof answers && poll(&wait, 1, 200) == 1) {
    const ssize_t n = read(tty, answers + got, sizeof answers - got);
    if (n <= 0) return;
    got += (size_t)n;
    if (memchr(answers, 'R', got) != NULL || memchr(answers, 'c', got) != NULL) return;
  }
}

static int Rename(const char* from, const char* to, const char* transcript) {
  TakeTerminal("\x1b[?u");
  char replies[4096];
  while (read(STDIN_FILENO, replies, sizeof replies) > 0) {
  }
  int status = WriteAll(STDOUT_FILENO, transcript, strlen(transcript)) ? 0 : 1;
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) != 0) status = 1;
  GiveBack();
  return status;
}

static int Start(const char* screen) {
  TakeTerminal("\x1b[6n\x1b[?u\x1b[c");
  if (tty < 0) return 1;
  AwaitPosition();
  if (!WriteAll(tty, screen, strlen(screen))) return 1;
  char key = 0;
  const ssize_t n = read(tty, &key, 1);
  GiveBack();
  return n == 1 ? 0 : 1;
}

int main(int argc, char** argv) {
  if (argc == 5 && strcmp(argv[1], "rename") == 0) return Rename(argv[2], argv[3], argv[4]);
  if (argc == 3 && strcmp(argv[1], "start") == 0) return Start(argv[2]);
  return 2;
}
