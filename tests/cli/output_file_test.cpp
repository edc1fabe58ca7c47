// The --output file through the built executable: the temporary file and
// its rename, the replaced file's mode and owner, failed and interrupted
// runs, and the targets written directly (FIFOs, descriptors of the process).
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <pwd.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "oracle.h"
#include "run_tool.h"
#include "test_support.h"

namespace {

using std::string;

// Runs the tool with --output and checks what is left on disk: the target's bytes, mode and owner,
// and the list of names in its directory, which shows whether a temporary file stayed behind. Most
// tests wait for the run to end through run_tool. Those that must act while it runs use
// start_tool, directly or through waiting_run, which holds the tool in its read until the test has
// sent a signal or more input. Tests that need root or a helper program skip themselves without
// it.
const string kExample = "a,b\nb,c\nd,e\nc,a\n";

TEST(Output, WritesTheSameBytesAsStandardOutput) {
  temp_file f(kExample);
  temp_dir d;
  string target = d.path() + "/g.graph";
  // The mask can be read only by setting it, so it is put back at once. The tool inherits it: with
  // 022 a new file gets 0666 & ~022 = 0644.
  mode_t mask = umask(0);
  umask(mask);
  tool_run r = run_tool(tool_setup({"-o", target, f.path()}));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(read_file(target), oracle_convert(kExample));
  struct stat st;
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
  EXPECT_EQ(d.entries(), std::vector<string>{"g.graph"});

  r = run_tool(tool_setup({"-o", "-", f.path()}));
  EXPECT_EQ(r.out, oracle_convert(kExample));
}

TEST(Output, ReplacesAFileKeepingItsPermissionsAndFollowsLinks) {
  temp_file f(kExample);
  temp_dir d;
  string target = d.path() + "/g.graph", link = d.path() + "/link";
  write_file(target, "old");
  // A mode that a new file would not get under the common mask 022, so a lost mode shows.
  chmod(target.c_str(), 0640);
  ASSERT_EQ(symlink("g.graph", link.c_str()), 0);
  tool_run r = run_tool(tool_setup({"--output=" + link, f.path()}));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(target), oracle_convert(kExample));
  struct stat st;
  // lstat looks at the link itself and stat at the file behind it. A rename onto the link's own
  // name would have left a regular file there and the old text in g.graph.
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(d.entries(), (std::vector<string>{"g.graph", "link"}));
}

TEST(Output, FailedRunsLeaveTheFileAsItWas) {
  temp_file f(kExample);
  temp_dir d;
  string target = d.path() + "/g.graph";
  write_file(target, "old");

  tool_setup missing({"-o", target, d.path() + "/missing.csv"});
  tool_setup tooBig({"-o", target, f.path()});
  // The graph is longer than 100 bytes, so a write fails midway. By default the kernel ends a
  // process that passes this limit with SIGXFSZ, so the signal of 0 checked below is part of the
  // test.
  tooBig.fileSizeLimit = 100;
  const struct {
    const char* what;
    tool_setup setup;
    string err;
  } cases[] = {
      {"missing input", missing,
       "spantree: cannot read '" + d.path() + "/missing.csv': No such file or directory\n"},
      {"past the file-size limit", tooBig,
       "spantree: cannot write '" + target + "': File too large\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tool_run r = run_tool(c.setup);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(read_file(target), "old");
    EXPECT_EQ(d.entries(), std::vector<string>{"g.graph"});
  }
}

TEST(Output, NoTemporaryFileNamesTheDirectoryThatRefusedIt) {
  temp_file f(kExample);
  temp_dir d;
  write_file(d.path() + "/plain", "");
  const struct {
    string dir, reason;
  } cases[] = {
      {d.path() + "/no/such/dir", "No such file or directory"},
      {d.path() + "/plain", "Not a directory"},
  };
  for (const auto& c : cases) {
    tool_run r = run_tool(tool_setup({"-o", c.dir + "/g", f.path()}));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "spantree: cannot create a temporary file in '" + c.dir + "': " + c.reason + "\n");
  }
}

TEST(Output, AnUnwritableDirectoryIsNamedInTheMessage) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the tool as nobody";
  if (on_path("setpriv").empty()) GTEST_SKIP() << "setpriv is not installed";
  // nobody may pass through the test's directory and read the input, but
  // not create anything in the target's directory.
  temp_dir d;
  string input = d.path() + "/in.csv", dir = d.path() + "/ro";
  write_file(input, kExample);
  // Without search permission here nobody could not reach the input, and the run would fail with
  // another message.
  ASSERT_EQ(chmod(d.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(input.c_str(), 0644), 0);
  ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
  tool_setup s({"-o", dir + "/g.graph", input});
  s.wrapper = as_nobody();
  tool_run r = run_tool(s);
  // By convention 126 and 127 come from a wrapper that could not execute or find the command, so
  // they say nothing about the tool itself.
  if (r.status == 126 || r.status == 127) GTEST_SKIP() << "nobody cannot run the built binary here";
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "spantree: cannot create a temporary file in '" + dir + "': Permission denied\n");
}

