#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace veldrim::runs {

// One machine of the batch, as the user named it with -S or in a login file.
struct Login {
    std::string text;       // ":" for this machine, else "[user@]host" or an ssh command
                            // of its own ending in the host ("ssh -p 2222 host")
    std::int32_t most = 0;  // n of "n/LOGIN": at most n searches there; 0 when not given
};

// Reads one value of -S (or one line of a login file) into logins: a list of
// logins separated by commas, each "LOGIN" or "n/LOGIN" with n from 1 to 1024.
// Refused, with error saying why: an empty login, a count out of range, a host
// group ("@group/..."), and a login holding a byte that a shell reads as more than
// a character of a word (quotes, $, `, \, ;, &, |, <, >, (, ), a tab or a line
// end). A login is split at its blanks into words where it is an ssh command of
// its own, as GNU parallel splits it, so nothing in it may depend on a shell.
bool parseLogins(const std::string& given, std::vector<Login>& logins, std::string& error);

// The logins of a login file's text: one or more a line, as -S takes them; empty
// lines and lines starting with '#' are left out. On a refusal, error names the
// line's number.
bool parseLoginFile(const std::string& text, std::vector<Login>& logins, std::string& error);

// True for this machine (":").
bool isThisMachine(const Login& login);

// The login as GNU parallel is given it: "k/LOGIN" where k is the searches it may
// run there at once, the fewest of n (n/LOGIN), jobs (-j, 0 when not given) and,
// on this machine when neither is given, the processors this command may run on;
// else LOGIN alone, where GNU parallel counts the machine's processors itself.
std::string parallelForm(const Login& login, std::int32_t jobs, std::int32_t processorsHere);

// The words of the command that runs remoteCommand on the machine of a login, as
// GNU parallel logs in there: the login's own words where it is an ssh command,
// else the words of sshCommand (GNU parallel's PARALLEL_SSH; "ssh" when empty)
// and the login. Run as arguments, never through a shell here.
std::vector<std::string> loginCommand(const Login& login, const std::string& sshCommand,
                                      const std::string& remoteCommand);

// The words of a text split at blanks.
std::vector<std::string> wordsOf(const std::string& text);

}  // namespace veldrim::runs
