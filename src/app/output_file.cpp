#include "app/output_file.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The temporary file that a signal must remove, valid while `armed`. The
// handler reads nothing else, so that it stays async-signal-safe on
// whichever thread it runs: no lock, no allocation.
char pending_temp[PATH_MAX + 1];
std::atomic<bool> armed{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler reads `armed`");

// The signals that end the process by default and come from outside it;
// the real-time signals are added to them. The faults (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP) keep their default, so that
// sanitizers and core dumps report them where they happened; SIGXFSZ is
// ignored from start-up.
const int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGPIPE, SIGALRM, SIGTERM, SIGUSR1,
                              SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR,  SIGSTKFLT};

void remove_pending_and_die(int sig) {
  if (armed.load()) unlink(pending_temp);
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
  // Delivered, with its default action, once this handler returns.
  raise(sig);
}

template <typename F>
void for_each_ending_signal(F f) {
  for (int sig : kEndingSignals) f(sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) f(sig);
}

sigset_t ending_signals() {
  sigset_t set;
  sigemptyset(&set);
  for_each_ending_signal([&](int sig) { sigaddset(&set, sig); });
  return set;
}

bool is_default(const struct sigaction& a) {
  return (a.sa_flags & SA_SIGINFO) == 0 && a.sa_handler == SIG_DFL;
}

bool is_ours(const struct sigaction& a) {
  return (a.sa_flags & SA_SIGINFO) == 0 && a.sa_handler == remove_pending_and_die;
}

// Takes over every ending signal that is at its default action; one that
// the parent had us ignore, as nohup does, stays ignored.
void watch_signals() {
  struct sigaction ours {};
  ours.sa_handler = remove_pending_and_die;
  ours.sa_mask = ending_signals();
  for_each_ending_signal([&](int sig) {
    struct sigaction now;
    if (sigaction(sig, nullptr, &now) == 0 && is_default(now)) sigaction(sig, &ours, nullptr);
  });
}

void unwatch_signals() {
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  for_each_ending_signal([&](int sig) {
    struct sigaction now;
    if (sigaction(sig, nullptr, &now) == 0 && is_ours(now)) sigaction(sig, &fallback, nullptr);
  });
}

std::string directory_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether dir, its links followed, is this process's own descriptor
// directory: /proc/PID/fd, where /proc/self/fd leads, or
// /proc/PID/task/TID/fd, where /proc/thread-self/fd leads.
bool is_own_descriptor_directory(const std::string& dir) {
  char real[PATH_MAX];
  if (realpath(dir.c_str(), real) == nullptr) return false;
  std::string own = "/proc/" + std::to_string(getpid()) + "/";
  if (strncmp(real, own.c_str(), own.size()) != 0) return false;
  const char* rest = real + own.size();
  if (strcmp(rest, "fd") == 0) return true;
  if (strncmp(rest, "task/", 5) != 0) return false;
  const char* tid = rest + 5;
  rest = tid;
  while (*rest >= '0' && *rest <= '9') ++rest;
  return rest > tid && strcmp(rest, "/fd") == 0;
}

// The descriptor that path names when it is one of this process's own (a
// number in is_own_descriptor_directory); -1 when it is an ordinary path.
int own_descriptor(const std::string& path) {
  std::string name = base_of(path);
  unsigned fd = 0;
  const char* end = name.data() + name.size();
  auto parsed = std::from_chars(name.data(), end, fd);
  if (name.empty() || parsed.ec != std::errc() || parsed.ptr != end || fd > INT_MAX) return -1;
  return is_own_descriptor_directory(directory_of(path)) ? static_cast<int>(fd) : -1;
}

// Follows symbolic links to the file that is finally meant, which need not
// exist yet, or to a descriptor of this process (*descriptor, else -1),
// where it stops: the file behind it is not to be replaced. Returns false
// with errno set (ELOOP after too many links).
bool resolve(std::string path, std::string* target, int* descriptor) {
  for (int hops = 0; hops < 40; ++hops) {
    *descriptor = own_descriptor(path);
    struct stat st;
    if (*descriptor >= 0 || lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      *target = path;
      return true;
    }
    char link[PATH_MAX + 1];
    ssize_t n = readlink(path.c_str(), link, PATH_MAX);
    if (n < 0) return false;
    link[n] = '\0';
    path = link[0] == '/' ? std::string(link) : directory_of(path) + "/" + link;
  }
  errno = ELOOP;
  return false;
}

