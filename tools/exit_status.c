/* Two things GNU make cannot do alone, for make run, which loads this file:
 *
 * - While the program runs, make itself leaves Ctrl-C and Ctrl-\ to it: the
 *   terminal sends them to every process in the foreground, make among them, and
 *   make would end at the first one (reporting on its recipe), while the program
 *   takes a Ctrl-C in its search and goes on. Make catches both with a handler
 *   that does nothing; a caught signal is reset to its default in the programs
 *   that make starts, so that the program gets them as it would from a shell.
 *
 * - $(veldrim-exit STATUS) ends make at once, with no line of its own, as the
 *   program ended. STATUS is the shell's $? for the program: below 128 make exits
 *   with it; 128 + N means the program was ended by signal N, and make ends by the
 *   same signal, so that the shell that started make sees what it would have seen
 *   of the program. Alone, make reports a failed recipe and exits with 2.
 */
#include <gnumake.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>

int plugin_is_GPL_compatible;

static void leave_to_the_program(int signal_number) { (void)signal_number; }

static char *veldrim_exit(const char *name, unsigned int argc, char **argv) {
    (void)name;
    (void)argc;
    const int status = atoi(argv[0]);
    if (status > 128 && status < 128 + 32) {
        signal(status - 128, SIG_DFL);
        raise(status - 128);
    }
    exit(status);
}

int exit_status_gmk_setup(const gmk_floc *floc) {
    (void)floc;
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = leave_to_the_program;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, NULL);
    sigaction(SIGQUIT, &action, NULL);
    gmk_add_function("veldrim-exit", veldrim_exit, 1, 1, GMK_FUNC_DEFAULT);
    return 1;
}