TEST(Output, RootKeepsTheOwnerOfTheFileItReplaces) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  const passwd* nobody = getpwnam("nobody");
  const group* nogroup = getgrnam("nogroup");
  if (nobody == nullptr || nogroup == nullptr) GTEST_SKIP() << "no user nobody or group nogroup";
  temp_file f(kExample);
  temp_dir d;
  string target = d.path() + "/g.graph";
  write_file(target, "old");
  ASSERT_EQ(chown(target.c_str(), nobody->pw_uid, nogroup->gr_gid), 0);
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  tool_run r = run_tool(tool_setup({"-o", target, f.path()}));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(target), oracle_convert(kExample));
  struct stat st;
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, nobody->pw_uid);
  EXPECT_EQ(st.st_gid, nogroup->gr_gid);
  // The wider mask also covers the set-user-ID, set-group-ID and sticky bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(Output, WritesAFifoDirectly) {
  // Every file that is not regular takes the same path; a FIFO is one that
  // the test can make in its own directory.
  temp_file f(kExample);
  temp_dir d;
  string fifo = d.path() + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO blocks until its other end is opened too, so the tool has to be running before
  // the test opens it to read.
  pid_t pid = start_tool({"-o", fifo, f.path()}, -1, -1);
  int in = open(fifo.c_str(), O_RDONLY);
  ASSERT_GE(in, 0);
  string got;
  char buffer[4096];
  // read returns 0 once the writer has closed its end. Draining comes before waitpid because a
  // FIFO holds a limited amount, and a writer facing a full one would never exit.
  for (ssize_t n; (n = read(in, buffer, sizeof buffer)) > 0;) got.append(buffer, size_t(n));
  close(in);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(got, oracle_convert(kExample));
  struct stat st;
  ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
  // A rename would have put a regular file in its place.
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(d.entries(), std::vector<string>{"fifo"});
}

TEST(Output, ADescriptorOfThisProcessIsWrittenDirectly) {
  // Standard output appends to a file that already holds a line: written
  // directly, the line stays; replaced, it would be gone.
  temp_file f(kExample);
  const string graph = oracle_convert(kExample);
  const struct {
    string path;
    bool viaShell;  // the path names the process id, which the shell knows
    string out, err;
  } cases[] = {
      {"/dev/stdout", false, "previous\n" + graph, ""},
      {"/dev/fd/1", false, "previous\n" + graph, ""},
      {"/proc/self/fd/1", false, "previous\n" + graph, ""},
      {"/proc/thread-self/fd/1", false, "previous\n" + graph, ""},
      {"/proc/$$/fd/1", true, "previous\n" + graph, ""},
      {"/dev/stderr", false, "previous\n", graph},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    tool_setup s({"-q", f.path()});
    if (c.viaShell) {
      // The wrapper stands before the command, so sh takes the tool as $0 and its arguments as
      // "$@". The path is left unquoted for $$ to expand, and exec keeps the process id, so the
      // path names a descriptor of the tool itself.
      s.wrapper = {"sh", "-c", "exec \"$0\" -o " + c.path + " \"$@\""};
    } else {
      s.args.insert(s.args.begin(), {"-o", c.path});
    }
    s.outBefore = "previous\n";
    tool_run r = run_tool(s);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }

  // Nothing is open as descriptor 9, so the run fails, where a plain path would be created.
  tool_run r = run_tool(tool_setup({"-o", "/dev/fd/9", f.path()}));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "spantree: cannot write '/dev/fd/9': Bad file descriptor\n");
}

