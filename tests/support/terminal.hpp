#pragma once

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/select.h>
#include <sys/time.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

// forkpty: <util.h> on macOS, <pty.h> on Linux.
#if defined(__APPLE__)
#include <util.h>
#else
#include <pty.h>
#endif

namespace veldrim::testing {

// A program running on a pseudo-terminal, seen as a person at that terminal sees
// it: what the program and the terminal's echo put on the screen, and keys typed.
// Waits are for events, never for a time; the limit only keeps a broken program
// from hanging the suite, and is generous for a loaded machine. It is half the
// test's time limit under ctest, so that a wait that fails says so, with the
// screen, before ctest stops the test.
class Terminal {
  public:
    // VELDRIM_TEST_TIMEOUT_SECONDS: ctest's limit, given by the build.
    static constexpr std::chrono::seconds kPatience{VELDRIM_TEST_TIMEOUT_SECONDS / 2};
    static_assert(kPatience.count() > 0);

    explicit Terminal(const char* program) {
        pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
        if (pid_ == 0) {
            // As a shell starts a foreground job: SIGINT at its default, whatever the
            // test runner inherited. NOFLSH keeps Ctrl-C from discarding output not
            // yet read from the terminal, so that every line written reaches the
            // screen.
            std::signal(SIGINT, SIG_DFL);
            termios modes{};
            if (tcgetattr(STDIN_FILENO, &modes) == 0) {
                modes.c_lflag |= NOFLSH;
                tcsetattr(STDIN_FILENO, TCSANOW, &modes);
            }
            execl(program, program, static_cast<char*>(nullptr));
            std::perror("exec");
            _exit(127);
        }
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;
    ~Terminal() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
    }

    bool started() const { return pid_ > 0 && master_ >= 0; }
    pid_t pid() const { return pid_; }

    // Everything shown so far, line ends as the terminal sends them ("\r\n").
    const std::string& screen() const { return screen_; }

    // Keys as typed: "\n" is Enter, "\x03" Ctrl-C, "\x04" Ctrl-D.
    void type(const std::string& keys) {
        std::size_t done = 0;
        while (done < keys.size()) {
            const ssize_t n = write(master_, keys.data() + done, keys.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            done += static_cast<std::size_t>(n);
        }
    }

    // Waits until the text appears on the screen after everything an earlier
    // wait found. False when the program closes the terminal first or the limit
    // passes.
    bool waitFor(const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        for (;;) {
            const std::size_t at = screen_.find(text, seen_);
            if (at != std::string::npos) {
                seen_ = at + text.size();
                return true;
            }
            if (closed_ || !readSome(deadline)) return false;
        }
    }

    // Waits until the program sits in a read of its standard input, the state in
    // which it waits for a person to type (see inReadOfStandardInput). False if it
    // ends or the limit passes.
    bool waitUntilReading() {
        return waitUntil([this] { return inReadOfStandardInput(); });
    }

    // Waits until the program no longer catches SIGINT, or until the text is on
    // the screen after everything an earlier wait found.
    bool waitUntilSigintNotCaughtOrShown(const std::string& text) {
        return waitUntil([this, &text] {
            return !catchesSigint() || screen_.find(text, seen_) != std::string::npos;
        });
    }

    // Waits until no SIGTSTP is pending for the program: a Ctrl-Z typed before
    // has been taken.
    bool waitUntilSigtstpHandled() {
        return waitUntil([this] { return !hasPending(SIGTSTP); });
    }

    // The terminal's modes as the program's side has them; the master side reads
    // and sets the same modes. False if they cannot be read.
    bool modes(termios& now) const { return tcgetattr(master_, &now) == 0; }

    // True while the program has not ended.
    bool running() {
        if (exited_) return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            exited_ = true;
            status_ = status;
        }
        return !exited_;
    }

    // Reads the screen to its end and waits for the program to end; returns its
    // wait status, or -1 if it did not end within the limit.
    int waitForExit() {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (!closed_ && readSome(deadline)) {
        }
        while (running()) {
            if (std::chrono::steady_clock::now() > deadline) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return status_;
    }

  private:
    // Reads what the terminal holds, waiting for it up to the deadline. False once
    // the program has closed the terminal or the deadline has passed.
    bool readSome(std::chrono::steady_clock::time_point deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        // select, not poll: macOS's poll does not take devices, a terminal among them.
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(master_, &readable);
        timeval wait{};
        wait.tv_sec = static_cast<decltype(wait.tv_sec)>(left.count() / 1000);
        wait.tv_usec = static_cast<decltype(wait.tv_usec)>(left.count() % 1000 * 1000);
        const int ready = select(master_ + 1, &readable, nullptr, nullptr, &wait);
        if (ready < 0 && errno == EINTR) return true;
        if (ready <= 0) return false;
        char buffer[4096];
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n > 0) {
            screen_.append(buffer, static_cast<std::size_t>(n));
            return true;
        }
        if (n < 0 && errno == EINTR) return true;
        // EIO: the last holder of the terminal's other side has closed it.
        closed_ = true;
        return false;
    }

    template <typename Condition>
    bool waitUntil(Condition condition) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (running()) {
            if (condition()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            // Output keeps flowing meanwhile, so that the program never blocks on
            // a full terminal.
            if (!closed_) {
                readSome(std::chrono::steady_clock::now() + std::chrono::milliseconds(5));
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        return false;
    }

    // One field of what ps shows of the program. ps is asked, not /proc, so that
    // the same test runs where there is no /proc (macOS) and where /proc differs.
    std::string psField(const char* field) const {
        const std::string command =
            std::string("ps -o ") + field + "= -p " + std::to_string(pid_) + " 2>/dev/null";
        std::FILE* ps = popen(command.c_str(), "r");
        if (ps == nullptr) return "";
        std::string text;
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, ps) != nullptr) text += buffer;
        pclose(ps);
        const std::size_t first = text.find_first_not_of(" \t\n");
        const std::size_t last = text.find_last_not_of(" \t\n");
        return first == std::string::npos ? "" : text.substr(first, last - first + 1);
    }

    // Asleep, waiting for an event (state S). Called once the program's last text
    // before a read of its standard input is on the screen: nothing else is left
    // for it to wait for.
    bool inReadOfStandardInput() const { return psField("stat").rfind('S', 0) == 0; }

    // The mask of caught signals, in hex, as ps shows it on Linux and on macOS.
    bool catchesSigint() const {
        const std::string mask = psField("sigcatch");
        if (mask.empty()) return false;
        return (std::stoull(mask, nullptr, 16) >> (SIGINT - 1) & 1u) != 0;
    }

    // Whether the signal is pending for the program, from the mask ps shows.
    bool hasPending(int signal) const {
        const std::string mask = psField("pending");
        if (mask.empty()) return false;
        return (std::stoull(mask, nullptr, 16) >> (signal - 1) & 1u) != 0;
    }

    pid_t pid_ = -1;
    int master_ = -1;
    std::string screen_;
    std::size_t seen_ = 0;
    bool closed_ = false;
    bool exited_ = false;
    int status_ = 0;
};

}  // namespace veldrim::testing
