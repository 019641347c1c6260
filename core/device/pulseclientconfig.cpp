/*
 * Builds a libpulse client configuration in memory and points the process's environment at it. The
 * environment is read into a set of candidate locations, from which one main file and its drop-ins
 * are chosen; these become include lines, followed by the setting that turns shared memory off.
 * That text is written to an anonymous memory file, and only when all of it is there does
 * PULSE_CLIENTCONFIG change, so an earlier failure leaves the environment as it was.
 */
#include "pulseclientconfig.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace pulseclientconfig {

namespace {

namespace fs = std::filesystem;

// An unset variable and an empty one both come back empty, which callers treat as not given.
std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool IsFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// The user's client.conf as libpulse looks for it.
fs::path UserFile(const Sources& sources) {
    // The first location given decides, even if no file exists there; the later ones are not
    // tried.
    if (!sources.configPath.empty())
        return fs::path(sources.configPath) / "client.conf";
    if (!sources.configHome.empty())
        return fs::path(sources.configHome) / "pulse" / "client.conf";
    if (!sources.home.empty())
        return fs::path(sources.home) / ".config" / "pulse" / "client.conf";
    return {};
}

// The files of path's drop-in folder (path + ".d") that libpulse reads after it, in name order.
std::vector<fs::path> DropIns(const fs::path& path) {
    std::vector<fs::path> found;
    std::error_code error;
    // A missing or unreadable folder sets error, which ends the loop without throwing.
    for (fs::directory_iterator it(path.string() + ".d", error), end; !error && it != end;
         it.increment(error)) {
        if (it->path().extension() == ".conf" && IsFile(it->path()))
            found.push_back(it->path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

Sources FromEnvironment() {
    return {Variable("PULSE_CLIENTCONFIG"), Variable("PULSE_CONFIG_PATH"),
            Variable("XDG_CONFIG_HOME"), Variable("HOME"), "/etc/pulse"};
}

std::optional<std::string> Text(const Sources& sources) {
    fs::path main;
    if (!sources.clientConfig.empty()) {
        main = sources.clientConfig;
    } else {
        main = UserFile(sources);
        // Only the user's file falls back to the system's; a path from PULSE_CLIENTCONFIG stands
        // even when nothing is there.
        if (main.empty() || !IsFile(main))
            main = fs::path(sources.systemFolder) / "client.conf";
    }
    std::vector<fs::path> files;
    if (IsFile(main))
        files.push_back(main);
    // Drop-ins count even when the main file is missing.
    for (fs::path& dropIn : DropIns(main))
        files.push_back(std::move(dropIn));
    std::string text = "# The settings libpulse reads for this process, with shared memory off.\n";
    for (const fs::path& file : files) {
        const std::string name = fs::absolute(file).string();
        // A line ends the name; one with a line break in it cannot be included.
        if (name.find_first_of("\r\n") != std::string::npos)
            return std::nullopt;
        text += ".include " + name + "\n";
    }
    // Last, so that it overrides an enable-shm in the included files.
    text += "enable-shm = no\n";
    return text;
}

bool UseWithoutSharedMemory() {
    const std::optional<std::string> text = Text(FromEnvironment());
    if (!text)
        return false;
    // Kept open for the life of the process: libpulse opens it anew at each connection.
    const int fd = memfd_create("lumbra-pulse-client.conf", MFD_CLOEXEC);
    if (fd < 0)
        return false;
    std::string_view rest = *text;
    // A write may take only part of the text, so the loop goes on from what is left.
    while (!rest.empty()) {
        const ssize_t written = write(fd, rest.data(), rest.size());
        if (written <= 0) {
            close(fd);
            return false;
        }
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
    // Opening this path gives a new file offset at 0, although the writes left fd's own at the
    // end.
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    return setenv("PULSE_CLIENTCONFIG", path.c_str(), 1) == 0;
}

} // namespace pulseclientconfig
