#include "engine/desktop/browser.h"

#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace eng::desktop {

bool IsWebAddress(std::string_view url) {
    std::string_view rest;
    if (url.starts_with("https://")) {
        rest = url.substr(8);
    } else if (url.starts_with("http://")) {
        rest = url.substr(7);
    } else {
        return false;
    }
    if (rest.empty() || rest.front() == '/') return false;
    for (char ch : url)
        if (static_cast<unsigned char>(ch) <= ' ' || ch == 0x7f) return false;
    return true;
}

bool OpenInBrowser(const std::string& url, std::string& error) {
    if (!IsWebAddress(url)) {
        error = "not a web address";
        return false;
    }
    // A child starts the opener from a grandchild and exits at once, so the opener is never left
    // as a zombie of the game and the game never waits for the browser.
    pid_t child = fork();
    if (child < 0) {
        error = std::string("cannot start xdg-open: ") + std::strerror(errno);
        return false;
    }
    if (child == 0) {
        pid_t opener = fork();
        if (opener == 0) {
            char* argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()), nullptr};
            execvp(argv[0], argv);
            _exit(127);
        }
        _exit(opener < 0 ? 1 : 0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "cannot start xdg-open";
        return false;
    }
    return true;
}

}  // namespace eng::desktop
