// The real game binary in its run directory: the menu shows at start, and the keys Down
// then Enter, typed through the X server, choose its exit item and end the program with
// status 0.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

pid_t startGame(const std::string& outPath, const std::string& errPath) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(VX_RUN_DIR) != 0) _exit(127);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    execl(VX_GAME_BINARY, VX_GAME_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// Exit status once the process ends within `seconds`; -1 (and the process killed) if not.
int waitForExit(pid_t pid, int seconds) {
  for (int i = 0; i < seconds * 10; ++i) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

bool stillRunning(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == 0; }

// Waits until start-up has finished (its last line is out), so the keys reach the menu.
bool waitForStartup(const std::string& outPath, pid_t pid, int seconds) {
  for (int i = 0; i < seconds * 10 && stillRunning(pid); ++i) {
    if (readFile(outPath).find("FINISHED! Enjoy ...") != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

int xdotool(const std::string& arguments) {
  return std::system(("timeout 60 xdotool " + arguments + " >/dev/null 2>&1").c_str());
}

}  // namespace

TEST(MenuProcess, DownThenEnterOnTheMenuEndsTheGameWithStatusZero) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display (Xvfb)";
  const std::string out = ::testing::TempDir() + "velotrex_menu_stdout.txt";
  const std::string err = ::testing::TempDir() + "velotrex_menu_stderr.txt";
  const pid_t pid = startGame(out, err);
  ASSERT_GT(pid, 0);

  ASSERT_EQ(xdotool("search --sync --name '^Velotrex$'"), 0) << readFile(err);
  ASSERT_TRUE(waitForStartup(out, pid, 120)) << readFile(out) << readFile(err);
  // The full-screen window covers the pointer, so the typed keys go to it.
  ASSERT_EQ(xdotool("mousemove 400 300"), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(stillRunning(pid)) << "the menu waits for a choice";

  ASSERT_EQ(xdotool("key --delay 200 Down Return"), 0);
  EXPECT_EQ(waitForExit(pid, 60), 0) << readFile(err);
}