// ".NAME.spantree-XXXXXX" beside target: whose it is shows even where
// nothing could remove it (SIGKILL, a power cut). NAME is cut to fit
// NAME_MAX, before a UTF-8 continuation byte rather than inside a character.
std::string temp_pattern(const std::string& target) {
  const std::string suffix = ".spantree-XXXXXX";
  std::string name = base_of(target);
  size_t room = NAME_MAX - 1 - suffix.size();
  if (name.size() > room) {
    while (room > 0 && (static_cast<unsigned char>(name[room]) & 0xC0) == 0x80) --room;
    name.resize(room);
  }
  return directory_of(target) + "/." + name + suffix;
}

mode_t new_file_mode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Gives fd the owner and group it may: root both, others at most a group
// they belong to. Returns 0 or the error of a failure other than EPERM.
int keep_owner(int fd, uid_t owner, gid_t group) {
  if (fchown(fd, owner, group) == 0) return 0;
  if (errno != EPERM) return errno;
  if (fchown(fd, static_cast<uid_t>(-1), group) == 0 || errno == EPERM) return 0;
  return errno;
}

}  // namespace

void ignore_file_size_signal() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

bool output_file::fail(std::string* err, int error) {
  *err = "cannot write '" + path_ + "': " + strerror(error);
  discard();
  return false;
}

bool output_file::open(const std::string& path, std::string* err) {
  path_ = path;
  int own = -1;
  if (!resolve(path, &target_, &own)) return fail(err, errno);
  if (own >= 0) {
    fd_ = fcntl(own, F_DUPFD_CLOEXEC, 0);
    return fd_ >= 0 || fail(err, errno);
  }
  struct stat st;
  if (stat(target_.c_str(), &st) != 0) {
    mode_ = new_file_mode();
  } else if (S_ISREG(st.st_mode)) {
    mode_ = st.st_mode & 07777;
    owner_ = st.st_uid;
    group_ = st.st_gid;
  } else {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    return fd_ >= 0 || fail(err, errno);
  }
  return createTemp(err);
}

bool output_file::createTemp(std::string* err) {
  std::string pattern = temp_pattern(target_);
  int error = ENAMETOOLONG;
  if (pattern.size() <= PATH_MAX) {
    memcpy(pending_temp, pattern.c_str(), pattern.size() + 1);
    watch_signals();
    // mkstemp fills in pending_temp itself; a signal held meanwhile finds
    // the finished name once it is let through.
    sigset_t ending = ending_signals(), before;
    pthread_sigmask(SIG_BLOCK, &ending, &before);
    fd_ = mkstemp(pending_temp);
    error = errno;
    if (fd_ >= 0) {
      temp_ = pending_temp;
      armed.store(true);
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
  }
  if (fd_ >= 0) return true;
  *err = "cannot create a temporary file in '" + directory_of(target_) + "': " + strerror(error);
  forgetTemp();
  return false;
}

bool output_file::commit(std::string* err) {
  if (temp_.empty()) {
    int closed = close(fd_);
    fd_ = -1;
    return closed == 0 || fail(err, errno);
  }
  if (owner_ != static_cast<uid_t>(-1)) {
    int error = keep_owner(fd_, owner_, group_);
    if (error != 0) return fail(err, error);
  }
  if (fchmod(fd_, mode_) != 0 || fsync(fd_) != 0) return fail(err, errno);
  int closed = close(fd_);
  fd_ = -1;
  if (closed != 0 || rename(temp_.c_str(), target_.c_str()) != 0) return fail(err, errno);
  forgetTemp();
  return true;
}

void output_file::discard() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (temp_.empty()) return;
  unlink(temp_.c_str());
  forgetTemp();
}

void output_file::forgetTemp() {
  temp_.clear();
  armed.store(false);
  unwatch_signals();
}
