#include "run_tool.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "test_support.h"

#ifndef SPANTREE_BINARY
#error "SPANTREE_BINARY must name the executable under test"
#endif

namespace {

// The wrapper, then the program, then its arguments.
std::vector<std::string> command(const std::vector<std::string>& wrapper,
                                 const std::string& program, const std::vector<std::string>& args) {
  // With a wrapper, its first word is what gets executed and the program is just one of its
  // arguments; without one, the program comes first.
  std::vector<std::string> all = wrapper;
  all.push_back(program.empty() ? SPANTREE_BINARY : program);
  all.insert(all.end(), args.begin(), args.end());
  return all;
}

// The pointers lead into the strings of args, so args must outlive the result and stay unchanged
// until the exec. The closing null is how exec finds the end.
std::vector<char*> argv_of(std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return argv;
}

// In the child: every signal at its default action except those asked to
// be ignored, none blocked, and no core file written anywhere.
void reset_signals(const std::vector<int>& ignored) {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  // SIGKILL and SIGSTOP cannot be changed; sigaction fails for them and the loop simply goes on.
  for (int sig = 1; sig < NSIG; ++sig) {
    action.sa_handler = SIG_DFL;
    for (int i : ignored) {
      if (i == sig) action.sa_handler = SIG_IGN;
    }
    sigaction(sig, &action, nullptr);
  }
  // The signal mask survives both fork and exec, so it has to be emptied explicitly.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
}

// /dev/full, checked to be the character device before anything is written
// to it; the one path outside a test's own files that a test writes.
int open_dev_full() {
  int fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
    throw std::runtime_error("/dev/full is not a character device");
  }
  return fd;
}

}  // namespace

std::string on_path(const std::string& name) {
  const char* path = getenv("PATH");
  std::string dirs = path == nullptr ? "" : path;
  // Walks the entries between colons: "/bin::/usr/bin" tries /bin, passes over the empty entry at
  // 5, tries /usr/bin, then stops with at = 15 past the size of 14.
  for (size_t at = 0; at <= dirs.size();) {
    size_t colon = dirs.find(':', at);
    if (colon == std::string::npos) colon = dirs.size();
    std::string candidate = dirs.substr(at, colon - at) + "/" + name;
    if (colon > at && access(candidate.c_str(), X_OK) == 0) return candidate;
    at = colon + 1;
  }
  return "";
}

std::vector<std::string> as_nobody() {
  return {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
}

tool_run run_tool(const tool_setup& setup) {
  temp_file in(setup.input), out(setup.outBefore), err("");
  int pipeEnds[2] = {-1, -1};
  if (setup.out == stdout_to::broken_pipe) {
    if (pipe(pipeEnds) != 0) throw std::runtime_error("pipe failed");
    close(pipeEnds[0]);  // no reader at all: every write fails
  }
  int fullFd = setup.out == stdout_to::dev_full ? open_dev_full() : -1;
  int master = -1;
  if (setup.out == stdout_to::terminal) {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 ||
        fcntl(master, F_SETFD, FD_CLOEXEC) != 0) {
      throw std::runtime_error("no pseudo-terminal");
    }
  }

  std::vector<std::string> args = command(setup.wrapper, setup.program, setup.args);
  std::vector<char*> argv = argv_of(args);

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // Every file is opened before any standard descriptor is closed, so that
    // none of them lands on a closed one.
    int inFd = open(in.path().c_str(), O_RDONLY | O_CLOEXEC);
    int outFd = open(out.path().c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    dup2(open(err.path().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC), 2);
    if (setup.closeStdin) {
      close(0);
    } else if (setup.stdinTerminal) {
      int inMaster = posix_openpt(O_RDWR | O_NOCTTY);
      if (inMaster < 0 || grantpt(inMaster) != 0 || unlockpt(inMaster) != 0) _exit(126);
      dup2(open(ptsname(inMaster), O_RDWR | O_NOCTTY), 0);
    } else {
      dup2(setup.inputDescriptor >= 0 ? setup.inputDescriptor : inFd, 0);
    }
    switch (setup.out) {
      case stdout_to::file: dup2(outFd, 1); break;
      case stdout_to::closed: close(1); break;
      case stdout_to::dev_full: dup2(fullFd, 1); break;
      case stdout_to::broken_pipe: dup2(pipeEnds[1], 1); break;
      case stdout_to::terminal: dup2(open(ptsname(master), O_RDWR | O_NOCTTY), 1); break;
    }
    reset_signals(setup.ignored);
    if (setup.addressSpaceLimit > 0) {
      rlimit limit{static_cast<rlim_t>(setup.addressSpaceLimit),
                   static_cast<rlim_t>(setup.addressSpaceLimit)};
      setrlimit(RLIMIT_AS, &limit);
    }
    if (setup.fileSizeLimit > 0) {
      rlimit limit{static_cast<rlim_t>(setup.fileSizeLimit),
                   static_cast<rlim_t>(setup.fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (setup.openFileLimit > 0) {
      rlimit limit{static_cast<rlim_t>(setup.openFileLimit),
                   static_cast<rlim_t>(setup.openFileLimit)};
      setrlimit(RLIMIT_NOFILE, &limit);
    }
    execvp(argv[0], argv.data());
    _exit(127);
  }
  if (pipeEnds[1] >= 0) close(pipeEnds[1]);
  if (fullFd >= 0) close(fullFd);
  int wstatus = 0;
  rusage usage{};
  tool_run r;
  // What the terminal shows is read while the child runs, so that a child
  // that writes more than the terminal holds does not wait on the test;
  // once it has ended and the terminal's last end is closed, the read fails.
  for (bool ended = master < 0; !ended;) {
    pollfd ready{master, POLLIN, 0};
    if (poll(&ready, 1, 20) > 0) {
      char buffer[4096];
      ssize_t n = read(master, buffer, sizeof buffer);
      if (n > 0) r.out.append(buffer, static_cast<size_t>(n));
      if (n > 0 || errno == EINTR) continue;
    }
    ended = wait4(pid, &wstatus, WNOHANG, &usage) == pid;
  }
  if (master >= 0) {
    // What came between the last read and the end.
    fcntl(master, F_SETFL, O_NONBLOCK);
    char buffer[4096];
    for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) {
      r.out.append(buffer, static_cast<size_t>(n));
    }
    close(master);
  } else {
    wait4(pid, &wstatus, 0, &usage);
  }
  r.maxResidentKb = usage.ru_maxrss;
  if (WIFEXITED(wstatus)) r.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) r.signal = WTERMSIG(wstatus);
  if (setup.out != stdout_to::terminal) r.out = read_file(out.path());
  r.err = read_file(err.path());
  return r;
}

pid_t start_tool(const std::vector<std::string>& args, int in, int out,
                 const std::vector<int>& ignored) {
  std::vector<std::string> all = command({}, "", args);
  std::vector<char*> argv = argv_of(all);
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // The redirections precede the closing loop, since in and out may themselves be among the
    // descriptors it closes.
    if (in >= 0) dup2(in, 0);
    if (out >= 0) dup2(out, 1);
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    reset_signals(ignored);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

void expect_out_of_memory(tool_setup setup) {
  setup.addressSpaceLimit = 64L << 20;
  tool_run r = run_tool(setup);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "spantree: out of memory\n");
  EXPECT_EQ(r.out, "");
}
