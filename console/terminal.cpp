#include "console/terminal.hpp"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstring>
#else
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace veldrim {

namespace {

#if defined(_WIN32)

// The console read for the key and its mode before the read; set before the
// handler below is installed and not changed while it is.
HANDLE keyConsole = INVALID_HANDLE_VALUE;
DWORD keyConsoleMode = 0;

// Puts the console's mode back and gives the event on: the next handler, in the
// end the default one, ends the program.
BOOL WINAPI restoreOnControlEvent(DWORD) {
    SetConsoleMode(keyConsole, keyConsoleMode);
    return FALSE;
}

bool isConsole(int fd) {
    DWORD mode = 0;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    return fd >= 0 && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

#else

// The terminal read for the key, its modes before the read and its modes during
// it. Set before the handlers below are installed and not changed while they are.
int keyTerminal = -1;
termios modesBefore{};
termios modesForTheKey{};
// Nonzero while the key is awaited in modesForTheKey: a program stopped and
// continued then takes them again, and not once the read is over. Cleared before
// the modes are put back for good, by the read's end and by a signal that ends
// the program, so that a stop taken after that never sets the key's modes again.
volatile sig_atomic_t awaitingTheKey = 0;

// The signals that end or stop a program from its terminal or from outside while
// it waits for the key, and the dispositions they had before.
constexpr int kSignals[] = {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGTSTP};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];
struct sigaction previousActions[kSignalCount];
bool handled[kSignalCount];

// All of kSignals, which the handler and the read's end take one at a time.
sigset_t signalsOfTheKey() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kSignals) sigaddset(&set, signal);
    return set;
}

void onSignalDuringTheKey(int signal);

struct sigaction ourAction() {
    struct sigaction action {};
    action.sa_handler = onSignalDuringTheKey;
    // No other of these signals runs its handler inside this one: a stop taken
    // between an ending signal's restore and its end would otherwise find the key
    // still awaited, set the key's modes again and leave them to the shell.
    action.sa_mask = signalsOfTheKey();
    // The read goes on after a stop and continue; a signal that ends the program
    // never returns to it.
    action.sa_flags = SA_RESTART;
    return action;
}

// Puts the terminal's modes back and lets the signal do what it did before.
// A signal that ends the program is raised again with its old disposition; it is
// blocked while this handler runs and is taken as soon as the handler returns,
// and a stop that came meanwhile finds the key no longer awaited. A stop (Ctrl-Z)
// is taken here, inside the handler, with that signal alone unblocked; when the
// program is continued, the key's modes and this handler are set again and the
// read goes on. Only calls that a signal handler may make are made here.
void onSignalDuringTheKey(int signal) {
    const int saved = errno;
    int at = 0;
    while (at < kSignalCount && kSignals[at] != signal) ++at;
    // A signal whose default ends the program: the key is no longer awaited.
    if (signal != SIGTSTP && at < kSignalCount && previousActions[at].sa_handler == SIG_DFL) {
        awaitingTheKey = 0;
    }
    tcsetattr(keyTerminal, TCSANOW, &modesBefore);
    if (at == kSignalCount) return;
    sigaction(signal, &previousActions[at], nullptr);
    if (signal == SIGTSTP) {
        sigset_t stop;
        sigemptyset(&stop);
        sigaddset(&stop, SIGTSTP);
        raise(SIGTSTP);
        sigprocmask(SIG_UNBLOCK, &stop, nullptr);
        // Continued.
        sigprocmask(SIG_BLOCK, &stop, nullptr);
        const struct sigaction action = ourAction();
        sigaction(SIGTSTP, &action, nullptr);
        if (awaitingTheKey != 0) tcsetattr(keyTerminal, TCSANOW, &modesForTheKey);
    } else {
        raise(signal);
    }
    errno = saved;
}

#endif

}  // namespace

#if defined(_WIN32)

// Without line input the console gives each key as it comes; echo needs line
// input and goes with it. Processed input stays on, so that Ctrl-C is still the
// console's control event. The descriptor is read in binary mode meanwhile: in
// text mode the C library reads one more character after a carriage return (to
// see whether a line feed follows), so that Enter, which sends a lone carriage
// return here, would wait for a second key.
int readAnyKey(std::FILE* in) {
    const int fd = _fileno(in);
    if (!isConsole(fd)) return std::getc(in);
    keyConsole = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    GetConsoleMode(keyConsole, &keyConsoleMode);
    const bool handlerInstalled = SetConsoleCtrlHandler(restoreOnControlEvent, TRUE) != 0;
    SetConsoleMode(keyConsole, keyConsoleMode & ~(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT));
    const int textMode = _setmode(fd, _O_BINARY);
    const int key = std::getc(in);
    if (textMode != -1) _setmode(fd, textMode);
    SetConsoleMode(keyConsole, keyConsoleMode);
    if (handlerInstalled) SetConsoleCtrlHandler(restoreOnControlEvent, FALSE);
    return key;
}

