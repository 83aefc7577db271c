#include "engine/desktop/browser.h"

#include <fcntl.h>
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
    // as a zombie of the game and the game never waits for the browser. A pipe that closes on a
    // successful exec tells whether the opener started.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        error = std::string("cannot start xdg-open: ") + std::strerror(errno);
        return false;
    }
    pid_t child = fork();
    if (child < 0) {
        error = std::string("cannot start xdg-open: ") + std::strerror(errno);
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (child == 0) {
        close(report[0]);
        pid_t opener = fork();
        if (opener == 0) {
            char* argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()), nullptr};
            execvp(argv[0], argv);
            int why = errno;
            ssize_t ignored = write(report[1], &why, sizeof why);
            (void)ignored;
            _exit(127);
        }
        if (opener < 0) {
            int why = errno;
            ssize_t ignored = write(report[1], &why, sizeof why);
            (void)ignored;
        }
        _exit(0);
    }
    close(report[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int why = 0;
    ssize_t n;
    while ((n = read(report[0], &why, sizeof why)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    if (n == static_cast<ssize_t>(sizeof why)) {
        error = std::string("cannot start xdg-open: ") + std::strerror(why);
        return false;
    }
    return true;
}

}  // namespace eng::desktop
