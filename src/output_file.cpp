#include "output_file.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The temporary file that a signal must remove; empty when there is none.
char pending_temp[PATH_MAX + 1];

void remove_pending_and_die(int sig) {
  if (pending_temp[0] != '\0') unlink(pending_temp);
  signal(sig, SIG_DFL);
  raise(sig);
}

void watch_signals(bool on) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) signal(sig, on ? remove_pending_and_die : SIG_DFL);
}

std::string directory_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Follows symbolic links to the file that is finally meant, which need not
// exist yet. Returns false with errno set (ELOOP after too many links).
bool resolve(std::string path, std::string* target) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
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

mode_t new_file_mode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool output_file::fail(std::string* err, int error) {
  *err = "cannot write '" + path_ + "': " + strerror(error);
  discard();
  return false;
}

bool output_file::open(const std::string& path, std::string* err) {
  path_ = path;
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    return fd_ >= 0 || fail(err, errno);
  }
  if (!resolve(path, &target_)) return fail(err, errno);
  mode_ = stat(target_.c_str(), &st) == 0 ? (st.st_mode & 07777) : new_file_mode();

  std::string pattern = directory_of(target_) + "/.spantree-XXXXXX";
  if (pattern.size() > PATH_MAX) return fail(err, ENAMETOOLONG);
  memcpy(pending_temp, pattern.c_str(), pattern.size() + 1);
  watch_signals(true);
  // mkstemp fills in pending_temp itself, so a signal at any point after
  // this finds the name of the file to remove.
  fd_ = mkstemp(pending_temp);
  if (fd_ < 0) {
    int error = errno;
    forget_temp();
    return fail(err, error);
  }
  temp_ = pending_temp;
  return true;
}

bool output_file::commit(std::string* err) {
  if (temp_.empty()) {
    int closed = close(fd_);
    fd_ = -1;
    return closed == 0 || fail(err, errno);
  }
  if (fchmod(fd_, mode_) != 0 || fsync(fd_) != 0) return fail(err, errno);
  int closed = close(fd_);
  fd_ = -1;
  if (closed != 0 || rename(temp_.c_str(), target_.c_str()) != 0) return fail(err, errno);
  forget_temp();
  return true;
}

void output_file::discard() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (temp_.empty()) return;
  unlink(temp_.c_str());
  forget_temp();
}

void output_file::forget_temp() {
  temp_.clear();
  pending_temp[0] = '\0';
  watch_signals(false);
}