TEST(Output, AFileOpenElsewhereIsStillReplacedWhole) {
  temp_file f(kExample);
  temp_dir d;
  const string graph = oracle_convert(kExample);

  // spantree -o log ... >> log
  string log = d.path() + "/log";
  write_file(log, "previous\n");
  int fd = open(log.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  // Standard output is open on the same file, but the target is given by its path. The old line
  // therefore has to go, unlike in the /dev/stdout case above.
  pid_t pid = start_tool({"-q", "-o", log, f.path()}, -1, fd);
  close(fd);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(read_file(log), graph);

  // A descriptor of another process, here the test's own, is an ordinary path.
  string other = d.path() + "/other";
  write_file(other, "previous\n");
  fd = open(other.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // The descriptor has to stay open until the run is over, as the entry under /proc vanishes with
  // it. The tool must follow that entry to the file and replace the file there.
  string path = "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(fd);
  tool_run r = run_tool(tool_setup({"-o", path, f.path()}));
  close(fd);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(read_file(other), graph);
  EXPECT_EQ(d.entries(), (std::vector<string>{"log", "other"}));
}

// A run of spantree -o target - whose input is a pipe that stays open, so
// that it waits in its first read with the temporary file in place.
class waiting_run {
 public:
  // Looks into the target's directory every 10 ms, up to 500 times, about five seconds, and takes
  // any entry other than the target for the temporary file. So the target needs a directory in its
  // path, and that directory must hold nothing else. After a time-out temp() is empty, which the
  // caller has to check.
  waiting_run(const string& target, const std::vector<int>& ignored = {}) {
    if (pipe(feed_) != 0) throw std::runtime_error("pipe failed");
    pid_ = start_tool({"-o", target, "-"}, feed_[0], -1, ignored);
    // The tool has its own copy of the read end; the test goes on with the write end.
    close(feed_[0]);
    string dir = target.substr(0, target.rfind('/'));
    for (int i = 0; i < 500 && temp_.empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      for (const auto& e : std::filesystem::directory_iterator(dir)) {
        if (e.path().string() != target) temp_ = e.path().filename().string();
      }
    }
  }
  // Cleans up when a test leaves early, say after a failed assertion. SIGKILL cannot be held off,
  // so the wait ends. After finish() both members are -1 and nothing is closed or signalled twice.
  ~waiting_run() {
    if (feed_[1] >= 0) close(feed_[1]);
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // The name of the temporary file; empty when none appeared.
  const string& temp() const { return temp_; }
  // One write has to take the whole text, and a partial one counts as a failure, so this suits
  // short texts that fit in the pipe.
  void feed(const string& text) {
    if (write(feed_[1], text.data(), text.size()) != ssize_t(text.size())) {
      throw std::runtime_error("write failed");
    }
  }
  // Ends the input and returns the wait status.
  int finish() {
    // Comes before the wait: the tool reads until its input ends, and with the pipe open both
    // sides would wait for each other.
    close(feed_[1]);
    feed_[1] = -1;
    int status = 0;
    waitpid(pid_, &status, 0);
    // The id is free for reuse once waited for, so the destructor must not signal it.
    pid_ = -1;
    return status;
  }
  pid_t pid() const { return pid_; }

 private:
  int feed_[2] = {-1, -1};
  pid_t pid_ = -1;
  string temp_;
};

// Whether name is prefix followed by six more characters.
bool is_temp_name(const string& name, const string& prefix) {
  return name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0;
}

TEST(Output, ASignalThatEndsTheRunRemovesTheTemporaryFile) {
  // The default action of each of these is to end the process. SIGKILL is absent because a process
  // cannot catch it and so cannot remove its file.
  std::vector<int> signals = {SIGHUP,  SIGINT,    SIGQUIT,  SIGTERM,      SIGUSR1, SIGUSR2,
                              SIGALRM, SIGPIPE,   SIGXCPU,  SIGVTALRM,    SIGPROF, SIGPOLL,
                              SIGPWR,  SIGSTKFLT, SIGRTMIN, SIGRTMIN + 5, SIGRTMAX};
  for (int sig : signals) {
    SCOPED_TRACE(strsignal(sig));
    temp_dir d;
    string target = d.path() + "/g.graph";
    write_file(target, "old");
    waiting_run run(target);
    EXPECT_TRUE(is_temp_name(run.temp(), ".g.graph.spantree-")) << run.temp();
    run.feed("a,b\n");
    // Sent while the input is still open, so the run cannot complete before the signal arrives.
    kill(run.pid(), sig);
    int status = run.finish();
    // The parent must see a death by this very signal, not an ordinary exit, as shells and scripts
    // tell an interrupted run by it.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig);
    EXPECT_EQ(read_file(target), "old");
    EXPECT_EQ(d.entries(), std::vector<string>{"g.graph"});
  }
}

TEST(Output, SignalsThatTheParentIgnoresStayIgnored) {
  // As under nohup, or in a background job of a shell without job control.
  temp_dir d;
  string target = d.path() + "/g.graph";
  waiting_run run(target, {SIGHUP, SIGINT});
  // Once the temporary file exists the run is past its start, so the signals meet whatever
  // handling the tool has set up. Had it put handlers over the ignored signals, they would end the
  // run.
  ASSERT_FALSE(run.temp().empty());
  run.feed("a,b\n");
  kill(run.pid(), SIGHUP);
  kill(run.pid(), SIGINT);
  int status = run.finish();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(read_file(target), oracle_convert("a,b\n"));
  EXPECT_EQ(d.entries(), std::vector<string>{"g.graph"});
}

TEST(Output, TheTemporaryFileIsNamedAfterItsTargetWithinTheNameLimit) {
  // 1 + 119 * 2 + 6 = 245 bytes: with the dot and ".spantree-XXXXXX" the
  // name would pass 255 bytes, so it keeps 237, not cutting the last "é".
  string e = "\xc3\xa9", base = "x", kept = "x";
  for (int i = 0; i < 119; ++i) base += e;
  // The dot and the suffix take 1 + 16 bytes, which leaves 255 - 17 = 238 for the name. Byte 238
  // would be the first half of an "é", so the cut falls at 1 + 118 * 2 = 237.
  for (int i = 0; i < 118; ++i) kept += e;
  base += ".graph";
  temp_dir d;
  waiting_run run(d.path() + "/" + base);
  EXPECT_TRUE(is_temp_name(run.temp(), "." + kept + ".spantree-")) << run.temp();
  run.feed("a,b\n");
  int status = run.finish();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The shortening concerns the temporary name alone; the rename gives the file its full name of
  // 245 bytes.
  EXPECT_EQ(d.entries(), std::vector<string>{base});
}

}  // namespace
