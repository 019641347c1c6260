// The libpulse settings the player hands its audio connection: what libpulse would have read,
// then shared memory off.
#include "pulseclientconfig.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class PulseClientConfig : public testing::Test {
protected:
    // A failed assertion here makes GoogleTest skip the test body, so no test goes on to write
    // below an unusable folder.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Creates the file at the path below the temporary folder; its full path.
    std::string Touch(const std::string& relative) {
        const fs::path path = Root() / relative;
        // An ofstream does not create folders, so they come first; folders that exist already are
        // left as they are.
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "# a setting\n";
        return path.string();
    }

    fs::path Root() const { return fs::path(m_dir.path().toStdString()); }

    // The fields go by position, as the cases further down show: the file of PULSE_CLIENTCONFIG,
    // the folder of PULSE_CONFIG_PATH, that of XDG_CONFIG_HOME, the home folder and the system's
    // folder.
    pulseclientconfig::Sources SourcesHere() const {
        return {"", "", (Root() / "config").string(), (Root() / "home").string(),
                (Root() / "etc").string()};
    }

    QTemporaryDir m_dir;
};

TEST_F(PulseClientConfig, TheUsersFileAndItsDropInsInNameOrderThenNoSharedMemory) {
    const std::string user = Touch("config/pulse/client.conf");
    // Created before 10-a.conf on purpose: the expected order then comes from the names and not
    // from the order of creation.
    const std::string second = Touch("config/pulse/client.conf.d/20-b.conf");
    const std::string first = Touch("config/pulse/client.conf.d/10-a.conf");
    // Not named .conf, so the expected text leaves it out although it lies among the drop-ins.
    Touch("config/pulse/client.conf.d/notes.txt");
    Touch("etc/client.conf"); // not read when the user has a file of their own
    Touch("etc/client.conf.d/01-system.conf");
    const std::optional<std::string> text = pulseclientconfig::Text(SourcesHere());
    ASSERT_TRUE(text);
    // The whole text is compared, so order counts too: enable-shm stands after the includes, where
    // it overrides what an included file says about it.
    EXPECT_EQ(*text, "# The settings libpulse reads for this process, with shared memory off.\n"
                     ".include " +
                         user + "\n.include " + first + "\n.include " + second +
                         "\nenable-shm = no\n");
}

TEST_F(PulseClientConfig, WhereTheSettingsAreLookedFor) {
    struct Case {
        const char* what;
        std::vector<std::string> files; // below the temporary folder
        pulseclientconfig::Sources sources;
        std::vector<std::string> included; // below the temporary folder
    };
    // Ends in a slash because paths are put together by plain concatenation below, as in root +
    // "etc".
    const std::string root = Root().string() + "/";
    const std::vector<Case> cases = {
        {"no user file: the system's",
         {"etc/client.conf", "etc/client.conf.d/01-x.conf"},
         {"", "", root + "config", root + "home", root + "etc"},
         {"etc/client.conf", "etc/client.conf.d/01-x.conf"}},
        {"no XDG_CONFIG_HOME: the home folder's .config",
         {"home/.config/pulse/client.conf", "etc/client.conf"},
         {"", "", "", root + "home", root + "etc"},
         {"home/.config/pulse/client.conf"}},
        {"PULSE_CONFIG_PATH before XDG_CONFIG_HOME",
         {"path/client.conf", "config/pulse/client.conf"},
         {"", root + "path", root + "config", root + "home", root + "etc"},
         {"path/client.conf"}},
        {"PULSE_CLIENTCONFIG alone, with its drop-ins",
         {"own.conf", "own.conf.d/x.conf", "config/pulse/client.conf", "etc/client.conf"},
         {root + "own.conf", "", root + "config", root + "home", root + "etc"},
         {"own.conf", "own.conf.d/x.conf"}},
        {"nothing at all", {}, {"", "", root + "config", root + "home", root + "etc"}, {}},
    };
    for (const Case& c : cases) {
        // The cases share one folder, so files of an earlier case would be found by the next. The
        // folder itself goes too and is made anew, also for the case that creates no file.
        fs::remove_all(Root());
        fs::create_directories(Root());
        for (const std::string& file : c.files)
            Touch(file);
        std::string expected = "# The settings libpulse reads for this process, with shared "
                               "memory off.\n";
        for (const std::string& file : c.included)
            expected += ".include " + root + file + "\n";
        expected += "enable-shm = no\n";
        // A missing text turns into "none", which fails the comparison and names the case instead
        // of ending the loop.
        EXPECT_EQ(pulseclientconfig::Text(c.sources).value_or("none"), expected) << c.what;
    }
}

TEST_F(PulseClientConfig, ANameWithALineBreakCannotBeIncluded) {
    // Written into an .include line, this name would end the line after "odd" and leave the rest
    // as a line of its own.
    const std::string folder = "odd\nname";
    Touch(folder + "/pulse/client.conf");
    pulseclientconfig::Sources sources = SourcesHere();
    sources.configHome = (Root() / folder).string();
    // The file does exist, so this is a refusal of its name: when no file is found, the result is
    // still a text, as the last case above shows.
    EXPECT_FALSE(pulseclientconfig::Text(sources));
}

} // namespace