// The identity of what a handle leads to, as a device and an inode are on POSIX:
// the volume's serial number and the file's identifier. Asked first as the
// identifier of 128 bits (Windows 8 on, and wine, which gives it also for a pipe
// and for the standard handles that it makes from a parent's descriptors, where
// the older call fails), then as the file index. False when neither is known.
namespace {
bool identityOf(HANDLE handle, FILE_ID_INFO& identity) {
    if (GetFileInformationByHandleEx(handle, FileIdInfo, &identity, sizeof identity) != 0) {
        return true;
    }
    BY_HANDLE_FILE_INFORMATION file{};
    if (GetFileInformationByHandle(handle, &file) == 0) return false;
    identity = FILE_ID_INFO{};
    identity.VolumeSerialNumber = file.dwVolumeSerialNumber;
    const DWORD index[2] = {file.nFileIndexLow, file.nFileIndexHigh};
    std::memcpy(identity.FileId.Identifier, index, sizeof index);
    return true;
}
}  // namespace

// As on POSIX, the two streams' identities: a console and anything else are
// two places, and so are two handles of different kinds (a file, a pipe,
// another device); two handles of one kind are one place exactly when their
// identities agree, and may be one where neither identity is known.
bool mayShareALine(std::FILE* out, std::FILE* err) {
    const int outFd = _fileno(out);
    const int errFd = _fileno(err);
    if (outFd < 0 || errFd < 0) return true;
    const bool outConsole = isConsole(outFd);
    const bool errConsole = isConsole(errFd);
    if (outConsole || errConsole) return outConsole == errConsole;
    const auto outHandle = reinterpret_cast<HANDLE>(_get_osfhandle(outFd));
    const auto errHandle = reinterpret_cast<HANDLE>(_get_osfhandle(errFd));
    if (outHandle == INVALID_HANDLE_VALUE || errHandle == INVALID_HANDLE_VALUE) return true;
    const DWORD outType = GetFileType(outHandle);
    const DWORD errType = GetFileType(errHandle);
    if (outType == FILE_TYPE_UNKNOWN || errType == FILE_TYPE_UNKNOWN) return true;
    if (outType != errType) return false;
    FILE_ID_INFO outFile{};
    FILE_ID_INFO errFile{};
    if (!identityOf(outHandle, outFile) || !identityOf(errHandle, errFile)) return true;
    return outFile.VolumeSerialNumber == errFile.VolumeSerialNumber &&
           std::memcmp(outFile.FileId.Identifier, errFile.FileId.Identifier,
                       sizeof outFile.FileId.Identifier) == 0;
}

#else

// VMIN 1 and VTIME 0: the read returns as soon as one byte is there. ISIG stays
// on, so that Ctrl-C and Ctrl-Z still signal; input processing (ICRNL and the
// like) is left as it was.
int readAnyKey(std::FILE* in) {
    const int fd = fileno(in);
    if (fd < 0 || isatty(fd) == 0 || tcgetattr(fd, &modesBefore) != 0) return std::getc(in);
    keyTerminal = fd;
    modesForTheKey = modesBefore;
    modesForTheKey.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL);
    modesForTheKey.c_cc[VMIN] = 1;
    modesForTheKey.c_cc[VTIME] = 0;

    // The handlers first, so that a signal between the change of mode and the
    // read already puts the mode back. A signal inherited as ignored stays so.
    const struct sigaction action = ourAction();
    for (int at = 0; at < kSignalCount; ++at) {
        handled[at] = sigaction(kSignals[at], nullptr, &previousActions[at]) == 0 &&
                      previousActions[at].sa_handler != SIG_IGN &&
                      sigaction(kSignals[at], &action, nullptr) == 0;
    }
    int key = EOF;
    awaitingTheKey = 1;
    if (tcsetattr(fd, TCSANOW, &modesForTheKey) == 0) {
        key = std::getc(in);
        const int cause = errno;
        // The flag and the modes change together, with the signals held until
        // both have: a handler then finds the modes put back and the key no
        // longer awaited.
        const sigset_t held = signalsOfTheKey();
        sigset_t before;
        sigprocmask(SIG_BLOCK, &held, &before);
        awaitingTheKey = 0;
        tcsetattr(fd, TCSANOW, &modesBefore);
        sigprocmask(SIG_SETMASK, &before, nullptr);
        errno = cause;
    } else {
        awaitingTheKey = 0;
        key = std::getc(in);
    }
    for (int at = 0; at < kSignalCount; ++at) {
        if (handled[at]) sigaction(kSignals[at], &previousActions[at], nullptr);
    }
    return key;
}

bool mayShareALine(std::FILE* out, std::FILE* err) {
    const int outFd = fileno(out);
    const int errFd = fileno(err);
    struct stat outFile {};
    struct stat errFile {};
    if (outFd < 0 || errFd < 0 || fstat(outFd, &outFile) != 0 || fstat(errFd, &errFile) != 0) {
        return true;
    }
    return outFile.st_dev == errFile.st_dev && outFile.st_ino == errFile.st_ino;
}

#endif

}  // namespace veldrim
