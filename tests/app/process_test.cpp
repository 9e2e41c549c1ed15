// The real game binary in its run directory under the test's X display: it prints its
// start-up report, opens its window and exits cleanly when the window system closes it;
// and the keys Down then Enter, typed through the X server, choose the menu's exit item
// and end the program with status 0.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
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

// The game's window id as xdotool finds it, or 0.
unsigned long findWindow() {
  FILE* pipe = popen("timeout 60 xdotool search --sync --name '^Velotrex$' 2>/dev/null", "r");
  if (pipe == nullptr) return 0;
  unsigned long id = 0;
  if (std::fscanf(pipe, "%lu", &id) != 1) id = 0;
  pclose(pipe);
  return id;
}

// What a window manager's close button does: WM_DELETE_WINDOW to the window.
void askWindowToClose(unsigned long window) {
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
  XCloseDisplay(display);
}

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

TEST(GameProcess, StartsOpensItsWindowAndExitsCleanlyWhenClosed) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display (Xvfb)";
  const std::string out = ::testing::TempDir() + "velotrex_stdout.txt";
  const std::string err = ::testing::TempDir() + "velotrex_stderr.txt";
  const pid_t pid = startGame(out, err);
  ASSERT_GT(pid, 0);

  const unsigned long window = findWindow();
  ASSERT_NE(window, 0u) << readFile(err);
  askWindowToClose(window);
  EXPECT_EQ(waitForExit(pid, 60), 0) << readFile(err);

  const std::string stdoutText = readFile(out);
  EXPECT_EQ(stdoutText.rfind("INITIALIZING VELOTREX ...\n-------------------------\n", 0), 0u)
      << stdoutText;
  EXPECT_NE(stdoutText.find("\nFINISHED! Enjoy ...\n\n"), std::string::npos) << stdoutText;
}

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
