#include "veldrim-runs/logins.hpp"

#include <algorithm>
#include <charconv>

#include "console/text_lines.hpp"

namespace veldrim::runs {

namespace {

// The most searches at once that a count of n/LOGIN may ask for, as -j.
constexpr std::int32_t kMostAtOnce = 1024;

// Bytes that would make a shell read a login otherwise than as blank-separated
// words: GNU parallel hands the login to one, the stop command does not.
constexpr std::string_view kShellBytes = "'\"$`\\;&|<>()\t\n\r";

bool parseOne(std::string_view item, std::vector<Login>& logins, std::string& error) {
    Login login;
    const auto slash = item.find('/');
    const auto digits = item.find_first_not_of("0123456789");
    // "n/LOGIN": digits, then the slash. A login of its own may hold slashes (a
    // path to an ssh program), but never right after leading digits alone.
    if (slash != std::string_view::npos && slash > 0 && digits == slash) {
        std::int32_t n = 0;
        const auto [end, ec] = std::from_chars(item.data(), item.data() + slash, n);
        if (ec != std::errc() || end != item.data() + slash || n < 1 || n > kMostAtOnce) {
            error = "--sshlogin: '" + std::string(item) +
                    "': the count before / must be from 1 to " + std::to_string(kMostAtOnce);
            return false;
        }
        login.most = n;
        item.remove_prefix(slash + 1);
    }
    login.text = std::string(item);
    if (login.text.find_first_not_of(' ') == std::string::npos) {
        error = "--sshlogin: an empty login";
        return false;
    }
    if (login.text.front() == '@') {
        error = "--sshlogin: '" + login.text + "': host groups are not taken";
        return false;
    }
    if (login.text.find_first_of(kShellBytes) != std::string::npos) {
        error = "--sshlogin: '" + login.text +
                "' holds a quote, a shell character or a control character; give the ssh "
                "options in ~/.ssh/config instead";
        return false;
    }
    logins.push_back(login);
    return true;
}

}  // namespace

std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> words;
    for (const auto word : linesOf(text, " ")) {
        if (!word.empty()) words.emplace_back(word);
    }
    return words;
}

bool parseLogins(const std::string& given, std::vector<Login>& logins, std::string& error) {
    if (given.empty()) {
        error = "--sshlogin: an empty login";
        return false;
    }
    for (const auto item : linesOf(given, ",")) {
        if (!parseOne(item, logins, error)) return false;
    }
    // A trailing comma leaves an empty last item, which linesOf does not give.
    if (given.back() == ',') {
        error = "--sshlogin: an empty login";
        return false;
    }
    return true;
}

bool parseLoginFile(const std::string& text, std::vector<Login>& logins, std::string& error) {
    std::int32_t number = 0;
    for (const auto line : linesOf(text)) {
        ++number;
        if (line.empty() || line.front() == '#') continue;
        if (!parseLogins(std::string(line), logins, error)) {
            error = "line " + std::to_string(number) + ": " + error;
            return false;
        }
    }
    return true;
}

bool isThisMachine(const Login& login) { return login.text == ":"; }

std::string parallelForm(const Login& login, std::int32_t jobs, std::int32_t processorsHere) {
    std::int32_t most = login.most;
    if (jobs > 0) most = most > 0 ? std::min(most, jobs) : jobs;
    if (most == 0 && isThisMachine(login)) most = processorsHere;
    return most > 0 ? std::to_string(most) + "/" + login.text : login.text;
}

std::vector<std::string> loginCommand(const Login& login, const std::string& sshCommand,
                                      const std::string& remoteCommand) {
    std::vector<std::string> words = wordsOf(login.text);
    if (words.size() == 1) {
        std::vector<std::string> ssh = wordsOf(sshCommand);
        if (ssh.empty()) ssh = {"ssh"};
        ssh.push_back(words.front());
        words = ssh;
    }
    words.push_back(remoteCommand);
    return words;
}

}  // namespace veldrim::runs
